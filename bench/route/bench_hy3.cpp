// Loading a full 301-row route file.

#include "base/Messages.h"
#include "route/FareTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

static void BM_LoadFullRoute(benchmark::State& state) {
    std::vector<fb::route::hy3::Record> recs(fb::route::hy3::kMaxRows);
    int i = 0;
    for (auto& r : recs) {
        r.nameBytes = QByteArray("\x8e\x73\x96\xf0\x8f\x8a\x91\x4f").repeated(2);  // 市役所前 twice
        r.ticket = static_cast<std::int16_t>(++i);
        for (int k = 0; k < fb::route::hy3::kColumns; ++k)
            r.columns[static_cast<size_t>(k)] = static_cast<std::int16_t>(170 + k);
    }
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("301.hy3")));
    if (!f.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write");
        return;
    }
    f.write(fb::route::hy3::serialize(recs));
    f.close();
    fb::route::FareTable table;
    fb::base::RecordingSink sink;
    for (auto _ : state) {
        const auto r = fb::route::loadRoute(table, dir.path(), QStringLiteral("301"), 1, sink);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_LoadFullRoute)->Unit(benchmark::kMicrosecond);
