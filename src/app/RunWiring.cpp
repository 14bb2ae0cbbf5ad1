/*
 * Joins the timed run of a route to the panel, the board, the announcement tape and the console's
 * run page. The run model follows either the timetable or a position source fed by gpsd, a
 * recorded track or a simulated drive, and works the board through Door, which tells its own
 * presses from the operator's. A new route goes through reloadTrips(), which reads times, stops
 * and shape and then has a trip chosen. The model's state goes back to the page, with two timers
 * refreshing the countdown and the position while the console is visible.
 */
#include "app/RunWiring.h"

#include "app/GpsdFeed.h"

#include "announce/AnnouncementTape.h"
#include "base/SoundPlayer.h"
#include "base/Wait.h"
#include "console/ConsoleWindow.h"
#include "console/RunPage.h"
#include "panel/ControlPanel.h"
#include "panel/PanelDoor.h"
#include "position/Drive.h"
#include "position/TrackFile.h"
#include "route/FareTable.h"
#include "route/RouteController.h"
#include "run/RunSettings.h"
#include "settings/SettingsRecord.h"
#include "stops/ShapeFile.h"
#include "timetable/FeedValidity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QShortcut>
#include <QStringList>
#include <QTimer>

#include <cmath>
#include <thread>

#include <algorithm>

namespace fb::app {

namespace {

// HH:MM, with the seconds only when the timetable has them.
QString clockText(int seconds) {
    const QString t = timetable::formatTime(seconds);
    // A text of 08:15:00 becomes 08:15, while 08:15:30 stays whole.
    return t.endsWith(QStringLiteral(":00")) ? t.left(t.size() - 3) : t;
}

panel::PanelControl control(run::RunPress p) {
    switch (p) {
    case run::RunPress::StepForward: return panel::PanelControl::StepForward;
    case run::RunPress::StepBack: return panel::PanelControl::StepBack;
    case run::RunPress::TapeNext: return panel::PanelControl::TapeNext;
    case run::RunPress::TapeStop: return panel::PanelControl::TapeStop;
    }
    // The switch has no default, so that a compiler can warn when a new RunPress is left out; this
    // return serves a value outside the cases above.
    return panel::PanelControl::TapeStop;
}

}  // namespace

// The panel's door as the run presses it: every press is known as the run's own, so that only the
// others count as the operator taking over.
class RunWiring::Door final : public run::RunDoor {
public:
    explicit Door(Parts& p) : p_(p) {}
    // FarePos counts from 0 and the run counts rows from 1, so FarePos 0 is row 1. That leaves 0
    // free to mean that no route is set.
    int boardRow() const override { return p_.route.routeSet() ? p_.fares.FarePos + 1 : 0; }
    int boardRows() const override { return p_.route.routeSet() ? p_.fares.FareCount : 0; }
    int tapePos() const override { return p_.tape.GetTapePos(); }
    int tapeCount() const override { return p_.tape.GetTapeCount(); }
    bool tapeSteps(int row) const override { return p_.tape.GetTapeStepFlag(row) == 1; }
    bool announcing() const override { return p_.tape.announcing(); }
    bool usable(run::RunPress press) const override { return p_.door.usable(control(press)); }
    bool press(run::RunPress press) override {
        // Has to live until the press returns: the panel's signal raised meanwhile finds
        // pressing() true and is not taken for the operator's.
        Own own(*this);
        // The board steps at the run's time; a synchronous sound plays on meanwhile.
        base::WaitGate::SoundsPlayOn playOn(p_.waits);
        return p_.door.press(control(press));
    }
    // A wait made up of sounds only is cut; any other wait returns early and leaves the channels
    // alone too. Without a wait, a running announcement is stopped by the panel's own stop button,
    // when that is usable, and the press counts as the run's. The two sound channels are stopped
    // last.
    void cutSounds() override {
        if (p_.waits.busy()) {
            if (!p_.waits.onlySounds()) return;  // a lamp test is waited for
            p_.waits.cutSounds();
        } else if (p_.tape.announcing() && p_.door.usable(panel::PanelControl::TapeStop)) {
            Own own(*this);
            p_.door.press(panel::PanelControl::TapeStop);
        }
        for (const char* channel : {"S2", "S3"}) p_.sound.stopChannel(QString::fromLatin1(channel));
    }
    // Enters the route on the board once more, with section 1. It succeeds only if the door took
    // the entry and the board then stands on its first row.
    bool resetRoute() override {
        // The digits as entered, when they are keys the keypad has; else the route's number.
        QString digits = p_.fares.RouteText;
        // One to five ASCII digits are used as they are. isDigit() alone would also accept
        // full-width digits, hence the test against 128; a text such as 12A falls back to the
        // route's number.
        if (digits.isEmpty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
            digits = route::routeNumberText(p_.fares.RouteText);
        if (digits.size() > 5) return false;
        Own own(*this);
        return p_.door.enterRoute(digits, QStringLiteral("1")) && p_.fares.FarePos == 0;
    }
    // With nothing waiting, fn runs before this returns, so a caller must have its state ready
    // beforehand.
    void whenFree(std::function<void()> fn) override {
        if (p_.waits.busy())
            p_.waits.whenIdle(std::move(fn));
        else
            fn();
    }
    bool pressing() const { return own_ > 0; }

private:
    // A count rather than a flag: if one press leads to another, the outer one is still marked
    // when the inner one ends. The destructor lowers it on each way out, early returns included.
    struct Own {
        explicit Own(Door& door) : d(door) { ++door.own_; }
        ~Own() { --d.own_; }
        Door& d;
    };
    // Bound to the p_ member of RunWiring, not to the constructor's parameter, which is gone once
    // construction ends.
    Parts& p_;
    int own_ = 0;
};

RunWiring::RunWiring(Parts parts, QObject* parent)
    : QObject(parent), p_(parts), clock_(std::make_unique<run::SteadyRunClock>()), door_(std::make_unique<Door>(p_)),
      model_(std::make_unique<run::RunModel>(*clock_, *door_)) {
    page_ = new console::RunPage;
    p_.console.addPage(page_, QStringLiteral("運行"));
    ticker_ = new QTimer(this);
    // Single shot, because tick() works out a new delay each time to stay in step with the
    // countdown.
    ticker_->setSingleShot(true);

    model_->setSpeed(p_.settings.get(run::keys::kSpeed));
    // The page shows the speed the model holds, not the number in the settings; the same value is
    // saved when the operator picks a speed.
    page_->showSpeed(model_->speed());
    page_->showFixedInterval(false, p_.settings.get(run::keys::kInterval));

    positionClock_ = std::make_unique<run::SteadyRunClock>();
    position_ = std::make_unique<run::PositionSource>(*positionClock_);
    // The position source is given at least 1, so a stored 0 reaches the model as 0 but the source
    // as 1.
    position_->setSpeed(std::max(1, p_.settings.get(run::keys::kSpeed)));
    position_->setAnnounceDistance(p_.settings.get(run::keys::kAnnounceMetres));
    gpsd_ = new GpsdFeed(this);
    gpsd_->onFix = [this](const position::Fix& f) { position_->pushFix(f); };
    gpsd_->onProblem = [this](const QString& why) {
        position_->setProblem(why);
        positionDirty_ = true;
    };
    positionShown_ = new QTimer(this);
    positionShown_->setInterval(250);
    connect(positionShown_, &QTimer::timeout, this, [this] {
        if (!p_.console.isVisible()) return;
        // While a run goes the age of the fix counts on; otherwise only a change is shown.
        if (positionDirty_ || model_->active()) showPosition();
    });
    // Only marked here: the timer above draws at most four times a second, however many changes
    // come in between.
    position_->onChanged = [this] { positionDirty_ = true; };
    connect(page_, &console::RunPage::sourceChosen, this, [this](const QString& s) { chooseSource(s); });

    connect(page_, &console::RunPage::tripChosen, this, qOverload<int>(&RunWiring::chooseTrip));
    connect(page_, &console::RunPage::dateChosen, this, [this](QDate d) {
        // Choosing today clears the chosen date, so that runDate() follows the clock past midnight
        // instead of staying on the old day.
        chosenDate_ = d == clock_->wallNow().date() ? QDate() : d;
        if (times_.hasTimes)
            listTrips();
        else
            page_->showDate(runDate(), !chosenDate_.isValid());
    });
    connect(page_, &console::RunPage::speedChosen, this, [this](int s) {
        model_->setSpeed(s);
        position_->setSpeed(std::max(1, s));
        p_.settings.set(run::keys::kSpeed, model_->speed());
    });
    connect(page_, &console::RunPage::intervalChosen, this, [this](int s) {
        // Saved in any case, but only a route without times is rebuilt from it now; the others
        // keep their timetable trip.
        p_.settings.set(run::keys::kInterval, s);
        if (!times_.hasTimes) chooseFixedTrip();
    });
    connect(page_, &console::RunPage::startRequested, model_.get(), &run::RunModel::start);
    connect(page_, &console::RunPage::pauseRequested, model_.get(), &run::RunModel::pause);
    connect(page_, &console::RunPage::stopRequested, model_.get(), &run::RunModel::stop);
    connect(page_, &console::RunPage::stopClicked, model_.get(), &run::RunModel::jumpTo);
    connect(model_.get(), &run::RunModel::stateChanged, this, [this](const run::RunStatus& s) {
        page_->showStatus(s, clock_->monotonicMs());
        // The countdown moves only while there is something to count down to.
        if (s.phase == run::RunStatus::Phase::Running && p_.console.isVisible())
            tick();
        else
            ticker_->stop();
    });
    connect(ticker_, &QTimer::timeout, this, &RunWiring::tick);
    connect(&p_.console, &console::ConsoleWindow::shownChanged, this, [this](bool shown) {
        if (shown) tick();
        // The position view is kept up only while it can be seen.
        if (shown && source_.kind != run::SourceChoice::Kind::Timetable) {
            positionShown_->start();
            showPosition();
        } else {
            positionShown_->stop();
        }
    });

    // The operator's presses; the run's own are known by the door.
    connect(&p_.panel, &panel::ControlPanel::pressed, this, [this](panel::PanelControl c) {
        if (!door_->pressing()) foreignPress(c);
    });
    // Display clear is a hold with a reason of its own, so releasing it names that reason and no
    // other.
    connect(&p_.panel, &panel::ControlPanel::displayClearPressed, this, [this](bool set) {
        if (set)
            model_->hold(run::RunModel::Hold::DisplayClear);
        else
            model_->release(run::RunModel::Hold::DisplayClear);
    });
    // The signal can come without a new route behind it. reloadTrips() compares its route key and
    // then does no more than refresh the status.
    connect(&p_.route, &route::RouteController::positionChanged, this, &RunWiring::reloadTrips);

    // F5 starts or resumes, F6 pauses, Shift+F5 stops: on the console and where the operator's hands are.
    for (QWidget* w : {static_cast<QWidget*>(&p_.console), &p_.board, static_cast<QWidget*>(&p_.panel)}) {
        auto add = [&](QKeySequence k, auto slot) {
            auto* s = new QShortcut(k, w);
            // Each window has its own set of the three shortcuts, limited to that window, so the
            // same key in another window does not make it ambiguous.
            s->setContext(Qt::WindowShortcut);
            connect(s, &QShortcut::activated, model_.get(), slot);
        };
        add(QKeySequence(Qt::Key_F5), &run::RunModel::start);
        add(QKeySequence(Qt::Key_F6), &run::RunModel::pause);
        add(QKeySequence(Qt::SHIFT | Qt::Key_F5), &run::RunModel::stop);
    }
    // The trips come before the source: applySource() hands the stops and the shape to the
    // position source, and a simulated drive also needs the chosen trip.
    reloadTrips();
    source_ = *run::parseSource(p_.settings.get(run::keys::kSource));
    page_->showSource(run::sourceText(source_));
    applySource();
}

RunWiring::~RunWiring() {
    // The model lets go of the position source before it goes.
    model_->setSource(&model_->timetable());
}

// Returns false only for a text that cannot be parsed. Choosing the source already in use succeeds
// without applying it again, so a gpsd connection or a loaded track is not started over.
bool RunWiring::chooseSource(const QString& text) {
    const std::optional<run::SourceChoice> c = run::parseSource(text);
    if (!c) return false;
    p_.settings.set(run::keys::kSource, run::sourceText(*c));
    if (*c == source_) return true;
    source_ = *c;
    page_->showSource(run::sourceText(source_));
    applySource();
    return true;
}

void RunWiring::applySource() {
    using K = run::SourceChoice::Kind;
    gpsd_->stop();
    // Raising the number makes a track still being read for the former source out of date;
    // loadTrack() drops it when it arrives.
    ++trackLoad_;
    if (source_.kind == K::Timetable) {
        model_->setSource(&model_->timetable());
        positionShown_->stop();
        page_->showPosition({});
        page_->showStatus(model_->status(), clock_->monotonicMs());
        return;
    }
    model_->setSource(position_.get());
    // The route goes in before the source's own data, since simulate() takes the line and the
    // stops' distances from the tracker.
    routeToPosition();
    switch (source_.kind) {
    case K::Gpsd:
        position_->setLive(run::sourceLabel(source_));
        gpsd_->start(source_.host, source_.port);
        break;
    case K::File: loadTrack(source_.path); break;
    case K::Simulated: simulate(); break;
    case K::Timetable: break;
    }
    if (p_.console.isVisible()) positionShown_->start();
    showPosition();
}

void RunWiring::routeToPosition() {
    std::vector<std::optional<position::LatLon>> stops;
    // A stop lacking a coordinate becomes an empty entry instead of being left out, so that the
    // index still gives the row: row 3 is entry 2 even when row 2 has no position.
    for (const stops::RouteStop& s : stops_.rows)
        stops.push_back(s.lat && s.lon ? std::optional<position::LatLon>(position::LatLon{*s.lat, *s.lon})
                                       : std::nullopt);
    position_->setRoute(stops, shape_);
}

// Needs the route's stops in stops_ already, because the shape is checked against those that have
// a position. A missing file leaves both shape and note empty and is no problem; an unusable one
// leaves the shape empty and puts the reason in the note, which reloadTrips() shows on the page.
void RunWiring::loadShape(int routeNumber) {
    shape_.clear();
    shapeNote_.clear();
    const QString name = stops::shapeFileName(routeNumber);
    const QString path = QDir(p_.options.FareDataDir).filePath(name);
    if (!QFileInfo::exists(path)) return;
    const stops::ShapeRead read = stops::loadShape(path);
    std::vector<position::LatLon> shape, placed;
    for (const stops::ShapePoint& pt : read.points) shape.push_back({pt.lat, pt.lon});
    for (const stops::RouteStop& s : stops_.rows)
        if (s.lat && s.lon) placed.push_back({*s.lat, *s.lon});
    const QString problem = read.error.isEmpty() ? position::shapeProblem(shape, placed) : read.error;
    if (problem.isEmpty()) {
        shape_ = std::move(shape);
        return;
    }
    shapeNote_ = QStringLiteral("%1 を使わず、停留所の間を直線で結びます (%2)").arg(name, problem);
}

void RunWiring::simulate() {
    // chooseTrip() and chooseFixedTrip() call this whatever the source is, so the test is made
    // here.
    if (source_.kind != run::SourceChoice::Kind::Simulated) return;
    const position::StopTracker& t = position_->tracker();
    const timetable::Trip& trip = model_->trip();
    std::vector<double> along;
    std::vector<position::TripCall> calls;
    // Rows count from 1 and calls from 0, so row r goes with call r - 1. The loop ends with the
    // shorter list: 12 rows and 10 calls give 10 pairs.
    for (int r = 1; r <= t.rows() && r - 1 < static_cast<int>(trip.calls.size()); ++r) {
        along.push_back(t.stopAlong(r));
        calls.push_back(
            {trip.calls[static_cast<size_t>(r - 1)].arrival, trip.calls[static_cast<size_t>(r - 1)].departure});
    }
    // The drive is placed on today's date, whichever date the page shows. A first departure at
    // 08:15:00 is 29,700 seconds after midnight, so 29,700,000 ms are added; one past 24:00 falls
    // on the next day.
    std::vector<position::DriveStop> drive = position::plannedStops(
        along, calls,
        QDateTime(QDate::currentDate(), QTime(0, 0)).toMSecsSinceEpoch() + 1000LL * trip.firstDeparture());
    if (!drive.empty()) drive.front().arriveMs -= 10'000;  // standing at the first stop a little first
    position::DriveOptions o;
    o.noiseM = p_.settings.get(run::keys::kSimulatedNoise);
    // Taken from the trip's id, so choosing the same trip again gives the same seed for the noise.
    o.seed = static_cast<quint32>(qHash(trip.tripId));
    position_->setTrack(position::driveTrack(t.line(), drive, o), run::sourceLabel(source_));
    if (drive.empty()) position_->setProblem(QStringLiteral("模擬走行には、位置のある停留所と便が要ります。"));
}

void RunWiring::loadTrack(const QString& path) {
    // The empty track replaces the former one at once, so that the run does not go on with old
    // positions while the new file is read.
    position_->setTrack({}, run::sourceLabel(source_));
    position_->setProblem(QStringLiteral("記録を読んでいます..."));
    // A day's log takes a moment to read: off the UI thread, and only the latest choice counts.
    const int load = trackLoad_;
    // The reader thread only carries this pointer. It is tested and used in the queued call, on
    // the application's thread, where it turns out null if this object was deleted meanwhile.
    QPointer<RunWiring> self(this);
    std::thread([self, load, path] {
        position::TrackRead read = position::readTrackFile(path);
        // Queued to the application object and not to this one, which may be gone by the time the
        // file is read.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, load, read = std::move(read)]() mutable {
                // A result that was started as number 3 is dropped when the count has reached 4,
                // even if the same file was chosen again.
                if (!self || self->trackLoad_ != load) return;
                std::vector<position::Fix> fixes;
                for (const position::Fix& f : read.fixes)
                    if (f.valid) fixes.push_back(f);
                self->position_->setTrack(std::move(fixes), run::sourceLabel(self->source_));
                self->position_->setProblem(read.error);
                self->showPosition();
            },
            Qt::QueuedConnection);
    }).detach();
}

void RunWiring::showPosition() {
    positionDirty_ = false;
    const position::StopTracker::View v = position_->view();
    const position::StopTracker& t = position_->tracker();
    console::RunPage::PositionView page;
    page.shown = true;
    page.source = run::sourceLabel(source_);
    // A negative age means that no fix has come yet.
    if (v.fixAgeMs < 0) {
        page.fix = QStringLiteral("位置はまだ来ていません");
    } else {
        QStringList parts;
        // Values that are not known are left out: an accuracy of 0 or less here, a negative speed
        // below. A speed of 12.5 m/s is shown as 45 km/h.
        if (v.fix.accuracyM > 0) parts << QStringLiteral("精度 %1 m").arg(std::lround(v.fix.accuracyM));
        if (v.speedMps >= 0) parts << QStringLiteral("時速 %1 km").arg(std::lround(v.speedMps * 3.6));
        parts << QStringLiteral("%1 秒前").arg(v.fixAgeMs / 1000);
        page.fix = parts.join(QStringLiteral("・"));
    }
    // Kept between 1 and the number of stops, because the stop's name and distance are looked up
    // with it; without stops it is 1.
    const int row = std::clamp(model_->status().row, 1, std::max(1, stops_.count()));
    for (const stops::RouteStop& s : stops_.rows) page.stops << s.boardName;
    page.row = row;
    if (v.located && t.rows() > 0) {
        page.toNext = QStringLiteral("次の停留所 %1 まで %2 m")
                          .arg(stops_.boardName(row))
                          .arg(std::max<long>(0, std::lround(t.stopAlong(row) - v.along)));
        // Progress is the share of the leg from the stop before to this one. With stops at 1,000 m
        // and 1,400 m and the bus at 1,100 m it is 0.25, with 300 m to go. Row 1 has no leg before
        // it, so the span is 0 and progress stays 0 instead of dividing by it.
        const double from = row > 1 ? t.stopAlong(row - 1) : t.stopAlong(1);
        const double span = t.stopAlong(row) - from;
        page.progress = span > 0 ? (v.along - from) / span : 0;
    }
    QStringList warnings;
    if (!position_->problem().isEmpty()) warnings << position_->problem();
    const QString cannot = position_->cannotRun(p_.route.routeSet() ? p_.fares.FareCount : 0);
    // Both calls may give the same text, which is then shown once.
    if (!cannot.isEmpty() && cannot != position_->problem()) warnings << cannot;
    // Being off the route comes before a missing fix, so at most one of the two is shown.
    if (v.offRoute)
        warnings << QStringLiteral("バスの位置が路線から %1 m 離れています。").arg(std::lround(v.offsetM));
    else if (v.fixAgeMs >= 0 && v.noFix)
        warnings << QStringLiteral("位置が %1 秒来ていません。").arg(v.fixAgeMs / 1000);
    page.warning = warnings.join(QLatin1Char('\n'));
    page_->showPosition(page);
}

// The timetable cannot start without a trip and is refused here; with a position source the model
// is asked in any case.
bool RunWiring::start() {
    if (model_->source() == &model_->timetable() && !model_->hasTrip()) return false;
    model_->start();
    // Put off by a wait, it starts once the wait is over.
    return model_->active() || p_.waits.busy();
}

bool RunWiring::pause() {
    if (!model_->active()) return false;
    model_->pause();
    return true;
}

bool RunWiring::active() const { return model_->active(); }

// Answers from the lines the page was last given, so that both offer the same trips. A route
// without times gives an empty list with fixedInterval set; with no route set the list is empty
// and the flag is off.
remote::TripList RunWiring::trips() const {
    remote::TripList out;
    out.available = true;
    out.route = routeTitle_;
    out.fixedInterval = p_.route.routeSet() && !times_.hasTimes;
    for (const console::RunPage::TripLine& l : lines_)
        out.trips.push_back({l.id, l.departure, l.headsign, l.service, l.today, l.next,
                             model_->hasTrip() && l.id == model_->trip().tripId});
    return out;
}

// lines_ and list_ are filled in the same order, so the index found in one serves for the other.
// The page is shown the list again to move its selection, since the choice did not come from it.
bool RunWiring::chooseTrip(const QString& tripId) {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].id == tripId) {
            chooseTrip(static_cast<int>(i));
            page_->showTrips(lines_, static_cast<int>(i));
            return true;
        }
    return false;
}

// Draws the countdown and sets the timer for the next change of second. With 12,340 ms to go it
// waits 345 ms and wakes at 11,995. When the time is overdue the remainder is negative, so 1000 is
// added first: 200 ms late gives 805 ms.
void RunWiring::tick() {
    ticker_->stop();
    const run::RunStatus s = model_->status();
    if (!p_.console.isVisible() || s.phase != run::RunStatus::Phase::Running) return;
    const qint64 now = clock_->monotonicMs();
    page_->showStatus(s, now);
    // Once a second, just after the countdown's shown second has passed.
    if (s.nextAtMs >= 0) ticker_->start(static_cast<int>((s.nextAtMs - now) % 1000 + 1000) % 1000 + 5);
}

void RunWiring::foreignPress(panel::PanelControl c) {
    if (panel::setsRoute(c)) {
        // A new route: this trip is no longer the board's, and the route's trips are read again once
        // it is set, even when it is the same route (its times may have changed).
        if (model_->status().phase != run::RunStatus::Phase::Idle) {
            model_->stop();
            page_->showStatus(model_->status(), clock_->monotonicMs());
        }
        // Makes the next reloadTrips() read everything even if the route key is unchanged.
        // reloadTrips() clears it; if the entry was refused and no reload comes, the queued call
        // below does, so that a later step is not taken for a new route.
        rereadRoute_ = true;
        QTimer::singleShot(0, this, [this] {
            door_->whenFree([this] { rereadRoute_ = false; });  // after the lamp test, or at once when refused
        });
        return;
    }
    if (!panel::movesRow(c)) return;
    // Told before the press does its work: the run looks at the board once it has.
    QTimer::singleShot(0, this, [this] { door_->whenFree([this] { model_->operatorMoved(); }); });
}

void RunWiring::reloadTrips() {
    // Folder, route text and row count identify the route, parted by line breaks so that the
    // pieces cannot run together. The board's position is left out on purpose: a step keeps the
    // key, and with it the trip and the run.
    const QString routeKey = p_.route.routeSet() ? p_.options.FareDataDir + QLatin1Char('\n') + p_.fares.RouteText +
                                                       QLatin1Char('\n') + QString::number(p_.fares.FareCount)
                                                 : QString();
    if (routeKey == routeKey_ && !rereadRoute_) {
        page_->showStatus(model_->status(), clock_->monotonicMs());
        return;
    }
    routeKey_ = routeKey;
    rereadRoute_ = false;
    model_->stop();
    list_.clear();
    lines_.clear();
    routeTitle_.clear();
    times_ = {};
    page_->showValidity({}, false);
    page_->showDate(runDate(), !chosenDate_.isValid());
    stops_ = {};
    shape_.clear();
    shapeNote_.clear();
    // Hands over the emptied stops and shape, so that the position source does not keep the former
    // route's line when no route is set.
    if (position_) routeToPosition();
    if (!p_.route.routeSet()) {
        page_->showRoute(
            QStringLiteral("系統が設定されていません。集中操作盤か「路線」のページで系統を設定してください。"));
        page_->showTrips({}, -1);
        page_->showStops({});
        page_->showProblems({});
        model_->clearTrip();
        return;
    }
    const int rows = p_.fares.FareCount;
    times_ = run::loadRouteTimes(p_.options.FareDataDir, p_.fares.RouteText, rows);
    QStringList boardNames;
    for (int r = 1; r <= rows; ++r) boardNames << p_.fares.FareRows(r).StopName;
    stops_ =
        stops::loadRouteStops(p_.options.FareDataDir, route::routeNumberText(p_.fares.RouteText).toInt(), boardNames);
    loadShape(route::routeNumberText(p_.fares.RouteText).toInt());
    if (position_) {
        routeToPosition();
        positionDirty_ = true;
    }
    const QString first = stops_.firstBoardName(), last = stops_.lastBoardName();
    routeTitle_ = QStringLiteral("系統 %1 %2 → %3").arg(p_.fares.RouteText, first, last);
    page_->showRoute(routeTitle_);
    QStringList problems = times_.problems;
    if (!stops_.problem.isEmpty()) problems << stops_.problem;
    if (!shapeNote_.isEmpty()) problems << shapeNote_;
    page_->showProblems(problems);
    if (!times_.hasTimes) {
        page_->showTrips({}, -1);
        chooseFixedTrip();
        return;
    }
    page_->showFixedInterval(false, p_.settings.get(run::keys::kInterval));
    listTrips();
}

QDate RunWiring::runDate() const { return chosenDate_.isValid() ? chosenDate_ : clock_->wallNow().date(); }

void RunWiring::listTrips() {
    const QDate date = runDate();
    page_->showDate(date, date == clock_->wallNow().date());
    const timetable::FeedValidity validity = timetable::loadFeedValidity(QFileInfo(times_.timesPath).absolutePath());
    const QString warning = timetable::validityWarning(validity, date);
    page_->showValidity(validity.known()
                            ? (warning.isEmpty() ? (validity.fromFeedInfo ? QStringLiteral("フィードの有効期間 ")
                                                                          : QStringLiteral("フィードの運行日の範囲 ")) +
                                                       timetable::validityText(validity, date)
                                                 : warning)
                            : QString(),
                        !warning.isEmpty());
    const QString last = stops_.lastBoardName();
    // The date of the page is joined with the present time of day, so another day's trips are
    // looked at as of this hour.
    list_ = run::tripsOnDate(times_, QDateTime(date, clock_->wallNow().time()));
    std::vector<console::RunPage::TripLine> lines;
    const QString saved = p_.settings.get(run::keys::kTrip);
    // The first trip is the choice unless the saved one is found below; -1 stands for an empty
    // list.
    int chosen = list_.empty() ? -1 : 0;
    for (size_t i = 0; i < list_.size(); ++i) {
        const timetable::Trip& t = times_.table.trips[static_cast<size_t>(list_[i].index)];
        console::RunPage::TripLine l;
        l.id = t.tripId;
        l.departure = clockText(t.firstDeparture());
        l.headsign = t.headsign.isEmpty() ? last : t.headsign;
        l.service = timetable::serviceDaysText(times_.calendar, list_[i].services);
        l.today = list_[i].runsToday;
        l.next = list_[i].next;
        lines.push_back(l);
        if (list_[i].tripIds.contains(saved)) chosen = static_cast<int>(i);  // or its twin of another service
    }
    page_->showTrips(lines, chosen);
    // Moved only after the page has been given the lines, and before chooseTrip(), so that trips()
    // already sees the new list.
    lines_ = std::move(lines);
    if (list_.empty()) {
        model_->clearTrip();
        showStops();
    } else {
        chooseTrip(chosen);
    }
}

void RunWiring::chooseTrip(int listIndex) {
    if (listIndex < 0 || listIndex >= static_cast<int>(list_.size())) return;
    const timetable::Trip& t = times_.table.trips[static_cast<size_t>(list_[static_cast<size_t>(listIndex)].index)];
    // Choosing the trip the model already has changes nothing, so a click on it does not set a
    // running trip anew.
    if (t.tripId == model_->trip().tripId && model_->hasTrip()) return;
    model_->setFixedInterval(false);
    model_->setTrip(t);
    p_.settings.set(run::keys::kTrip, t.tripId);
    showStops();
    if (position_) simulate();
}

// Builds a trip with one call per board row from the interval alone, so that the model, the
// simulation and the stop list treat it like one from a timetable. Its id is not saved, which
// leaves the last real trip in the settings for the next route that has times.
void RunWiring::chooseFixedTrip() {
    const int seconds = p_.settings.get(run::keys::kInterval);
    page_->showFixedInterval(true, std::clamp(seconds, run::kMinIntervalSeconds, run::kMaxIntervalSeconds));
    model_->setFixedInterval(true);
    model_->setTrip(run::fixedIntervalTrip(p_.fares.FareCount, seconds));
    showStops();
    if (position_) simulate();
}

void RunWiring::showStops() {
    std::vector<console::RunPage::StopLine> lines;
    const timetable::Trip& t = model_->trip();
    const bool fixed = !times_.hasTimes;
    for (const stops::RouteStop& stop : stops_.rows) {
        const int r = stop.row;
        console::RunPage::StopLine s;
        s.name = stop.boardName;
        // The board may have more rows than the trip has calls; those rows keep empty times. For a
        // route without times an arrival of 150 seconds is shown as +2:30, and the departure stays
        // blank.
        if (r - 1 < static_cast<int>(t.calls.size())) {
            const timetable::Call& c = t.calls[static_cast<size_t>(r - 1)];
            // A route without times shows how long after the start each stop comes.
            s.arrival = fixed
                            ? QStringLiteral("+%1:%2").arg(c.arrival / 60).arg(c.arrival % 60, 2, 10, QLatin1Char('0'))
                            : clockText(c.arrival);
            s.departure = fixed ? QString() : clockText(c.departure);
        }
        lines.push_back(s);
    }
    page_->showStops(lines);
    page_->showStatus(model_->status(), clock_->monotonicMs());
}

}  // namespace fb::app
