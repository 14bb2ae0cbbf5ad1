// Importing the whole feed of Donan Bus (74 routes): the target is at most 5 s for the whole
// command, reading the feed, building every file and writing them out.
// A city-sized feed (a million stop_times lines, built here): at most 5 s and, with the peak
// resident size the benchmark reports, at most 500 MB.

#include "gtfs/GtfsImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#if defined(__unix__)
#include <sys/resource.h>
#endif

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

// 2,000 stops, 100 routes, 10,000 trips of 100 calls each.
fb::gtfs::FeedFiles cityFeed() {
    fb::gtfs::FeedFiles f;
    f.files[QStringLiteral("agency.txt")] = "agency_id,agency_name,agency_url,agency_timezone\nA,Bench,http://example.com,Asia/Tokyo\n";
    QByteArray stops = "stop_id,stop_name,stop_lat,stop_lon,zone_id\n";
    for (int i = 0; i < 2000; ++i) stops += "S" + QByteArray::number(i) + ",停留所" + QByteArray::number(i) + ",35,139,Z" + QByteArray::number(i) + "\n";
    QByteArray routes = "route_id,agency_id,route_short_name,route_long_name,route_type\n";
    for (int r = 0; r < 100; ++r) routes += "R" + QByteArray::number(r) + ",A," + QByteArray::number(r + 1) + ",線,3\n";
    QByteArray trips = "route_id,service_id,trip_id,direction_id\n";
    QByteArray times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence,pickup_type,drop_off_type\n";
    times.reserve(40 * 1000 * 1000);
    for (int t = 0; t < 10000; ++t) {
        const QByteArray trip = "T" + QByteArray::number(t);
        trips += "R" + QByteArray::number(t % 100) + ",S," + trip + ",0\n";
        for (int k = 0; k < 100; ++k) {
            const QByteArray hm = "08:" + QByteArray::number(10 + k % 50) + ":00";
            times += trip + "," + hm + "," + hm + ",S" + QByteArray::number(((t % 100) * 13 + k) % 2000) + "," +
                     QByteArray::number(k + 1) + ",0,0\n";
        }
    }
    f.files[QStringLiteral("stops.txt")] = stops;
    f.files[QStringLiteral("routes.txt")] = routes;
    f.files[QStringLiteral("trips.txt")] = trips;
    f.files[QStringLiteral("stop_times.txt")] = times;
    return f;
}

void BM_CityFeedMillionCalls(benchmark::State& state) {
    const fb::gtfs::FeedFiles feed = cityFeed();
    size_t files = 0;
    for (auto _ : state) {
        const fb::gtfs::ImportResult r = fb::gtfs::importFeed(feed);
        if (!r.error.isEmpty()) {
            state.SkipWithError("import failed");
            return;
        }
        files = r.files.size();
    }
    state.counters["files"] = static_cast<double>(files);
#if defined(__unix__)
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    state.counters["peak_MB"] = static_cast<double>(use.ru_maxrss) / 1024.0;
#endif
}
BENCHMARK(BM_CityFeedMillionCalls)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
