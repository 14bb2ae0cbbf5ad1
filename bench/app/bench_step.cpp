// One step of the board: the position moves and DispData writes fifty cells and an eight-character
// stop name; by a click, and by the door up to the board's read-back.

#include "announce/AnnouncementTape.h"
#include "app/PanelWiring.h"
#include "base/Messages.h"
#include "base/SoundPlayer.h"
#include "base/Wait.h"
#include "board/BoardWindow.h"
#include "panel/ControlPanel.h"
#include "panel/PanelDoor.h"
#include "route/RouteController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// No step sound is set; the lamp test of the route setting is not part of a step.
struct NoSound final : fb::base::SoundPlayer {
    void PlaySnd(const QString&, const QString&, bool) override {}
};
struct NoLampWait final : fb::base::Waits {
    explicit NoLampWait(fb::base::WaitGate& g) : gate(g) {}
    void waitFor(int) override {}
    void letEventsRun() override { gate.letEventsRun(); }
    fb::base::WaitGate& gate;
};

}  // namespace

// The board, the panel and route operation over a route of forty rows of eight-character names,
// set at its first row.
struct StepRig {
    QTemporaryDir dir;
    fb::settings::SettingsRecord settings;
    fb::route::FareTable fares;
    fb::base::WaitGate gate;
    fb::board::BoardWindow board;
    fb::panel::ControlPanel panel{gate};
    fb::base::RecordingSink sink;
    NoSound sound;
    NoLampWait waits{gate};
    fb::announce::AnnouncementTape tape{settings, sound};
    fb::route::RouteController route{fares, settings, board, panel, tape, sound, waits, sink};
    fb::app::PanelWiring wiring{panel, board, route, tape};
    fb::panel::PanelDoor door{panel, gate};

    StepRig() {
        std::vector<fb::route::hy3::Record> recs(40);
        int r = 0;
        for (auto& rec : recs) {
            ++r;
            rec.nameBytes =
                QByteArray("\x8e\x73\x96\xf0\x8f\x8a\x91\x4f\x8e\x73\x96\xf0\x8f\x8a\x91\x4f");  // 8 characters
            for (int t = 1; t <= 50; ++t)
                rec.columns[static_cast<size_t>(t - 1)] = static_cast<std::int16_t>(150 + 10 * ((r + t) % 40));
        }
        QFile f(dir.filePath(QStringLiteral("1.hy3")));
        f.open(QIODevice::WriteOnly);
        f.write(fb::route::hy3::serialize(recs));
        f.close();
        settings.FareDataDir = dir.path();
        settings.NextIsMode = 1;
        route.setRoute(QStringLiteral("1"), QStringLiteral("1"));
    }
    // Forward to the last row, then back to the first, and again.
    int direction = 1;
    int next() {
        if (fares.FarePos == 0) direction = 1;
        if (fares.FarePos >= 38) direction = 0;
        return direction;
    }
};

// A click on 「データ送り」 or 「データ戻し」 until the board is written.
static void BM_Step(benchmark::State& state) {
    StepRig rig;
    QAbstractButton* buttons[2] = {rig.panel.findChild<QAbstractButton*>(QStringLiteral("Command2_0")),
                                   rig.panel.findChild<QAbstractButton*>(QStringLiteral("Command2_1"))};
    for (auto _ : state) buttons[rig.next()]->click();
}
BENCHMARK(BM_Step)->Unit(benchmark::kMicrosecond);

// A press through the door (a remote control's or a timetable run's) until an observer of the
// board hears what it shows now.
static void BM_DoorPressToReading(benchmark::State& state) {
    StepRig rig;
    bool told = false;
    QObject::connect(&rig.board, &fb::board::BoardWindow::readingChanged, [&] { told = true; });
    const fb::panel::PanelControl controls[2] = {fb::panel::PanelControl::StepBack,
                                                 fb::panel::PanelControl::StepForward};
    for (auto _ : state) {
        told = false;
        rig.door.press(controls[rig.next()]);
        while (!told) QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_DoorPressToReading)->Unit(benchmark::kMicrosecond);
