/*
 * Lets a remote operator see the board and work the panel. perform() carries commands out through
 * the panel door, the library or the run, and answers with an acceptance or a reasoned refusal;
 * state() gathers everything afresh on each call, and the signals only say that it is worth asking
 * again. A route is first loaded into a scratch table, and messages raised while the panel sets it
 * are caught by takeMessage() and become the refusal. Library, run, tape and route folder are
 * plugged in by setters and may be absent.
 */
#include "app/PanelRemoteBackend.h"

#include "announce/AnnouncementTape.h"

#include "base/Messages.h"
#include "board/BoardLayout.h"
#include "board/BoardWindow.h"
#include "panel/ControlPanel.h"
#include "panel/PanelDoor.h"
#include "route/FareTable.h"
#include "route/RouteRules.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QTimer>

namespace fb::app {

namespace {

using panel::PanelControl;
using remote::Control;

// The panel's control behind each remote one (the route entry is the keypad's 「リセット」).
struct Binding {
    Control control;
    PanelControl button;
};
// This table feeds the event filters and the enabled flags in state(). perform() does not read it,
// so a new control needs a case there as well. The run, trip and library controls have no panel
// button and are absent.
constexpr Binding kBindings[] = {
    {Control::Forward, PanelControl::StepForward}, {Control::Back, PanelControl::StepBack},
    {Control::TapeNext, PanelControl::TapeNext},   {Control::TapeBack, PanelControl::TapeBack},
    {Control::TapeStop, PanelControl::TapeStop},   {Control::Clear, PanelControl::DisplayClear},
    {Control::LateNight, PanelControl::LateNight}, {Control::Route, PanelControl::KeypadReset},
};
// 「系統」, in the keypad's frame with its 「リセット」.
constexpr PanelControl kRouteKey = PanelControl::KeyRoute;

QString trimmedCell(const QString& places) { return places.trimmed(); }

// A route the panel would not take, with the reason the keypad would have shown.
remote::Outcome badRoute(const QString& number, const QString& why) {
    return remote::Outcome::refused(QStringLiteral("bad_route"),
                                    QStringLiteral("系統 %1 は設定できません：%2").arg(number, why));
}

}  // namespace

PanelRemoteBackend::PanelRemoteBackend(panel::PanelDoor& door, panel::ControlPanel& panel, board::BoardWindow& board,
                                       const route::FareTable& fares, QObject* parent)
    : RemoteBackend(parent), door_(door), panel_(panel), board_(board), fares_(fares) {
    connect(&board_, &board::BoardWindow::shownPictureChanged, this, &RemoteBackend::boardChanged);
    connect(&board_, &board::BoardWindow::readingChanged, this, &RemoteBackend::stateChanged);
    // Told before the press takes effect: look once it has.
    connect(&panel_, &panel::ControlPanel::operatorPressed, this, &PanelRemoteBackend::changedSoon);
    connect(&door_, &panel::PanelDoor::pressRefused, this, &PanelRemoteBackend::changedSoon);
    // Which controls take a press changes with their own state, their frames', the panel window's
    // and a modal dialog blocking it.
    panel_.installEventFilter(this);
    for (const Binding& b : kBindings)
        if (QAbstractButton* w = button(b.button)) w->installEventFilter(this);
    // Entering a route takes this key besides the reset key, so its changes alter what state()
    // reports too.
    if (QAbstractButton* w = button(kRouteKey)) w->installEventFilter(this);
}

PanelRemoteBackend::~PanelRemoteBackend() = default;

// Looked up by object name on each call; null when the panel has no such button, which callers
// must check.
QAbstractButton* PanelRemoteBackend::button(PanelControl control) const {
    return panel_.findChild<QAbstractButton*>(panel::controlName(control));
}

// The zero timer fires once control is back in the event loop, so whoever reads state() on the
// signal sees the press finished. Given this object as context, it is dropped if the object goes
// first.
void PanelRemoteBackend::changedSoon() {
    QTimer::singleShot(0, this, [this] { emit stateChanged(); });
}

// Only listens: the event is passed on, and the base class decides whether it is consumed. The two
// blocking events reach the panel window, the others may come from a single button.
bool PanelRemoteBackend::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::EnabledChange:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::WindowBlocked:
    case QEvent::WindowUnblocked: changedSoon(); break;
    default: break;
    }
    return RemoteBackend::eventFilter(watched, event);
}

// Cases that know their own reason return it directly. The rest only set taken, and a false one
// becomes the common "disabled" refusal at the end.
remote::Outcome PanelRemoteBackend::perform(const remote::Command& c) {
    bool taken = false;
    switch (c.control) {
    case Control::Forward: taken = door_.press(PanelControl::StepForward); break;
    case Control::Back: taken = door_.press(PanelControl::StepBack); break;
    case Control::TapeNext: taken = door_.press(PanelControl::TapeNext); break;
    case Control::TapeBack: taken = door_.press(PanelControl::TapeBack); break;
    case Control::TapeStop: taken = door_.press(PanelControl::TapeStop); break;
    case Control::Clear:
        // With c.on the remote names the state it wants; without it the command is a plain press
        // of the switch.
        taken = c.on ? door_.setSwitch(PanelControl::DisplayClear, *c.on) : door_.press(PanelControl::DisplayClear);
        break;
    case Control::LateNight:
        taken = c.on ? door_.setSwitch(PanelControl::LateNight, *c.on) : door_.press(PanelControl::LateNight);
        break;
    case Control::Route: {
        if (routeFolder_)
            if (std::optional<remote::Outcome> no = routeRefusal(routeFolder_(), c.route, c.section)) {
                // The number may be missing from the current folder and still be in the library,
                // under a folder of its own. The operator is then told where to pick it.
                if (no->reason == QStringLiteral("no_route") && inLibrary(c.route.toInt()))
                    no->message += QStringLiteral(
                        "路線ライブラリーにはこの番号の路線があります。「路線をさがす」から選んでください。");
                return *no;
            }
        // Leftovers of an earlier attempt would make this one look failed.
        taken_.clear();
        taken = door_.enterRoute(c.route, c.section,
                                 [this, route = c.route, section = c.section] { return readyToSet(route, section); });
        // Ends the catching even if the timer set in readyToSet() has not run yet; messages that
        // have nothing to do with this command would otherwise be swallowed.
        takingMessages_ = false;
        // The keys may all have been taken and the load still have failed, so a caught message
        // outweighs taken.
        if (!taken_.isEmpty()) return badRoute(route::routeNumberText(c.route), taken_.trimmed());
        break;
    }
    case Control::RunStart:
    case Control::RunPause:
        if (!run_)
            return remote::Outcome::refused(QStringLiteral("unavailable"),
                                            QStringLiteral("運行は使えません（時刻表の運行がまだありません）。"));
        taken = c.control == Control::RunStart ? run_->start() : run_->pause();
        // Announced whether or not the run took the command, so that a remote showing an outdated
        // state catches up.
        runChanged();
        break;
    case Control::Choose: {
        if (!library_)
            return remote::Outcome::refused(QStringLiteral("unavailable"),
                                            QStringLiteral("路線ライブラリーは使えません。"));
        taken_.clear();
        // The section is "1", the same one that the console enters for a picked route.
        const remote::Outcome o = library_->choose(
            c.feed, c.route.toInt(), [this, route = c.route] { return readyToSet(route, QStringLiteral("1")); });
        takingMessages_ = false;
        // The library's acceptance means only that the entry was handed on. Its own refusals go
        // back unchanged, as their reason is the more exact one.
        if (o.accepted && !taken_.isEmpty()) return badRoute(c.route, taken_.trimmed());
        return o;
    }
    case Control::Trip:
        if (!run_)
            return remote::Outcome::refused(QStringLiteral("unavailable"),
                                            QStringLiteral("運行は使えません（時刻表の運行がまだありません）。"));
        if (run_->active())
            return remote::Outcome::refused(
                QStringLiteral("disabled"),
                QStringLiteral("運行中は便を選べません。一時停止か停止をしてから選んでください。"));
        // The trip comes from the remote, so at most 64 characters of it are repeated in the
        // message.
        if (!run_->chooseTrip(c.trip))
            return remote::Outcome::refused(
                QStringLiteral("no_trip"),
                QStringLiteral("便「%1」はこの系統の時刻表にありません。").arg(c.trip.left(64)));
        runChanged();
        return remote::Outcome::ok();
    }
    if (taken) return remote::Outcome::ok();
    return remote::Outcome::refused(QStringLiteral("disabled"),
                                    QStringLiteral("「%1」は今は押せません。").arg(remote::controlLabel(c.control)));
}

remote::BoardState PanelRemoteBackend::state() const {
    remote::BoardState s;
    // Without a loaded route these four fields keep their defaults. The row counts from the one
    // after the position: FarePos 0 with 12 rows reads as row 1 of 12.
    if (fares_.FareCount > 0) {
        s.route = fares_.RouteText;
        s.section = QString::number(fares_.StartSection);
        s.row = fares_.FarePos + 1;
        s.rows = fares_.FareCount;
    }
    const views::BoardReading r = board_.reading();
    s.stopName = r.stopName;
    s.nextShown = r.nextIsShown && !r.stopName.isEmpty();
    s.language = r.language;
    s.shown = r.shown;
    // Bounded by both counts, as the remote's cell array and the board's are sized by separate
    // constants.
    for (int t = 0; t < remote::kCellCount && t < settings::kFareCells; ++t)
        s.cells[static_cast<std::size_t>(t)] = trimmedCell(r.cells[static_cast<std::size_t>(t)]);
    s.displayCleared = panel_.isOn(PanelControl::DisplayClear);
    s.lateNight = panel_.isOn(PanelControl::LateNight);
    // Waits aside: a press during a wait is put off, not refused.
    for (const Binding& b : kBindings) s.setEnabled(b.control, door_.reachable(b.button));
    // Both keys are pressed for a route entry, so one of them out of reach is enough to switch it
    // off.
    s.setEnabled(Control::Route, door_.reachable(PanelControl::KeypadReset) && door_.reachable(kRouteKey));
    s.runActive = run_ && run_->active();
    // Start and pause exclude each other, and without a run both are off.
    s.setEnabled(Control::RunStart, run_ && !s.runActive);
    s.setEnabled(Control::RunPause, run_ && s.runActive);
    // Reads the Route flag set above, so it has to come after it: a library pick ends in the same
    // keypad entry.
    s.setEnabled(Control::Choose, library_ && s.enabled(Control::Route));
    s.setEnabled(Control::Trip, run_ && !s.runActive);
    if (tape_) {
        s.tape = tape_->GetTapePos();
        s.saying = tape_->saying();
    }
    return s;
}

void PanelRemoteBackend::setTape(const announce::AnnouncementTape* tape) {
    // Cut from the old tape first, so that its speech no longer triggers updates here. A null tape
    // simply takes the old one out.
    if (tape_) disconnect(tape_, nullptr, this, nullptr);
    tape_ = tape;
    if (tape_) connect(tape_, &announce::AnnouncementTape::sayingChanged, this, &PanelRemoteBackend::changedSoon);
    changedSoon();
}

remote::RouteSearch PanelRemoteBackend::findRoutes(const QString& query, int limit) {
    if (!library_) return RemoteBackend::findRoutes(query, limit);
    return library_->find(query, limit);
}

remote::TripList PanelRemoteBackend::trips() const { return run_ ? run_->trips() : remote::TripList{}; }

void PanelRemoteBackend::setLibrary(RemoteLibrary* library) {
    library_ = library;
    changedSoon();
}

void PanelRemoteBackend::setRun(RemoteRun* run) {
    run_ = run;
    runChanged();
}

void PanelRemoteBackend::runChanged() { changedSoon(); }

// While no folder function is set, perform() and readyToSet() skip the check against the file and
// leave the verdict to the panel.
void PanelRemoteBackend::setRouteFolder(std::function<QString()> folder) { routeFolder_ = std::move(folder); }

// Called back when the entry is about to be set, which may be later than the check in perform().
// The route is therefore tried again, and false calls the entry off. On success the catching of
// messages begins, and it lasts until the event loop next runs or the caller ends it.
bool PanelRemoteBackend::readyToSet(const QString& route, const QString& section) {
    if (routeFolder_ && routeRefusal(routeFolder_(), route, section)) return false;
    // The file is read within the reset's click; the lamp test after it lets events run.
    takingMessages_ = true;
    QTimer::singleShot(0, this, [this] { takingMessages_ = false; });
    return true;
}

bool PanelRemoteBackend::inLibrary(int number) {
    if (!library_) return false;
    const remote::RouteSearch s = library_->find(QString::number(number), 1);
    // The search may match more than the number itself, so the first hit is compared. If "12"
    // brought up route 120 first, the answer would be no.
    return s.available && !s.routes.empty() && s.routes.front().number == number;
}

// True means that the text was kept for the refusal and need not be shown. Several messages are
// joined by line breaks, and perform() trims the last one.
bool PanelRemoteBackend::takeMessage(const QString& text) {
    if (!takingMessages_) return false;
    taken_ += text + u'\n';
    return true;
}

// Does a full load into a table of its own, with a sink that records the messages instead of
// showing them, so the live fare table is not touched. An empty result means that the route loads.
std::optional<remote::Outcome> routeRefusal(const QString& folder, const QString& route, const QString& section) {
    auto scratch = std::make_unique<route::FareTable>();
    base::RecordingSink said;
    const route::LoadResult r = route::loadRoute(*scratch, folder, route, route::sectionFromText(section), said);
    if (r == route::LoadResult::Loaded) return std::nullopt;
    const QString number = route::routeNumberText(route);
    // value(0) gives an empty string when nothing was said. A path that was not found counts as a
    // missing route too, so that the hint about the library can follow.
    if (r == route::LoadResult::Missing || said.messages.value(0) == route::fare_messages::kPathNotFound)
        return remote::Outcome::refused(
            QStringLiteral("no_route"),
            QStringLiteral("系統 %1 のデータがありません（フォルダー %2 に %1.hy3 がありません）。")
                .arg(number, folder));
    // Only the first message is used, and its line breaks become spaces because it is placed
    // inside a sentence.
    QString why = said.messages.value(0).trimmed();
    why.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return badRoute(number, why);
}

QSize PanelRemoteBackend::boardSize() const { return {board::kBoardWidth, board::kBoardHeight}; }

void PanelRemoteBackend::renderBoard(QImage& target, const QRegion& region) {
    renderShownBoard(board_, target, region);
}

// Board and target share one coordinate system, so the region is cut to both and nothing outside
// it is painted. Parts of the region outside the window's shape end up transparent.
void renderShownBoard(board::BoardWindow& board, QImage& target, const QRegion& region) {
    const QRegion r =
        region.intersected(QRect(0, 0, board::kBoardWidth, board::kBoardHeight)).intersected(target.rect());
    if (r.isEmpty()) return;
    const QImage& shown = board.shownPicture();
    QPainter p(&target);
    // Source mode replaces the target's pixels, alpha included. With the default blending, the
    // transparent fill below would change nothing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setClipRegion(r);
    p.drawImage(0, 0, shown);
    // Outside the window's shape lies whatever is behind the window, which is not the board.
    const QRegion shape = board.shape();
    // An empty shape is taken as a window without a mask, and the whole picture stays.
    if (!shape.isEmpty()) {
        // The fill covers the bounding rectangle, and the clip narrows it to what lies outside the
        // shape.
        p.setClipRegion(r.subtracted(shape));
        p.fillRect(r.boundingRect(), Qt::transparent);
    }
}

}  // namespace fb::app
