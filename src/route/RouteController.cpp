#include "route/RouteController.h"

#include "base/Paths.h"

namespace fb {

RouteController::RouteController(FareTable& fares, const SettingsRecord& settings, BoardPort& board, PanelPort& panel,
                                 MessageSink& messages, RouteServices services)
    : fares_(fares), settings_(settings), board_(board), panel_(panel), messages_(messages),
      services_(std::move(services)) {}

void RouteController::play(const QString& path, const QString& channel, bool sync) {
    if (services_.playSound) services_.playSound(path, channel, sync);
}

bool RouteController::setRoute(const QString& routeText, const QString& sectionText) {
    play(settings_.RouteSetSound, QStringLiteral("S1"), false);
    const std::int16_t section = sectionFromText(sectionText);
    const QString routeNumber = routeNumberText(routeText);
    // A refused route leaves the board on the previous route, so its announcements stay too.
    if (loadRoute(fares_, settings_.FareDataDir, routeText, section, messages_) != LoadResult::Loaded) return false;
    if (services_.loadTape) {
        // The folder rule puts the separator on; the tape adds its own file name.
        const QString folder = settings_.AnnounceDataDir.isEmpty()
                                   ? QString()
                                   : platform::joinFolder(settings_.AnnounceDataDir, QString());
        services_.loadTape(folder, routeNumber);
    }

    savedNextIsMode_ = board_.tsugiwaMode();
    board_.setTsugiwaMode(0);
    board_.setChimei(QStringLiteral("系統選別中"));
    board_.setTsugiwaMode(savedNextIsMode_);

    for (int t = 1; t <= kFareCells; ++t) board_.resetCell(t, true);
    if (services_.flushEvents) services_.flushEvents();
    if (services_.wait) services_.wait(kLampTestMs);
    for (int t = 1; t <= kFareCells; ++t) board_.setCellValue(t, QVariant(0));

    panel_.setSteppingEnabled();
    routeSet_ = true;
    const QDate today = services_.now ? services_.now().date() : QDate::currentDate();
    heldTicketDate_ = heldTicketDate(settings_, today);
    board_.setTsugiwaMode(savedNextIsMode_);
    DispData(fares_.FarePos + 1);
    return true;
}

void RouteController::DispData(int n) {
    for (const CellWrite& w : fareCellWrites(fares_, n, settings_, panel_.lateNight())) board_.setCellValue(w.cell, w.value);

    const QDateTime now = services_.now ? services_.now() : QDateTime::currentDateTime();
    const FareRow& row = fares_.FareRows(n);
    panel_.clearPreview();
    if (settings_.UseTicketPreview) {
        TicketDrawArgs a;
        a.pluginPath = settings_.TicketPluginPath;
        a.stopName = row.StopName;
        a.dateText = ticketDateText(settings_, now.date(), heldTicketDate_);
        a.timeText = ticketTimeText(now.time());
        a.routeNumber = routeNumberText(fares_.RouteText).toInt();
        a.ticketNumber = row.TicketNumber;
        a.row = static_cast<std::int16_t>(n);
        a.companyIndex = panel_.companyIndex();
        panel_.drawPreview(a);
    }
    if (services_.flushEvents) services_.flushEvents();

    if (n == 1) {
        savedNextIsMode_ = settings_.NextIsMode;
        board_.setTsugiwaMode(0);
        board_.setChimei(row.StopName);
        board_.setTsugiwaMode(settings_.NextIsMode);
    } else {
        board_.setTsugiwaMode(settings_.NextIsMode);
        board_.setChimei(row.StopName);
    }
}

void RouteController::step(int index) {
    const StepOutcome o = stepPosition(fares_, index, settings_);
    if (!o.moved) return;
    if (!o.sound.isEmpty()) play(o.sound, QStringLiteral("S2"), o.synchronous);
    DispData(fares_.FarePos + 1);
}

void RouteController::setDisplayClear(bool set) {
    displayCleared_ = set;
    if (set) {
        board_.setChimei(QString());
        for (int t = 1; t <= kFareCells; ++t) board_.resetCell(t, false);
        board_.stopClock();
        panel_.setLocked(true, false);
    } else {
        panel_.setLocked(false, services_.tapeAvailable && services_.tapeAvailable());
        board_.restartClockIfShown();
        DispData(fares_.FarePos + 1);
    }
}

void RouteController::showCurrentStop() {
    board_.setChimei(QString());
    if (!routeSet_ || displayCleared_) return;
    // Only the name restarts under the new options; fares and information digits follow at the
    // next update. The first row keeps showing without the prefix, as every update shows it.
    const FareRow& row = fares_.FareRows(fares_.FarePos + 1);
    if (fares_.FarePos == 0) {
        board_.setTsugiwaMode(0);
        board_.setChimei(row.StopName);
        board_.setTsugiwaMode(settings_.NextIsMode);
    } else {
        board_.setTsugiwaMode(settings_.NextIsMode);
        board_.setChimei(row.StopName);
    }
}

void RouteController::keypadPressed(int key) {
    play(settings_.ResetSound, QStringLiteral("S1"), false);
    keypad_.press(key);
}

void RouteController::routeListClicked() { play(settings_.ResetSound, QStringLiteral("S1"), false); }

void RouteController::sectionListClicked() { play(settings_.RouteSetSound, QStringLiteral("S1"), false); }

}  // namespace fb
