/*
 * Carries out a run on the board by pressing through the RunDoor whatever the attached
 * ProgressSource finds due. Starts and wakes wait in whenFree until the door is free and then
 * reach process(), which calls the source's act() until nothing more is due; the source acts by
 * calling back into announce, advanceTo, placeAt or end. row_ is the row the run believes it is
 * on, and a board row that differs means something else moved the board. phase_ decides which
 * calls have an effect, and changes are reported through tell().
 */
#include "run/RunExecutor.h"

#include <QPointer>

#include <algorithm>
#include <memory>

namespace fb::run {

namespace {

const QString kPanelRefused = QStringLiteral("集中操作盤が押せなかったため、運行を一時停止しました。F5 で続けます。");
const QString kCannotPlace = QStringLiteral("盤を便の位置に動かせなかったため、運行を始められません。");
const QString kEnded = QStringLiteral("終点に着きました。運行を終えます。");

}  // namespace

RunExecutor::RunExecutor(RunDoor& door, QObject* parent) : QObject(parent), door_(door) {
    qRegisterMetaType<fb::run::RunStatus>();
}

RunExecutor::~RunExecutor() = default;

// The old source is stopped while still attached, and only then let go. Setting the same source
// again leaves a run undisturbed.
void RunExecutor::setSource(ProgressSource* source) {
    if (source == source_) return;
    stop();
    if (source_) source_->attach(nullptr);
    source_ = source;
    if (source_) source_->attach(this);
    tell();
}

TapePlan RunExecutor::readTape() const {
    std::vector<bool> steps(static_cast<size_t>(std::max(0, door_.tapeCount())));
    // Tape rows count from 1 and the vector from 0, so steps[0] describes tape row 1.
    for (size_t i = 0; i < steps.size(); ++i) steps[i] = door_.tapeSteps(static_cast<int>(i) + 1);
    return TapePlan(steps);
}

void RunExecutor::start() {
    QPointer<RunExecutor> self(this);
    // The lambda may run later, when the executor or its source is gone or the phase has changed,
    // so everything is checked inside it and not before.
    door_.whenFree([self] {
        if (!self || !self->source_) return;
        RunExecutor& e = *self;
        if (e.phase_ == RunStatus::Phase::Running || e.phase_ == RunStatus::Phase::Held) return;
        QString why = e.source_->cannotRun(e.door_.boardRows());
        if (!why.isEmpty()) return e.setNote(why);
        e.setNote({});
        // A paused run goes on from where it was frozen; only a fresh start asks the source for a
        // row.
        if (e.phase_ == RunStatus::Phase::Paused) return e.resumeFrozen();
        const int row = e.source_->startRow(&why);
        if (row <= 0) return e.setNote(why);
        if (!e.bringBoardTo(row)) return e.setNote(kCannotPlace);
        // The board is placed before begin(), so a source that reads its clock there does so after
        // the time the placing took.
        e.source_->begin();
        e.row_ = e.door_.boardRow();
        e.tape_ = e.readTape();
        e.phase_ = RunStatus::Phase::Running;
        // Holds are remembered in any phase, so one set before the start takes effect here.
        // begin() comes first, to give the source a position to freeze.
        if (e.holds_) {
            e.source_->pause();
            e.phase_ = RunStatus::Phase::Held;
        }
        e.process();
    });
}

void RunExecutor::pause() {
    // A held run's source is already paused, so only the phase changes. From then on release() no
    // longer resumes the run, and it takes start() to go on.
    if (phase_ == RunStatus::Phase::Running) source_->pause();
    if (phase_ != RunStatus::Phase::Running && phase_ != RunStatus::Phase::Held) return;
    phase_ = RunStatus::Phase::Paused;
    tell();
}

void RunExecutor::stop() {
    if (phase_ == RunStatus::Phase::Idle) return;
    phase_ = RunStatus::Phase::Idle;
    if (source_) source_->stop();
    tell();
}

bool RunExecutor::jumpTo(int row) {
    if (!source_) return false;
    const QString why = source_->cannotRun(door_.boardRows());
    if (!why.isEmpty()) {
        setNote(why);
        return false;
    }
    row = std::clamp(row, 1, door_.boardRows());
    // Put off during a wait, it is taken as done; a failure then shows as a note.
    auto ok = std::make_shared<bool>(true);
    QPointer<RunExecutor> self(this);
    door_.whenFree([self, row, ok] {
        if (!self || !self->source_) return;
        RunExecutor& e = *self;
        *ok = e.placeAt(row);
        if (!*ok) e.setNote(kCannotPlace);
        if (e.phase_ == RunStatus::Phase::Running) {
            // Anchors on the row the board really reached, which after a failed placing may not be
            // the one asked for.
            e.reanchorOnBoard();
            e.source_->schedule();
        } else if (e.phase_ == RunStatus::Phase::Paused || e.phase_ == RunStatus::Phase::Held) {
            e.reanchorOnBoard();  // frozen: the source goes on from there when the run does
        }
        e.tell();
    });
    return *ok;
}

void RunExecutor::operatorMoved() {
    if (phase_ != RunStatus::Phase::Running) return;  // frozen: the board is looked at again on resuming
    reanchorOnBoard();
    source_->schedule();
    tell();
}

void RunExecutor::hold(Hold why) {
    // Each reason is a bit of its own, so several can hold the run at once and the same one twice
    // counts once.
    holds_ |= static_cast<int>(why);
    if (phase_ != RunStatus::Phase::Running) return;
    source_->pause();
    phase_ = RunStatus::Phase::Held;
    tell();
}

void RunExecutor::release(Hold why) {
    holds_ &= ~static_cast<int>(why);
    // The run goes on only when the last reason is gone, and only if it was held; one paused
    // meanwhile stays paused.
    if (holds_ == 0 && phase_ == RunStatus::Phase::Held) resumeFrozen();
}

void RunExecutor::resumeFrozen() {
    phase_ = RunStatus::Phase::Running;
    tape_ = readTape();
    source_->resume();
    // The board may have been moved while the run was frozen. Its present row then wins over the
    // one remembered.
    if (door_.boardRow() != row_) reanchorOnBoard();
    QPointer<RunExecutor> self(this);
    door_.whenFree([self] {
        if (self) self->process();
    });
}

void RunExecutor::reanchorOnBoard() {
    row_ = door_.boardRow();
    source_->reanchor(row_);
}

void RunExecutor::wake(bool eventDue) {
    // An event that has come does not wait for a sound still playing; a look that finds nothing
    // due leaves it be.
    if (eventDue && phase_ == RunStatus::Phase::Running) door_.cutSounds();
    QPointer<RunExecutor> self(this);
    door_.whenFree([self] {
        if (self) self->process();
    });
}

void RunExecutor::process() {
    // busy_ keeps a press that leads back here from starting a second loop inside the first.
    if (phase_ != RunStatus::Phase::Running || busy_ || !source_) return;
    busy_ = true;
    source_->beginTurn();
    // Each act does one thing that is due; the bound only keeps a confused door or source from
    // looping.
    for (int guard = 4 * (door_.boardRows() + tape_.count()) + 8; guard > 0 && phase_ == RunStatus::Phase::Running;
         --guard) {
        if (door_.boardRow() != row_) {  // moved by something the run did not see as a press
            reanchorOnBoard();
            break;
        }
        // False ends the turn. An act that ends or pauses the run also ends the loop, through the
        // phase in its condition.
        if (!source_->act()) break;
    }
    busy_ = false;
    source_->schedule();
    tell();
}

bool RunExecutor::announce(int tapeRow) {
    const int p = door_.tapePos();
    // One press moves the tape on by one row, so only the row right after the present one can be
    // announced.
    if (p + 1 != tapeRow || !door_.usable(RunPress::TapeNext)) return false;
    door_.cutSounds();
    return door_.press(RunPress::TapeNext) && door_.tapePos() == tapeRow;
}

// Moves the board from row - 1 to row, by the tape if it is in step, so that its announcements are
// heard, and otherwise by a plain step. If the tape row that steps to row 4 is 9 and the tape
// stands at 6, it takes three presses. When the tape leaves the board where it was, the plain step
// is still tried; if that fails too, the run is paused.
bool RunExecutor::advanceTo(int row) {
    const int from = row - 1;
    if (door_.boardRow() != from || row > door_.boardRows()) return false;
    const int target = tape_.stepRowTo(row);
    if (target && tape_.inStep(from, door_.tapePos()) && door_.usable(RunPress::TapeNext)) {
        door_.cutSounds();
        // Standing rows not yet spoken are passed over on the way, each cut by the next.
        for (int guard = tape_.count(); door_.tapePos() < target && guard > 0; --guard)
            if (!door_.press(RunPress::TapeNext)) break;
        if (door_.boardRow() == row) {
            row_ = row;
            return true;
        }
        if (door_.boardRow() != from) {
            // The tape took the board somewhere else. The run accepts that row, since a further
            // step would start from the wrong place.
            reanchorOnBoard();
            return false;
        }
    }
    door_.cutSounds();
    if (!door_.press(RunPress::StepForward) || door_.boardRow() != row) {
        refuse(kPanelRefused);
        return false;
    }
    // row_ must follow the run's own step, or process() would take it for a move from outside.
    row_ = row;
    return true;
}

bool RunExecutor::placeAt(int row) {
    const bool ok = bringBoardTo(row);
    // Read back from the door even on failure, so that row_ agrees with the board in either case.
    row_ = door_.boardRow();
    tape_ = readTape();
    return ok;
}

void RunExecutor::end() {
    // The phase is set before setNote(), which sends out the status.
    phase_ = RunStatus::Phase::Ended;
    source_->stop();
    setNote(kEnded);
}

bool RunExecutor::bringBoardTo(int row) {
    row = std::clamp(row, 1, std::max(1, door_.boardRows()));
    tape_ = readTape();
    // No tape row need lead to row 1, as a reset gets there.
    const bool tapeReaches = door_.usable(RunPress::TapeNext) && (row == 1 || tape_.stepRowTo(row) != 0);
    if (tapeReaches) {
        if (door_.boardRow() == row && tape_.inStep(row, door_.tapePos())) return true;
        // Going from row 5 to 8 with the tape in step just plays on; going from 5 to 3 resets and
        // plays from the first row.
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
    // Without the tape, or when it fell short, the board is stepped either way. The bound stops
    // the loop if presses succeed but the board never arrives.
    for (int guard = 2 * door_.boardRows() + 2; door_.boardRow() != row && guard > 0; --guard) {
        const RunPress p = door_.boardRow() < row ? RunPress::StepForward : RunPress::StepBack;
        if (!door_.press(p)) return false;
    }
    return door_.boardRow() == row;
}

// Leaves the run paused and not ended, so start() can take it up again from the frozen position.
void RunExecutor::refuse(const QString& why) {
    if (phase_ == RunStatus::Phase::Running) source_->pause();
    phase_ = RunStatus::Phase::Paused;
    setNote(why);
}

void RunExecutor::setNote(const QString& note) {
    note_ = note;
    emit noteChanged(note);
    tell();
}

void RunExecutor::tell() { emit stateChanged(status()); }

RunStatus RunExecutor::status() const {
    RunStatus s;
    s.phase = phase_;
    // With no run the board's own row is shown, since row_ may be left from an earlier run.
    s.row = phase_ == RunStatus::Phase::Idle ? door_.boardRow() : row_;
    s.note = note_;
    const bool live =
        phase_ == RunStatus::Phase::Running || phase_ == RunStatus::Phase::Paused || phase_ == RunStatus::Phase::Held;
    if (source_) source_->describe(s, live, phase_ == RunStatus::Phase::Running);
    // The board's row as it is now: inside one of the run's presses the tape and the board have
    // both moved before the run has seen it.
    if (live) s.announcing = door_.usable(RunPress::TapeNext) && tape_.inStep(door_.boardRow(), door_.tapePos());
    return s;
}

}  // namespace fb::run
