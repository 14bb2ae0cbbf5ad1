/*
 * Drives a run by the clock. Trip time, in milliseconds from midnight of the service day, is an
 * anchor pair of trip time and monotonic time, and grows from there at the chosen speed. The
 * executor calls startRow and begin, then for each turn beginTurn, act until it returns false, and
 * schedule, which sets the next wake. Pausing freezes the trip time and resuming anchors it anew.
 */
#include "run/TimetableSource.h"

#include <QTime>

#include <algorithm>
#include <cstdlib>

namespace fb::run {

namespace {

const QString kNoTrip = QStringLiteral("便を選んでください。");
const QString kRowsDiffer =
    QStringLiteral("この便は盤の系統と停留所の数が合わないため運行できません(系統を設定し直してください)。");
const QString kTripOver = QStringLiteral("この便は今日はもう終点に着いています。");

}  // namespace

bool isSpeed(int speed) { return std::find(std::begin(kSpeeds), std::end(kSpeeds), speed) != std::end(kSpeeds); }

TimetableSource::TimetableSource(RunClock& clock) : clock_(clock) {
    clock_.onWake = [this] { wake(); };
}

TimetableSource::~TimetableSource() {
    // The clock holds a callback into this object, so it must outlive the source and be unhooked
    // here.
    clock_.cancelWake();
    clock_.onWake = nullptr;
}

void TimetableSource::setTrip(const timetable::Trip& trip) {
    trip_ = trip;
    plan_ = TripPlan(trip);
}

bool TimetableSource::setSpeed(int speed) {
    if (speed != kRealTime && !isSpeed(speed)) return false;
    if (speed == speed_) return false;
    if (running_) {
        // The trip time is taken at the old speed before the change. With 5 s gone at speed 2 from
        // 60000 the trip is at 70000; switching to 10 on the old anchor would make it leap to
        // 110000.
        const qint64 t = tripNow();
        speed_ = speed;
        anchorMono_ = clock_.monotonicMs();
        anchorTrip_ = t;
        // A run begun at a speed has no service date, so it takes today's on changing to real
        // time.
        if (realTime() && !serviceDate_.isValid()) serviceDate_ = clock_.wallNow().date();
        schedule();
    } else {
        speed_ = speed;
    }
    return true;
}

qint64 TimetableSource::tripNow() const {
    if (!running_) return frozenTrip_;
    return anchorTrip_ + (clock_.monotonicMs() - anchorMono_) * effectiveSpeed();
}

qint64 TimetableSource::wallTrip() const { return QDateTime(serviceDate_, QTime(0, 0)).msecsTo(clock_.wallNow()); }

// The monotonic time at which the trip reaches tripMs, the reverse of tripNow(). At speed 10 an
// event 25 ms ahead is due in (25 + 9) / 10 = 3 ms; after 2 ms the trip would have gone only 20.
qint64 TimetableSource::dueMono(qint64 tripMs) const {
    const qint64 ahead = tripMs - anchorTrip_;
    const qint64 n = effectiveSpeed();
    // Rounded up, so that the event never comes before its time.
    return anchorMono_ + (ahead >= 0 ? (ahead + n - 1) / n : -((-ahead) / n));
}

QString TimetableSource::cannotRun(int boardRows) const {
    if (!hasTrip()) return kNoTrip;
    // Rows of the plan are used directly as rows of the board, so the counts must agree.
    if (boardRows != plan_.rows()) return kRowsDiffer;
    return {};
}

int TimetableSource::startRow(QString* why) {
    if (!realTime()) {
        // At a speed the run begins at the first departure: the greeting rows are pressed first
        // and cut short by the step that follows at once.
        serviceDate_ = {};
        return 1;
    }
    const QDateTime now = clock_.wallNow();
    const QDate today = now.date();
    // Yesterday comes first for trips that pass midnight. At 00:05 a trip from 23:50 to 24:20
    // stands at 24:05 by yesterday's date and is still under way, while by today's it would not
    // have left yet.
    for (const QDate d : {today.addDays(-1), today}) {
        const qint64 at = QDateTime(d, QTime(0, 0)).msecsTo(now);
        if (at > plan_.end()) continue;
        if (d != today && at < plan_.timeOf(1)) continue;  // yesterday's, not yet under way: none
        serviceDate_ = d;
        return plan_.rowAt(at);
    }
    *why = kTripOver;
    return 0;
}

void TimetableSource::lookFromNow() {
    lastMono_ = clock_.monotonicMs();
    lastBootMs_ = clock_.bootMs();
    lastWallMs_ = clock_.wallNow().toMSecsSinceEpoch();
}

void TimetableSource::begin() {
    anchorMono_ = clock_.monotonicMs();
    // In 実時刻 placing the board may have taken the lamp test's time.
    anchorTrip_ = realTime() ? wallTrip() : plan_.start();
    // The clock check compares with the last look, so time before the run began must not count as
    // a jump.
    lookFromNow();
    running_ = true;
}

void TimetableSource::pause() {
    // Read before running_ is cleared, because tripNow() gives the frozen value once it is. A
    // second pause keeps the first value.
    if (running_) frozenTrip_ = tripNow();
    running_ = false;
    clock_.cancelWake();
}

void TimetableSource::resume() {
    anchorMono_ = clock_.monotonicMs();
    // Goes on from the frozen trip time even in real time, so a pause shows up as lateness.
    anchorTrip_ = frozenTrip_;
    lookFromNow();
    running_ = true;
}

void TimetableSource::stop() {
    running_ = false;
    clock_.cancelWake();
    next_ = RunStatus::Next::None;
    nextTrip_ = -1;
}

void TimetableSource::reanchor(int row) {
    // The trip is set to the time this row was come to, so what is due there is still ahead or
    // comes due in order.
    const qint64 at = plan_.cameTo(std::clamp(row, 1, plan_.rows()));
    if (!running_) {
        frozenTrip_ = at;
        return;
    }
    anchorMono_ = clock_.monotonicMs();
    anchorTrip_ = at;
}

void TimetableSource::wake() {
    // Wakes for a speech poll or a capped sleep are not due, so the executor leaves a playing
    // sound alone.
    const bool due = running_ && !awaitingSpeech_ && nextTrip_ >= 0 && clock_.monotonicMs() >= dueMono(nextTrip_);
    if (exec_) exec_->wake(due);
}

void TimetableSource::beginTurn() {
    // Comes before any act, so that a jump of the clock is settled before looking at what is due.
    checkClock();
    awaitingSpeech_ = false;
}

bool TimetableSource::act() {
    const int r = exec_->row();
    const qint64 t = tripNow();
    // Announcements made while standing go before the departure. True asks the executor to call
    // again, as more may be due at the same moment.
    const Standing standing = speakStanding(r);
    if (standing == Standing::Spoken) return true;
    if (standing == Standing::Waiting) {
        awaitingSpeech_ = true;
        return false;
    }
    if (r < plan_.rows() && plan_.timeOf(r) <= t) return exec_->advanceTo(r + 1);
    if (r >= plan_.rows() && plan_.end() <= t) exec_->end();
    return false;
}

TimetableSource::Standing TimetableSource::speakStanding(int row) {
    const int p = exec_->tapePos();
    const TapePlan& tape = exec_->tape();
    if (!tape.inStep(row, p) || !exec_->tapeUsable()) return Standing::None;
    const std::vector<int> standing = tape.standingRows(row);
    // Only the very next tape row can be spoken, and only if it belongs to the stop the board is
    // at.
    if (std::find(standing.begin(), standing.end(), p + 1) == standing.end()) return Standing::None;
    if (standingTime(plan_, tape, row, p + 1) > tripNow()) return Standing::None;
    // At the terminal they are all due at the arrival; said at once, each would cut the one before.
    const bool afterStanding = std::find(standing.begin(), standing.end(), p) != standing.end();
    // Waits only at the last row and after another standing announcement. The time limit keeps a
    // sound that never ends from holding up the end of the run.
    if (row >= plan_.rows() && afterStanding && exec_->announcing() &&
        clock_.monotonicMs() - spokenMono_ < kMaxSpeechWaitMs)
        return Standing::Waiting;
    if (!exec_->announce(p + 1)) return Standing::None;
    spokenMono_ = clock_.monotonicMs();
    return Standing::Spoken;
}

void TimetableSource::checkClock() {
    const qint64 mono = clock_.monotonicMs();
    const qint64 boot = clock_.bootMs();
    const qint64 wall = clock_.wallNow().toMSecsSinceEpoch();
    const qint64 awake = mono - lastMono_;
    // A suspend stops the monotonic clock and not the boot clock; a clock set moves the wall
    // clock alone.
    const qint64 slept = (boot - lastBootMs_) - awake;
    const qint64 wallMoved = (wall - lastWallMs_) - awake;
    // Stored before the returns below, so small drifts between looks do not add up to a jump.
    lastMono_ = mono;
    lastBootMs_ = boot;
    lastWallMs_ = wall;
    QString note;
    if (realTime()) {
        if (std::llabs(wallMoved) < kClockJumpMs) return;
        anchorTrip_ += wallMoved;  // the timetable went with the wall clock; the run keeps how late it was
        note = QStringLiteral("時計が %1 秒動いたため、便のいまの位置に移りました。").arg(wallMoved / 1000);
    } else {
        if (slept < kSleepMs) return;             // a wall clock set does not move a run by speed
        anchorTrip_ += slept * effectiveSpeed();  // asleep: the trip went on meanwhile
        note = QStringLiteral("パソコンが眠っていた間に時計が %1 秒進んだため、便のいまの位置に移りました。")
                   .arg(slept / 1000);
    }
    const int target = plan_.rowAt(tripNow());
    if (target != exec_->boardRow()) {
        // Placing the board takes time, so the trip time is kept from before and anchored again
        // afterwards.
        const qint64 keep = tripNow();
        exec_->placeAt(target);
        anchorMono_ = clock_.monotonicMs();
        anchorTrip_ = keep;
    }
    exec_->setNote(note);
}

void TimetableSource::schedule() {
    next_ = RunStatus::Next::None;
    nextTrip_ = -1;
    if (!running_ || !exec_) {
        clock_.cancelWake();
        return;
    }
    const qint64 now = clock_.monotonicMs();
    if (awaitingSpeech_) {
        next_ = RunStatus::Next::Announcement;
        nextTrip_ = plan_.end();
        // With a sound still playing there is no known time to wait for, so it looks again after a
        // short while.
        clock_.wakeAt(now + kSpeechPollMs);
        return;
    }
    const int r = std::clamp(exec_->row(), 1, plan_.rows());
    qint64 at = r < plan_.rows() ? plan_.timeOf(r) : plan_.end();
    RunStatus::Next kind = r < plan_.rows() ? RunStatus::Next::Departure : RunStatus::Next::Arrival;
    const int p = exec_->tapePos();
    const TapePlan& tape = exec_->tape();
    if (tape.inStep(r, p)) {
        const std::vector<int> standing = tape.standingRows(r);
        if (std::find(standing.begin(), standing.end(), p + 1) != standing.end()) {
            const qint64 s = standingTime(plan_, tape, r, p + 1);
            // The earlier of the two events is taken; at equal times the kind stays a departure or
            // arrival.
            if (s < at) {
                at = s;
                kind = RunStatus::Next::Announcement;
            }
        }
    }
    next_ = kind;
    nextTrip_ = at;
    // The sleep is capped so that checkClock() gets its turn even when the next event is far off.
    clock_.wakeAt(std::min(dueMono(at), now + kMaxSleepMs));
}

void TimetableSource::describe(RunStatus& s, bool live, bool running) const {
    s.tripId = trip_.tripId;
    s.speed = speed_;
    s.rows = plan_.rows();
    if (live && hasTrip()) {
        const qint64 t = tripNow();
        s.waiting = realTime() && t < plan_.timeOf(1);
        if (realTime() && serviceDate_.isValid()) {
            s.lateKnown = true;
            // Positive when late: with the wall clock at 10:05 and the trip at 10:03 it is 120000.
            s.lateMs = wallTrip() - t;
        }
    }
    // A negative nextTrip_ means nothing is scheduled. nextAtMs is a monotonic reading, not a time
    // of day.
    if (running && nextTrip_ >= 0) {
        s.next = next_;
        s.nextTripMs = nextTrip_;
        s.nextAtMs = dueMono(nextTrip_);
    }
}

}  // namespace fb::run
