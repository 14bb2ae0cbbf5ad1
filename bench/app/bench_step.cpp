// One step of the board: the position moves and DispData writes fifty cells and an eight-character
// stop name.

#include "app/Operation.h"
#include "base/Messages.h"
#include "board/BoardWindow.h"
#include "panel/ControlPanel.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

static void BM_Step(benchmark::State& state) {
    QTemporaryDir dir;
    std::vector<fb::hy3::Record> recs(40);
    int r = 0;
    for (auto& rec : recs) {
        ++r;
        rec.nameBytes = QByteArray("\x8e\x73\x96\xf0\x8f\x8a\x91\x4f\x8e\x73\x96\xf0\x8f\x8a\x91\x4f");  // 8 characters
        for (int t = 1; t <= 50; ++t) rec.columns[static_cast<size_t>(t - 1)] = static_cast<std::int16_t>(150 + 10 * ((r + t) % 40));
    }
    QFile f(dir.filePath(QStringLiteral("1.hy3")));
    f.open(QIODevice::WriteOnly);
    f.write(fb::hy3::serialize(recs));
    f.close();

    fb::SettingsRecord settings;
    settings.FareDataDir = dir.path();
    settings.NextIsMode = 1;
    fb::FareTable fares;
    fb::board::BoardWindow board;
    fb::panel::ControlPanel panel(settings, board);
    fb::RecordingSink sink;
    fb::OperationServices sv;
    sv.wait = [](int) {};
    fb::Operation op(fares, settings, board, panel, sink, sv);
    op.route().setRoute(QStringLiteral("1"), QStringLiteral("1"));
    int dir1 = 1;
    for (auto _ : state) {
        if (fares.FarePos == 0) dir1 = 1;
        if (fares.FarePos >= 38) dir1 = 0;
        op.Command2_Click(dir1);
    }
}
BENCHMARK(BM_Step)->Unit(benchmark::kMicrosecond);
