// Importing the whole feed of Donan Bus (74 routes): the target is at most 5 s for the whole
// command, reading the feed, building every file and writing them out.

#include "GtfsImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString feedDir() { return QStringLiteral(FB_SHARED_DIR "/gtfs/donanbus"); }

void BM_ImportWholeFeed(benchmark::State& state) {
    if (!QDir(feedDir()).exists()) {
        state.SkipWithError("feed not present");
        return;
    }
    QTemporaryDir out;
    size_t files = 0;
    for (auto _ : state) {
        const fb::gtfs::FeedFiles feed = fb::gtfs::readFeed(feedDir());
        const fb::gtfs::ImportResult r = fb::gtfs::importFeed(feed);
        if (!r.error.isEmpty() || !fb::gtfs::writeOutput(r.files, out.path()).isEmpty()) {
            state.SkipWithError("import failed");
            return;
        }
        files = r.files.size();
    }
    state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_ImportWholeFeed)->Unit(benchmark::kMillisecond);

void BM_BuildOnly(benchmark::State& state) {
    if (!QDir(feedDir()).exists()) {
        state.SkipWithError("feed not present");
        return;
    }
    const fb::gtfs::FeedFiles feed = fb::gtfs::readFeed(feedDir());
    for (auto _ : state) benchmark::DoNotOptimize(fb::gtfs::importFeed(feed).files.size());
}
BENCHMARK(BM_BuildOnly)->Unit(benchmark::kMillisecond);

}  // namespace
