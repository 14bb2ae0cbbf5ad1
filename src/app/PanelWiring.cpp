/*
 * Turns the control panel's signals into calls on the route controller, the board and the
 * announcement tape, and shows the tape's group state back on the panel. The connections are made
 * once, in the constructor, with this object as their context, so they end when it is destroyed.
 * The handlers keep references to the panel, board, route and tape, which therefore have to
 * outlive it.
 */
#include "app/PanelWiring.h"

#include "announce/AnnouncementTape.h"
#include "board/BoardWindow.h"
#include "panel/ControlPanel.h"
#include "route/RouteController.h"

namespace fb::app {

PanelWiring::PanelWiring(panel::ControlPanel& panel, board::BoardWindow& board, route::RouteController& route,
                         announce::AnnouncementTape& tape, QObject* parent)
    : QObject(parent), panel_(panel), tape_(tape) {
    using panel::ControlPanel;
    connect(&panel, &ControlPanel::routeEntered, this,
            [&route](const QString& routeText, const QString& sectionText) { route.setRoute(routeText, sectionText); });
    connect(&panel, &ControlPanel::keypadKeyPressed, this, [&route](int key) { route.keypadPressed(key); });
    connect(&panel, &ControlPanel::routeDigitTurned, this, [&route] { route.routeListClicked(); });
    connect(&panel, &ControlPanel::sectionDigitTurned, this, [&route] { route.sectionListClicked(); });
    connect(&panel, &ControlPanel::stepPressed, this, [&route](int index) { route.step(index); });
    connect(&panel, &ControlPanel::displayClearPressed, this, [&route](bool set) { route.setDisplayClear(set); });
    connect(&panel, &ControlPanel::scrollChanged, this, [&board](qint16 speed, qint32 wait) {
        board.setScrollSpeed(speed);
        board.setScrollStartWait(wait);
    });

    // A tape press steps the fares through the same stepping as 「データ送り」 and 「データ戻し」.
    connect(&panel, &ControlPanel::tapeNextPressed, this, [&route, &tape] {
        // The tape is told first, and a false answer leaves the fares where they are. The number
        // is a direction, not a distance: 1 for the next button, 0 for the back button.
        if (tape.cmdTapeNextClick()) route.step(1);
    });
    connect(&panel, &ControlPanel::tapeBackPressed, this, [&route, &tape] {
        if (tape.cmdTapeBackClick()) route.step(0);
    });
    connect(&panel, &ControlPanel::tapeStopPressed, this, [&tape] { tape.StopTape(); });
    connect(&panel, &ControlPanel::tapeAdjustPressed, this, [&panel, &tape] { tape.ShowTapeAdjust(&panel); });
    connect(&tape, &announce::AnnouncementTape::groupStateChanged, this, &PanelWiring::showTapeGroup);
    // The signal reports later changes only, so the state the tape already has is shown once here.
    showTapeGroup();
}

void PanelWiring::showTapeGroup() {
    const announce::TapeGroupState s = tape_.groupState();
    panel_.showTapeGroup(s.caption, s.groupEnabled, s.buttonsEnabled);
}

}  // namespace fb::app
