// One step of the board: the position moves and DispData writes fifty cells and an eight-character
// stop name.

#include "announce/AnnouncementTape.h"
#include "app/PanelWiring.h"
#include "base/Messages.h"
#include "base/SoundPlayer.h"
#include "base/Wait.h"
#include "board/BoardWindow.h"
#include "panel/ControlPanel.h"
#include "route/RouteController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// No step sound is set; the lamp test of the route setting is not part of a step.
struct NoSound final : fb::SoundPlayer {
    void PlaySnd(const QString&, const QString&, bool) override {}
};
struct NoLampWait final : fb::platform::Waits {
    explicit NoLampWait(fb::platform::WaitGate& g) : gate(g) {}
    void waitFor(int) override {}
    void letEventsRun() override { gate.letEventsRun(); }
    fb::platform::WaitGate& gate;
};

}  // namespace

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
    fb::platform::WaitGate gate;
    fb::board::BoardWindow board;
    fb::panel::ControlPanel panel(gate);
    fb::RecordingSink sink;
    NoSound sound;
    NoLampWait waits(gate);
    fb::AnnouncementTape tape(settings, sound);
    fb::RouteController route(fares, settings, board, panel, tape, sound, waits, sink);
    fb::PanelWiring wiring(panel, board, route, tape);
    route.setRoute(QStringLiteral("1"), QStringLiteral("1"));
    // Pressed as the operator presses them.
    QAbstractButton* buttons[2] = {panel.findChild<QAbstractButton*>(QStringLiteral("Command2_0")),
                                   panel.findChild<QAbstractButton*>(QStringLiteral("Command2_1"))};
    int dir1 = 1;
    for (auto _ : state) {
        if (fares.FarePos == 0) dir1 = 1;
        if (fares.FarePos >= 38) dir1 = 0;
        buttons[dir1]->click();
    }
}
BENCHMARK(BM_Step)->Unit(benchmark::kMicrosecond);
