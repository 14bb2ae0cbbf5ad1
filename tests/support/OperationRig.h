#pragma once
// The operator's side of the program on real windows (offscreen) with stand-ins for the sound
// channels and the waits: the board, the panel, route operation, the tape and their wiring, as
// the composition root puts them together.

#include "announce/AnnouncementTape.h"
#include "app/PanelWiring.h"
#include "base/Messages.h"
#include "base/SoundPlayer.h"
#include "base/Wait.h"
#include "board/BoardWindow.h"
#include "panel/ControlPanel.h"
#include "panel/PanelDoor.h"
#include "route/FareTable.h"
#include "route/RouteController.h"
#include "settings/SettingsRecord.h"

#include <QStringList>

namespace fbtest {

// Keeps every sound asked for as "path channel sync" (sync 0 or 1).
class RecordingSound final : public fb::base::SoundPlayer {
public:
    void PlaySnd(const QString& path, const QString& channel, bool sync) override {
        played << QStringLiteral("%1 %2 %3").arg(path, channel).arg(sync ? 1 : 0);
    }
    QStringList played;
};

// The program's waits through the gate, each lasting realMs instead of what was asked (the lamp
// test would take 3 s); what was asked is added up.
class ShortWaits final : public fb::base::Waits {
public:
    explicit ShortWaits(fb::base::WaitGate& gate) : gate_(gate) {}
    void waitFor(int ms) override {
        asked += ms;
        gate_.run([this] {
            if (realMs > 0) fb::base::waitFor(realMs);
        });
    }
    void letEventsRun() override { gate_.letEventsRun(); }
    int asked = 0;
    int realMs = 0;

private:
    fb::base::WaitGate& gate_;
};

struct OperationRig {
    fb::settings::SettingsRecord settings;
    fb::route::FareTable fares;
    fb::base::WaitGate gate;
    fb::board::BoardWindow board;
    fb::panel::ControlPanel panel{gate};
    RecordingSound sound;
    ShortWaits waits{gate};
    fb::base::RecordingSink sink;
    fb::announce::AnnouncementTape tape{settings, sound};
    fb::route::RouteController route{fares, settings, board, panel, tape, sound, waits, sink};
    fb::app::PanelWiring wiring{panel, board, route, tape};
    fb::panel::PanelDoor door{panel, gate};
};

}  // namespace fbtest
