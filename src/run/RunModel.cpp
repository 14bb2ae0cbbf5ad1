#include "run/RunModel.h"

#include <QPointer>
#include <QTime>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace fb::run {

namespace {

const QString kNoTrip = QStringLiteral("便を選んでください。");
const QString kRowsDiffer = QStringLiteral("この便は盤の系統と停留所の数が合わないため運行できません(系統を設定し直してください)。");
const QString kPanelRefused = QStringLiteral("集中操作盤が押せなかったため、運行を一時停止しました。F5 で続けます。");
const QString kCannotPlace = QStringLiteral("盤を便の位置に動かせなかったため、運行を始められません。");
const QString kTripOver = QStringLiteral("この便は今日はもう終点に着いています。");
const QString kEnded = QStringLiteral("終点に着きました。運行を終えます。");

}  // namespace

bool isSpeed(int speed) { return std::find(std::begin(kSpeeds), std::end(kSpeeds), speed) != std::end(kSpeeds); }

RunModel::RunModel(RunClock& clock, RunDoor& door, QObject* parent) : QObject(parent), clock_(clock), door_(door) {
    qRegisterMetaType<fb::run::RunStatus>();
    clock_.onWake = [this] { wake(); };
}

RunModel::~RunModel() {
    clock_.cancelWake();
    clock_.onWake = nullptr;
}

void RunModel::setTrip(const timetable::Trip& trip) {
    if (phase_ != RunStatus::Phase::Idle) stop();
    trip_ = trip;
    plan_ = TripPlan(trip);
    note_.clear();  // it was about the trip before
    tell();
}

void RunModel::clearTrip() { setTrip({}); }

void RunModel::setSpeed(int speed) {
    if (speed != kRealTime && !isSpeed(speed)) return;
    if (speed == speed_) return;
    if (phase_ == RunStatus::Phase::Running) {
        const qint64 t = tripNow();
        speed_ = speed;
        anchorMono_ = clock_.monotonicMs();
        anchorTrip_ = t;
        if (realTime() && !serviceDate_.isValid()) serviceDate_ = clock_.wallNow().date();
        schedule();
    } else {
        speed_ = speed;
    }
    tell();
}

qint64 RunModel::tripNow() const {
    if (phase_ == RunStatus::Phase::Paused || phase_ == RunStatus::Phase::Held) return frozenTrip_;
    return anchorTrip_ + (clock_.monotonicMs() - anchorMono_) * effectiveSpeed();
}

qint64 RunModel::wallTrip() const { return QDateTime(serviceDate_, QTime(0, 0)).msecsTo(clock_.wallNow()); }

qint64 RunModel::dueMono(qint64 tripMs) const {
    const qint64 ahead = tripMs - anchorTrip_;
    const qint64 n = effectiveSpeed();
    // Rounded up, so that the event never comes before its time.
    return anchorMono_ + (ahead >= 0 ? (ahead + n - 1) / n : -((-ahead) / n));
}

TapePlan RunModel::readTape() const {
    std::vector<bool> steps(static_cast<size_t>(std::max(0, door_.tapeCount())));
    for (size_t i = 0; i < steps.size(); ++i) steps[i] = door_.tapeSteps(static_cast<int>(i) + 1);
    return TapePlan(steps);
}

void RunModel::start() {
    QPointer<RunModel> self(this);
    door_.whenFree([self] {
        if (!self) return;
        RunModel& m = *self;
        if (m.phase_ == RunStatus::Phase::Running || m.phase_ == RunStatus::Phase::Held) return;
        if (!m.hasTrip()) return m.setNote(kNoTrip);
        if (m.door_.boardRows() != m.plan_.rows()) return m.setNote(kRowsDiffer);
        if (m.phase_ == RunStatus::Phase::Paused) {
            m.setNote({});
            m.resumeFrozen();
            return;
        }
        m.setNote({});
        if (m.realTime()) {
            const QDateTime now = m.clock_.wallNow();
            const QDate today = now.date();
            QDate chosen;
            qint64 t = 0;
            for (const QDate d : {today.addDays(-1), today}) {
                const qint64 at = QDateTime(d, QTime(0, 0)).msecsTo(now);
                if (at > m.plan_.end()) continue;
                if (d != today && at < m.plan_.timeOf(1)) continue;  // yesterday's, not yet under way: none
                chosen = d;
                t = at;
                break;
            }
            if (!chosen.isValid()) return m.setNote(kTripOver);
            m.serviceDate_ = chosen;
            if (!m.bringBoardTo(m.plan_.rowAt(t))) return m.setNote(kCannotPlace);
            m.anchorMono_ = m.clock_.monotonicMs();
            m.anchorTrip_ = m.wallTrip();  // placing the board may have taken the lamp test's time
        } else {
            // At a speed the run begins at the first departure: the greeting rows are pressed
            // first and cut short by the step that follows at once.
            m.serviceDate_ = {};
            if (!m.bringBoardTo(1)) return m.setNote(kCannotPlace);
            m.anchorMono_ = m.clock_.monotonicMs();
            m.anchorTrip_ = m.plan_.start();
        }
        m.row_ = m.door_.boardRow();
        m.tape_ = m.readTape();
        m.lastMono_ = m.clock_.monotonicMs();
        m.lastBootMs_ = m.clock_.bootMs();
        m.lastWallMs_ = m.clock_.wallNow().toMSecsSinceEpoch();
        m.phase_ = RunStatus::Phase::Running;
        if (m.holds_) {
            m.freeze();
            m.phase_ = RunStatus::Phase::Held;
        }
        m.process();
    });
}

void RunModel::pause() {
    if (phase_ == RunStatus::Phase::Running) freeze();
    if (phase_ != RunStatus::Phase::Running && phase_ != RunStatus::Phase::Held) return;
    phase_ = RunStatus::Phase::Paused;
    clock_.cancelWake();
    tell();
}

void RunModel::stop() {
    if (phase_ == RunStatus::Phase::Idle) return;
    phase_ = RunStatus::Phase::Idle;
    clock_.cancelWake();
    next_ = RunStatus::Next::None;
    tell();
}

bool RunModel::jumpTo(int row) {
    if (!hasTrip() || door_.boardRows() != plan_.rows()) {
        setNote(hasTrip() ? kRowsDiffer : kNoTrip);
        return false;
    }
    row = std::clamp(row, 1, plan_.rows());
    // Put off during a wait, it is taken as done; a failure then shows as a note.
    auto ok = std::make_shared<bool>(true);
    QPointer<RunModel> self(this);
    door_.whenFree([self, row, ok] {
        if (!self) return;
        RunModel& m = *self;
        *ok = m.bringBoardTo(row);
        if (!*ok) m.setNote(kCannotPlace);
        if (m.phase_ == RunStatus::Phase::Running) {
            m.anchorOnBoard();
            m.schedule();
        } else if (m.phase_ == RunStatus::Phase::Paused || m.phase_ == RunStatus::Phase::Held) {
            m.row_ = m.door_.boardRow();
            m.frozenTrip_ = m.plan_.cameTo(m.row_);
        }
        m.tell();
    });
    return *ok;
}

void RunModel::operatorMoved() {
    if (phase_ == RunStatus::Phase::Running) {
        anchorOnBoard();
        schedule();
        tell();
    }
    // Paused or held: the run looks at the board again when it goes on.
}

void RunModel::hold(Hold why) {
    holds_ |= static_cast<int>(why);
    if (phase_ != RunStatus::Phase::Running) return;
    freeze();
    phase_ = RunStatus::Phase::Held;
    clock_.cancelWake();
    tell();
}

void RunModel::release(Hold why) {
    holds_ &= ~static_cast<int>(why);
    if (holds_ == 0 && phase_ == RunStatus::Phase::Held) resumeFrozen();
}

void RunModel::freeze() { frozenTrip_ = tripNow(); }

void RunModel::resumeFrozen() {
    const qint64 t = frozenTrip_;
    phase_ = RunStatus::Phase::Running;
    tape_ = readTape();
    if (door_.boardRow() != row_) {
        anchorOnBoard();
    } else {
        anchorMono_ = clock_.monotonicMs();
        anchorTrip_ = t;
    }
    lastMono_ = clock_.monotonicMs();
    lastBootMs_ = clock_.bootMs();
    lastWallMs_ = clock_.wallNow().toMSecsSinceEpoch();
    QPointer<RunModel> self(this);
    door_.whenFree([self] {
        if (self) self->process();
    });
}

void RunModel::anchorOnBoard() {
    row_ = door_.boardRow();
    anchorMono_ = clock_.monotonicMs();
    anchorTrip_ = plan_.cameTo(std::clamp(row_, 1, plan_.rows()));
}

void RunModel::wake() {
    // An event that has come does not wait for a sound still playing; a look at the clocks or
    // at the terminal's speech leaves it be.
    if (phase_ == RunStatus::Phase::Running && !awaitingSpeech_ && nextTrip_ >= 0 &&
        clock_.monotonicMs() >= dueMono(nextTrip_))
        door_.cutSounds();
    QPointer<RunModel> self(this);
    door_.whenFree([self] {
        if (self) self->process();
    });
}

void RunModel::process() {
    if (phase_ != RunStatus::Phase::Running || busy_) return;
    busy_ = true;
    checkClock();
    awaitingSpeech_ = false;
    // Each turn does one thing that is due; the bound only keeps a confused door from looping.
    for (int guard = 4 * (plan_.rows() + tape_.count()) + 8; guard > 0 && phase_ == RunStatus::Phase::Running; --guard) {
        const int r = door_.boardRow();
        if (r != row_) {  // moved by something the run did not see as a press
            anchorOnBoard();
            break;
        }
        const qint64 t = tripNow();
        const Standing standing = speakStanding(r);
        if (standing == Standing::Spoken) continue;
        if (standing == Standing::Waiting) {
            awaitingSpeech_ = true;
            break;
        }
        if (r < plan_.rows() && plan_.timeOf(r) <= t) {
            if (!depart(r)) break;
            continue;
        }
        if (r >= plan_.rows() && plan_.end() <= t) {
            finish();
            break;
        }
        break;
    }
    busy_ = false;
    schedule();
    tell();
}

RunModel::Standing RunModel::speakStanding(int row) {
    const int p = door_.tapePos();
    if (!tape_.inStep(row, p) || !door_.usable(RunPress::TapeNext)) return Standing::None;
    const std::vector<int> standing = tape_.standingRows(row);
    if (std::find(standing.begin(), standing.end(), p + 1) == standing.end()) return Standing::None;
    if (standingTime(plan_, tape_, row, p + 1) > tripNow()) return Standing::None;
    // At the terminal they are all due at the arrival; said at once, each would cut the one before.
    const bool afterStanding = std::find(standing.begin(), standing.end(), p) != standing.end();
    if (row >= plan_.rows() && afterStanding && door_.announcing() &&
        clock_.monotonicMs() - spokenMono_ < kMaxSpeechWaitMs)
        return Standing::Waiting;
    door_.cutSounds();
    if (!door_.press(RunPress::TapeNext) || door_.tapePos() != p + 1) return Standing::None;
    spokenMono_ = clock_.monotonicMs();
    return Standing::Spoken;
}

bool RunModel::depart(int row) {
    const int target = tape_.stepRowTo(row + 1);
    if (target && tape_.inStep(row, door_.tapePos()) && door_.usable(RunPress::TapeNext)) {
        door_.cutSounds();
        // Standing rows not yet spoken are passed over on the way, each cut by the next.
        for (int guard = tape_.count(); door_.tapePos() < target && guard > 0; --guard)
            if (!door_.press(RunPress::TapeNext)) break;
        if (door_.boardRow() == row + 1) {
            row_ = row + 1;
            return true;
        }
        if (door_.boardRow() != row) {
            anchorOnBoard();
            return false;
        }
    }
    door_.cutSounds();
    if (!door_.press(RunPress::StepForward) || door_.boardRow() != row + 1) {
        refuse(kPanelRefused);
        return false;
    }
    row_ = row + 1;
    return true;
}

void RunModel::finish() {
    phase_ = RunStatus::Phase::Ended;
    clock_.cancelWake();
    next_ = RunStatus::Next::None;
    setNote(kEnded);
}

bool RunModel::bringBoardTo(int row) {
    row = std::clamp(row, 1, std::max(1, door_.boardRows()));
    tape_ = readTape();
    const bool tapeReaches = door_.usable(RunPress::TapeNext) && (row == 1 || tape_.stepRowTo(row) != 0);
    if (tapeReaches) {
        if (door_.boardRow() == row && tape_.inStep(row, door_.tapePos())) return true;
        if (!(row > door_.boardRow() && tape_.inStep(door_.boardRow(), door_.tapePos()))) {
            // Backwards, or the tape not where the board is: the route from its first row again.
            if (!door_.resetRoute()) return false;
            tape_ = readTape();
        }
        for (int guard = tape_.count() + 1; door_.boardRow() < row && guard > 0; --guard) {
            if (door_.tapePos() >= tape_.count() || !door_.usable(RunPress::TapeNext)) break;
            if (!door_.press(RunPress::TapeNext)) break;
        }
        if (door_.boardRow() == row) return true;
    }
    for (int guard = 2 * door_.boardRows() + 2; door_.boardRow() != row && guard > 0; --guard) {
        const RunPress p = door_.boardRow() < row ? RunPress::StepForward : RunPress::StepBack;
        if (!door_.press(p)) return false;
    }
    return door_.boardRow() == row;
}

bool RunModel::checkClock() {
    const qint64 mono = clock_.monotonicMs();
    const qint64 boot = clock_.bootMs();
    const qint64 wall = clock_.wallNow().toMSecsSinceEpoch();
    const qint64 awake = mono - lastMono_;
    // A suspend stops the monotonic clock and not the boot clock; a clock set moves the wall
    // clock alone.
    const qint64 slept = (boot - lastBootMs_) - awake;
    const qint64 wallMoved = (wall - lastWallMs_) - awake;
    lastMono_ = mono;
    lastBootMs_ = boot;
    lastWallMs_ = wall;
    QString note;
    if (realTime()) {
        if (std::llabs(wallMoved) < kClockJumpMs) return false;
        anchorTrip_ += wallMoved;  // the timetable went with the wall clock; the run keeps how late it was
        note = QStringLiteral("時計が %1 秒動いたため、便のいまの位置に移りました。").arg(wallMoved / 1000);
    } else {
        if (slept < kSleepMs) return false;  // a wall clock set does not move a run by speed
        anchorTrip_ += slept * effectiveSpeed();  // asleep: the trip went on meanwhile
        note = QStringLiteral("パソコンが眠っていた間に時計が %1 秒進んだため、便のいまの位置に移りました。").arg(slept / 1000);
    }
    const int target = plan_.rowAt(tripNow());
    if (target != door_.boardRow()) {
        const qint64 keep = tripNow();
        bringBoardTo(target);
        anchorMono_ = clock_.monotonicMs();
        anchorTrip_ = keep;
        row_ = door_.boardRow();
        tape_ = readTape();
    }
    setNote(note);
    return true;
}

void RunModel::schedule() {
    next_ = RunStatus::Next::None;
    nextTrip_ = -1;
    if (phase_ != RunStatus::Phase::Running) {
        clock_.cancelWake();
        return;
    }
    const qint64 now = clock_.monotonicMs();
    if (awaitingSpeech_) {
        next_ = RunStatus::Next::Announcement;
        nextTrip_ = plan_.end();
        clock_.wakeAt(now + kSpeechPollMs);
        return;
    }
    const int r = std::clamp(row_, 1, plan_.rows());
    qint64 at = r < plan_.rows() ? plan_.timeOf(r) : plan_.end();
    RunStatus::Next kind = r < plan_.rows() ? RunStatus::Next::Departure : RunStatus::Next::Arrival;
    const int p = door_.tapePos();
    if (tape_.inStep(r, p)) {
        const std::vector<int> standing = tape_.standingRows(r);
        if (std::find(standing.begin(), standing.end(), p + 1) != standing.end()) {
            const qint64 s = standingTime(plan_, tape_, r, p + 1);
            if (s < at) {
                at = s;
                kind = RunStatus::Next::Announcement;
            }
        }
    }
    next_ = kind;
    nextTrip_ = at;
    clock_.wakeAt(std::min(dueMono(at), now + kMaxSleepMs));
}

void RunModel::refuse(const QString& why) {
    if (phase_ == RunStatus::Phase::Running) freeze();
    phase_ = RunStatus::Phase::Paused;
    clock_.cancelWake();
    setNote(why);
}

void RunModel::setNote(const QString& note) {
    note_ = note;
    emit noteChanged(note);
    tell();
}

void RunModel::tell() { emit stateChanged(status()); }

RunStatus RunModel::status() const {
    RunStatus s;
    s.phase = phase_;
    s.tripId = trip_.tripId;
    s.speed = speed_;
    s.row = phase_ == RunStatus::Phase::Idle ? door_.boardRow() : row_;
    s.rows = plan_.rows();
    s.note = note_;
    const bool live = phase_ == RunStatus::Phase::Running || phase_ == RunStatus::Phase::Paused ||
                      phase_ == RunStatus::Phase::Held;
    if (live && hasTrip()) {
        // The board's row as it is now: inside one of the run's presses the tape and the board
        // have both moved before the run has seen it.
        s.announcing = door_.usable(RunPress::TapeNext) && tape_.inStep(door_.boardRow(), door_.tapePos());
        const qint64 t = tripNow();
        s.waiting = realTime() && t < plan_.timeOf(1);
        if (realTime() && serviceDate_.isValid()) {
            s.lateKnown = true;
            s.lateMs = wallTrip() - t;
        }
    }
    if (phase_ == RunStatus::Phase::Running && nextTrip_ >= 0) {
        s.next = next_;
        s.nextTripMs = nextTrip_;
        s.nextAtMs = dueMono(nextTrip_);
    }
    return s;
}

}  // namespace fb::run
