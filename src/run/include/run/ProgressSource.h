#pragma once
// What moves a run: the timetable clock today, a position tomorrow. A source decides when the bus
// has left a stop, when an announcement is due and when the run is over, and says so to its
// executor (RunExecutor.h) as intentions; it never presses the panel, cuts a sound or shows a note
// of its own making anywhere but through the executor. A new way of moving a run is a new source:
// the executor does not change.
//
// - The executor owns the run's phase. It tells the source when a run begins (startRow, then
//   begin), when it is frozen (pause: a pause, a hold, a refused press), goes on (resume), stops
//   (stop: stopped, ended, a new trip), and where the board is when something else put it there
//   (reanchor: the operator's press, a stop chosen in the list, a move it did not see).
// - Turns: when something may be due the source asks for one (RunExecutor::wake); once none of
//   the program's waits runs, the executor calls beginTurn, then act until it returns false, one
//   intention each (advanceTo, announce, placeAt, end), looking between two acts whether the
//   board is still where the run left it; then schedule, where the source sets its next wake-up.
// - describe fills the source's part of the state the page and the remote show.

#include <QString>

namespace fb::run {

class RunExecutor;
struct RunStatus;

class ProgressSource {
public:
    virtual ~ProgressSource() = default;

    // Why a run cannot go on the board as it is (boardRows rows); empty when it can.
    virtual QString cannotRun(int boardRows) const = 0;
    // Where the board goes as a new run begins; 0, with *why set, when it cannot begin now.
    virtual int startRow(QString* why) = 0;
    // The board is on the start row: the source goes from there.
    virtual void begin() = 0;
    // Frozen where it is, or stopped; either way it wakes no more.
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    // The board is on `row` by someone else's doing: the bus is taken as being there (running or
    // frozen).
    virtual void reanchor(int row) = 0;

    virtual void beginTurn() = 0;
    // Does one thing that is due through one intention; false when nothing more is due now, or
    // the intention was refused.
    virtual bool act() = 0;
    // The next wake-up, from where the run now is; none unless running.
    virtual void schedule() = 0;

    // live: running, paused or held; running: running.
    virtual void describe(RunStatus& status, bool live, bool running) const = 0;

    void attach(RunExecutor* executor) { exec_ = executor; }

protected:
    RunExecutor* exec_ = nullptr;
};

}  // namespace fb::run
