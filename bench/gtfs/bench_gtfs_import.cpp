// Importing the whole feed of Donan Bus (74 routes): the whole command, reading the feed, building
// every file and putting them in place.

#include "gtfs/ImportJob.h"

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
        const fb::gtfs::ImportResult r = fb::gtfs::runImport({feedDir(), out.path(), {}});
        if (!r.error.isEmpty()) {
            state.SkipWithError("import failed");
            return;
        }
        files = r.routes.size();
    }
    state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_ImportWholeFeed)->Unit(benchmark::kMillisecond);

}  // namespace
