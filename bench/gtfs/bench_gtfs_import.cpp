// The import as a user waits for it: a feed folder (or zip) in, every file written and in place,
// with the peak resident memory of the import reported as peak_MB.
//   BM_ImportWholeFeed       the real feed of Donan Bus (74 routes)
//   BM_RegionStopTimes       2,000,000 stop times (500 routes, 100 trips each)
//   BM_RegionFareRules       2,000 routes with 1,980,000 fare rules
//   BM_CityFeedMillionCalls  a million stop times, with a fare for every pair of stops of a route
//   BM_RegionManyFareRules   2,024,000 stop times with 6,198,500 fare rules (5,060 routes of 50 stops)
//   BM_FareRulesTokenizer    fare_rules.txt of that feed through the CSV reader alone (bytes_per_second)
//   BM_HostileZip/...        small zips that unpack to hundreds of MiB: refused, within bounded memory
//   BM_CancelLatency         from setting the cancel flag to the import's return
// Targets: a region's feed in about a second within 200 MB, at least ten times faster than the
// Python reference (bench/gtfs/reference_import.py); a 500 KB zip within 1 GB.

#include "RegionFeed.h"
#include "gtfs/FeedTable.h"
#include "gtfs/GtfsFeed.h"
#include "gtfs/ImportJob.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zip.h>

#include <atomic>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstring>
#include <map>
#include <memory>
#include <thread>

namespace {

QString feedDir() { return QStringLiteral(FB_SHARED_DIR "/gtfs/donanbus"); }

// The peak resident size since the last reset (Linux: VmHWM, reset through clear_refs), after
// what earlier runs freed is handed back, so that each run counts its own memory.
void resetPeak() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}
double peakMB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Each synthetic feed is written once per run, outside the timing.
const QString& regionFeed(fbbench::RegionKind kind) {
    static QTemporaryDir root;
    static std::map<fbbench::RegionKind, QString> made;
    auto it = made.find(kind);
    if (it == made.end()) {
        const QString dir = root.filePath(QString::number(static_cast<int>(kind)));
        if (!fbbench::writeRegionFeed(kind, dir)) std::abort();
        it = made.emplace(kind, dir).first;
    }
    return it->second;
}

void importWhole(benchmark::State& state, const QString& feed) {
    QTemporaryDir out;
    size_t files = 0;
    double peak = 0;
    for (auto _ : state) {
        resetPeak();
        const fb::gtfs::ImportResult r = fb::gtfs::runImport({feed, out.path(), {}});
        peak = std::max(peak, peakMB());
        if (!r.error.isEmpty()) {
            state.SkipWithError(r.error.toUtf8().constData());
            return;
        }
        files = r.routes.size();
    }
    state.counters["route_files"] = static_cast<double>(files);
    state.counters["peak_MB"] = peak;
}

void BM_ImportWholeFeed(benchmark::State& state) {
    if (!QDir(feedDir()).exists()) {
        state.SkipWithError("feed not present");
        return;
    }
    importWhole(state, feedDir());
}
BENCHMARK(BM_ImportWholeFeed)->Unit(benchmark::kMillisecond);

void BM_RegionStopTimes(benchmark::State& state) { importWhole(state, regionFeed(fbbench::RegionKind::Times)); }
BENCHMARK(BM_RegionStopTimes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RegionFareRules(benchmark::State& state) { importWhole(state, regionFeed(fbbench::RegionKind::Fares)); }
BENCHMARK(BM_RegionFareRules)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CityFeedMillionCalls(benchmark::State& state) { importWhole(state, regionFeed(fbbench::RegionKind::City)); }
BENCHMARK(BM_CityFeedMillionCalls)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RegionManyFareRules(benchmark::State& state) { importWhole(state, regionFeed(fbbench::RegionKind::Rules)); }
BENCHMARK(BM_RegionManyFareRules)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every line split into its fields and each field looked at, as the import reads the file; the
// target is a gigabyte a second.
void BM_FareRulesTokenizer(benchmark::State& state) {
    const fb::gtfs::Feed feed = fb::gtfs::Feed::open(regionFeed(fbbench::RegionKind::Rules));
    qint64 bytes = 0, rows = 0;
    for (auto _ : state) {
        fb::gtfs::TableReader t(feed, QStringLiteral("fare_rules.txt"), feed.limits().fareRuleRows);
        if (t.open({"fare_id"}) != fb::gtfs::TableReader::Opened::Ok) {
            state.SkipWithError("fare_rules.txt not read");
            return;
        }
        const int cols[] = {t.column("fare_id"), t.column("route_id"), t.column("origin_id"),
                            t.column("destination_id"), t.column("contains_id")};
        size_t sum = 0;
        while (t.next())
            for (const int c : cols) sum += t.field(c).size();
        benchmark::DoNotOptimize(sum);
        if (!t.error().isEmpty()) {
            state.SkipWithError(t.error().toUtf8().constData());
            return;
        }
        bytes += t.bytesRead();
        rows += t.rows();
    }
    state.SetBytesProcessed(bytes);
    state.counters["rules"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FareRulesTokenizer)->Unit(benchmark::kMillisecond)->Iterations(3);

// A zip of one file of `lines` copies of `line` after `header`, made without holding it.
struct Repeated {
    QByteArray header, line;
    qint64 lines = 0;
    qint64 pos = 0;  // in bytes of the whole file
    qint64 size() const { return header.size() + line.size() * lines; }
};

zip_int64_t repeatedSource(void* data, void* out, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* r = static_cast<Repeated*>(data);
    switch (cmd) {
    case ZIP_SOURCE_OPEN: r->pos = 0; return 0;
    case ZIP_SOURCE_READ: {
        auto* o = static_cast<char*>(out);
        zip_uint64_t n = 0;
        while (n < len && r->pos < r->size()) {
            if (r->pos < r->header.size()) {
                o[n++] = r->header[r->pos++];
            } else {
                const qint64 at = (r->pos - r->header.size()) % r->line.size();
                o[n++] = r->line[at];
                ++r->pos;
            }
        }
        return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(out);
        zip_stat_init(st);
        st->size = static_cast<zip_uint64_t>(r->size());
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR: return 2 * sizeof(int);
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: return -1;
    }
}

// A small valid feed, with one file replaced by the repeated one.
QString hostileZip(const QString& dir, const char* name, Repeated rep) {
    const QString path = QDir(dir).filePath(
        QStringLiteral("%1-%2-%3.zip").arg(QString::fromLatin1(name)).arg(rep.size()).arg(rep.header.size()));
    if (QFile::exists(path)) return path;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    const std::pair<const char*, const char*> small[] = {
        {"stops.txt", "stop_id,stop_name\nS0,A\nS1,B\n"},
        {"routes.txt", "route_id\nR1\n"},
        {"trips.txt", "route_id,trip_id\nR1,T1\n"},
        {"stop_times.txt", "trip_id,stop_id,stop_sequence\nT1,S0,1\nT1,S1,2\n"},
        {"fare_attributes.txt", "fare_id,price\nA,200\n"},
    };
    for (const auto& [file, text] : small)
        if (std::strcmp(file, name) != 0) zip_file_add(z, file, zip_source_buffer(z, text, std::strlen(text), 0), 0);
    zip_file_add(z, name, zip_source_function(z, repeatedSource, &rep), 0);
    zip_close(z);
    return path;
}

void hostile(benchmark::State& state, const char* name, const QByteArray& header, const QByteArray& line, qint64 mib) {
    static QTemporaryDir dir;
    const QString zip = hostileZip(dir.path(), name, {header, line, (mib << 20) / line.size()});
    QTemporaryDir out;
    double peak = 0;
    QString error;
    for (auto _ : state) {
        resetPeak();
        error = fb::gtfs::runImport({zip, out.path(), {}}).error;
        peak = std::max(peak, peakMB());
    }
    state.counters["zip_KB"] = static_cast<double>(QFileInfo(zip).size()) / 1024.0;
    state.counters["unpacked_MiB"] = static_cast<double>(mib);
    state.counters["peak_MB"] = peak;
    state.SetLabel(error.isEmpty() ? "imported" : "refused");
}

// The probes: translations.txt of `a` lines (without and with a header), and stop_times.txt of
// one short line repeated, as far as the zip format squeezes them.
void BM_HostileZip_Translations50MiB(benchmark::State& s) { hostile(s, "translations.txt", {}, "a\n", 50); }
void BM_HostileZip_Translations500MiB(benchmark::State& s) {
    hostile(s, "translations.txt", "trans_id,lang,translation\n", "a\n", 500);
}
void BM_HostileZip_StopTimes500MiB(benchmark::State& s) {
    hostile(s, "stop_times.txt", "trip_id,stop_id,stop_sequence\n", "T1,S0,1\n", 500);
}
void BM_HostileZip_FareRules500MiB(benchmark::State& s) {
    hostile(s, "fare_rules.txt", "fare_id,route_id,origin_id,destination_id\n", "A,,,\n", 500);
}
BENCHMARK(BM_HostileZip_Translations50MiB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileZip_Translations500MiB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileZip_StopTimes500MiB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileZip_FareRules500MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

// What a user waits after pressing cancel, with the import at its largest file.
void BM_CancelLatency(benchmark::State& state) {
    const QString feed = regionFeed(fbbench::RegionKind::Times);
    QTemporaryDir out;
    for (auto _ : state) {
        fb::gtfs::CancelFlag cancel{false};
        std::atomic<bool> reading{false};
        std::thread worker([&] {
            fb::gtfs::runImport(
                {feed, out.path(), {}},
                [&](const fb::gtfs::ImportProgress& p) {
                    if (p.phase.startsWith(QStringLiteral("stop_times.txt")) && p.fraction > 0.2) reading = true;
                },
                &cancel);
            reading = true;  // done before it was caught: measured as no wait
        });
        while (!reading) std::this_thread::yield();
        QElapsedTimer t;
        t.start();
        cancel = true;
        worker.join();
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_CancelLatency)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
