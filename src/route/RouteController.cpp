/*
 * Carries out the operator's actions on the board in a set order: route setting, stepping, display
 * clear and keypad entry. The fare table holds the position FarePos, counted from 0, while its
 * rows count from 1, so FarePos + 1 is the row passed on. Setting, stepping and releasing the
 * clear end in DispData, which writes the cells, draws the ticket preview and then shows the stop
 * name.
 */
#include "route/RouteController.h"

#include "base/Paths.h"
#include "base/SoundPlayer.h"
#include "base/Wait.h"
#include "route/TapeControl.h"
#include "views/BoardView.h"
#include "views/PanelView.h"

namespace fb::route {

// Keeps references and owns none of these objects, so they must outlive the controller. Options
// changed later in settings are seen at the next use.
RouteController::RouteController(FareTable& fares, const settings::SettingsRecord& settings, views::BoardView& board,
                                 views::PanelView& panel, TapeControl& tape, base::SoundPlayer& sound,
                                 base::Waits& waits, base::MessageSink& messages, QObject* parent)
    : QObject(parent), fares_(fares), settings_(settings), board_(board), panel_(panel), tape_(tape), sound_(sound),
      waits_(waits), messages_(messages) {}

// Stepping is enabled and routeSet_ set only after the lamp test, so during a first route setting
// showCurrentStop() still leaves the name blank.
bool RouteController::setRoute(const QString& routeText, const QString& sectionText) {
    sound_.PlaySnd(settings_.RouteSetSound, QStringLiteral("S1"), false);
    const std::int16_t section = sectionFromText(sectionText);
    const QString routeNumber = routeNumberText(routeText);
    // A refused route leaves the board on the previous route, so its announcements stay too.
    if (loadRoute(fares_, settings_.FareDataDir, routeText, section, messages_) != LoadResult::Loaded) return false;
    // The folder rule puts the separator on; the tape adds its own file name.
    const QString folder =
        settings_.AnnounceDataDir.isEmpty() ? QString() : base::joinFolder(settings_.AnnounceDataDir, QString());
    tape_.LoadTapeData(folder, routeNumber);

    // The notice is no stop name, so it is shown in mode 0, without 「次は」, and the board's own mode
    // is put back straight after.
    savedNextIsMode_ = board_.nextIsMode();
    board_.setNextIsMode(0);
    board_.showStopName(QStringLiteral("系統選別中"));
    board_.setNextIsMode(savedNextIsMode_);

    for (int t = 1; t <= settings::kFareCells; ++t) board_.lampTestCell(t, true);
    waits_.letEventsRun();
    waits_.waitFor(kLampTestMs);
    // DispData writes fares only from StartSection on, so with section 3 the cells 1 and 2 keep
    // this 0 unless an information digit lands there.
    for (int t = 1; t <= settings::kFareCells; ++t) board_.writeCell(t, QVariant(0));

    panel_.enableStepping();
    routeSet_ = true;
    // Captured once per route setting: in date mode 1 the tickets keep this day even when stepping
    // goes on past midnight.
    heldTicketDate_ = heldTicketDate(settings_, now().date());
    board_.setNextIsMode(savedNextIsMode_);
    emit positionChanged();
    DispData(fares_.FarePos + 1);
    return true;
}

void RouteController::DispData(int n) {
    for (const CellWrite& w : fareCellWrites(fares_, n, settings_, panel_.lateNight()))
        board_.writeCell(w.cell, w.value);

    const QDateTime at = now();
    const FareRow& row = fares_.FareRows(n);
    panel_.clearPreview();
    if (settings_.UseTicketPreview) {
        views::TicketDrawArgs a;
        a.pluginPath = settings_.TicketPluginPath;
        a.stopName = row.StopName;
        a.dateText = ticketDateText(settings_, at.date(), heldTicketDate_);
        a.timeText = ticketTimeText(at.time());
        a.routeNumber = routeNumberText(fares_.RouteText).toInt();
        a.ticketNumber = row.TicketNumber;
        a.row = static_cast<std::int16_t>(n);
        a.companyIndex = panel_.companyIndex();
        panel_.drawPreview(a);
    }
    waits_.letEventsRun();
    showStopOf(n);
}

void RouteController::showStopOf(int n) {
    const FareRow& row = fares_.FareRows(n);
    // Mode 0 holds only while the first name is handed over; afterwards the board has the
    // configured mode, as after other rows.
    if (n == 1) {
        savedNextIsMode_ = settings_.NextIsMode;
        board_.setNextIsMode(0);
        board_.showStopName(row.StopName);
        board_.setNextIsMode(settings_.NextIsMode);
    } else {
        board_.setNextIsMode(settings_.NextIsMode);
        board_.showStopName(row.StopName);
    }
}

void RouteController::step(int index) {
    // FarePos has already moved when this returns. At either end of the route nothing moved, so
    // neither sound nor redraw follows.
    const StepOutcome o = stepPosition(fares_, index, settings_);
    if (!o.moved) return;
    if (!o.sound.isEmpty()) sound_.PlaySnd(o.sound, QStringLiteral("S2"), o.synchronous);
    emit positionChanged();
    DispData(fares_.FarePos + 1);
}

// The clear leaves FarePos alone, so releasing it redraws the same stop through DispData.
void RouteController::setDisplayClear(bool set) {
    displayCleared_ = set;
    if (set) {
        board_.showStopName(QString());
        for (int t = 1; t <= settings::kFareCells; ++t) board_.lampTestCell(t, false);
        board_.stopClock();
        panel_.lockForDisplayClear(true);
        tape_.setGroupEnabled(false);
    } else {
        panel_.lockForDisplayClear(false);
        tape_.setGroupEnabled(true);
        board_.restartClockIfShown();
        DispData(fares_.FarePos + 1);
    }
}

void RouteController::showCurrentStop() {
    board_.showStopName(QString());
    if (!routeSet_ || displayCleared_) return;
    // Only the name restarts under the new options; fares and information digits follow at the
    // next update.
    showStopOf(fares_.FarePos + 1);
}

// The sound plays even for a key that keypad_ then ignores, such as a sixth route digit.
void RouteController::keypadPressed(int key) {
    sound_.PlaySnd(settings_.ResetSound, QStringLiteral("S1"), false);
    keypad_.press(key);
    panel_.showKeypadEntry(keypad_.routeDisplay, keypad_.sectionDisplay);
}

void RouteController::routeListClicked() { sound_.PlaySnd(settings_.ResetSound, QStringLiteral("S1"), false); }

void RouteController::sectionListClicked() { sound_.PlaySnd(settings_.RouteSetSound, QStringLiteral("S1"), false); }

}  // namespace fb::route
