#pragma once
// The one executor of a run, whatever moves it (ProgressSource.h): it turns a source's intentions
// into presses through the door (RunDoor), keeps the run's phase, the operator's takeover and the
// holds, and tells the page and the remote the run's state. It knows no clock.
//
// - Intentions: advanceTo(r), the bus left the stop before row r: the board steps to r with the
//   announcement the tape holds for it (the 「送り」 whose row steps the fares), or with a plain
//   「データ送り」 when there are no announcements or the tape's position is not where the board
//   is. announce(p): a row of the tape that does not step is said where it stands. placeAt(r): the
//   board to row r at once (a start, a jump after a sleep), through the tape when it can, without
//   replaying what was missed. end(): the run is over. Every press is the door's, so sounds,
//   fares, locks and the tape behave as for a person; whatever still sounds is cut first, as ■
//   cuts speech, so an intention never waits for a sound.
// - A press the door refuses pauses the run with a note; F5 (start) goes on.
// - The operator: after any step or tape press not the run's own (operatorMoved), or when the
//   board is found on another row than the run left it, the source is re-anchored on the row the
//   board shows.
// - Holds: while the options or the version dialog is open or the display is cleared the run is
//   held (the source frozen), and goes on once every hold is released; a pause meanwhile stays.

#include "run/ProgressSource.h"
#include "run/RunDoor.h"
#include "run/RunPlan.h"

#include <QMetaType>
#include <QObject>
#include <QString>

namespace fb::run {

struct RunStatus {
    enum class Phase { Idle, Running, Paused, Held, Ended };
    Phase phase = Phase::Idle;
    QString tripId;
    int speed = 1;  // kRealTime for 実時刻
    int row = 0;    // the board's row as the run last saw it
    int rows = 0;
    bool waiting = false;     // 実時刻, before the first departure
    bool announcing = false;  // the tape's position goes with the board's row
    enum class Next { None, Departure, Announcement, Arrival };
    Next next = Next::None;
    qint64 nextAtMs = -1;    // monotonic time of the next event, -1 without one
    qint64 nextTripMs = -1;  // its time in the trip's service day
    bool lateKnown = false;  // 実時刻: how late (positive) or early the run is against the timetable
    qint64 lateMs = 0;
    QString note;  // the latest thing the operator should know
};

class RunExecutor : public QObject {
    Q_OBJECT
public:
    explicit RunExecutor(RunDoor& door, QObject* parent = nullptr);
    ~RunExecutor() override;

    // What moves the run; a run under way stops first. Not owned.
    void setSource(ProgressSource* source);
    ProgressSource* source() const { return source_; }

    RunStatus status() const;
    RunStatus::Phase phase() const { return phase_; }
    bool active() const { return phase_ == RunStatus::Phase::Running || phase_ == RunStatus::Phase::Held; }

    // The operator moved the board or the tape (a press not the run's own): the run goes on from
    // the row the board now shows.
    void operatorMoved();
    enum class Hold { Options = 1, DisplayClear = 2 };
    void hold(Hold why);
    void release(Hold why);

    // For the source: what it may look at, and its intentions (see above). advanceTo takes only
    // the row after the board's; announce only the tape's next row.
    int row() const { return row_; }  // the row the run last saw the board on
    int boardRow() const { return door_.boardRow(); }
    int tapePos() const { return door_.tapePos(); }
    const TapePlan& tape() const { return tape_; }
    bool tapeUsable() const { return door_.usable(RunPress::TapeNext); }
    bool announcing() const { return door_.announcing(); }
    bool advanceTo(int row);
    bool announce(int tapeRow);
    bool placeAt(int row);
    void end();
    // Something has come that the source's turn will act on (eventDue: an event, whose time cuts
    // what still sounds): a turn once the program's waits let it.
    void wake(bool eventDue);
    void setNote(const QString& note);
    // The source's part of the state changed.
    void tell();

public slots:
    // Starts a run, or resumes a paused one.
    void start();
    void pause();
    void stop();
    // The board to row `row` (through the door) and, in a run, the run on from there.
    bool jumpTo(int row);

signals:
    void stateChanged(const fb::run::RunStatus& status);
    // A press the run needed was refused, or something else the console should show.
    void noteChanged(const QString& note);

protected:
    void clearNote() { note_.clear(); }

private:
    void process();
    void resumeFrozen();
    void reanchorOnBoard();
    void refuse(const QString& why);
    TapePlan readTape() const;
    bool bringBoardTo(int row);

    RunDoor& door_;
    ProgressSource* source_ = nullptr;
    TapePlan tape_;
    RunStatus::Phase phase_ = RunStatus::Phase::Idle;
    int holds_ = 0;
    int row_ = 0;
    bool busy_ = false;  // inside a turn: the door's presses may run the event loop
    QString note_;
};

}  // namespace fb::run

Q_DECLARE_METATYPE(fb::run::RunStatus)
