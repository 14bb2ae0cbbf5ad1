#pragma once
// A timetable run: the board steps and announces by itself at the times of one trip, at a chosen
// speed or by the wall clock, only through the door (RunDoor), and the operator can always take
// over. A pure state machine on an injected clock; the console shows it, a remote control can drive
// it through the slots start(), pause() and stop() and follow it through stateChanged().
//
// - Events: at each departure the board steps to the next row with the announcement the tape holds
//   for it (the 「送り」 whose row steps the fares); with no announcements, or with the tape's
//   position not where the board is, the step is a plain 「データ送り」. An event never waits for a
//   sound: whatever still sounds when it comes (a chime, a step sound, speech) is cut first, as ■
//   cuts speech, and the run's presses do not wait for synchronous sounds (RunDoor.h), so the
//   board steps at its time and the announcement of each stop is at least begun. Rows of the tape that do not step are spoken where they stand (RunPlan.h). The
//   run ends on the arrival at the terminal, once its rows are spoken: as nothing comes after them,
//   each there waits for the one before it to be said.
// - The operator: after any step or tape press not the run's own, the run takes the row the board
//   shows as where the bus is, and the next departure comes after that row's leg of the trip.
// - Time: speed N runs N trip seconds a second, from the first departure, so the first step comes
//   as soon as the run starts (a route without times the same, at its interval); 実時刻 (speed 0)
//   follows the wall clock, waiting for the first departure or joining the trip at the row it has
//   reached. A machine that slept (the boot clock ahead of the monotonic one) moves a run at a
//   speed on by N times the sleep; in 実時刻 a wall clock that moves away from the monotonic one
//   (a sleep or a clock set) is followed. Either way the board goes to where the trip is now,
//   without replaying what was missed; a wall clock set does not move a run at a speed.

#include "run/RunClock.h"
#include "run/RunDoor.h"
#include "run/RunPlan.h"
#include "timetable/TripTimes.h"

#include <QDate>
#include <QMetaType>
#include <QObject>
#include <QString>

namespace fb::run {

inline constexpr int kSpeeds[] = {1, 2, 5, 10, 30, 60};
inline constexpr int kRealTime = 0;
// 実時刻: a wall clock this far off the monotonic one since the last look means a sleep or a
// clock set.
inline constexpr qint64 kClockJumpMs = 3000;
// At a speed: a boot clock this far ahead of the monotonic one means the machine slept.
inline constexpr qint64 kSleepMs = 1000;
// The longest wait without a look at the wall clock.
inline constexpr qint64 kMaxSleepMs = 10000;
// At the terminal, how often the run looks whether the announcement before is said, and how long
// it waits for one at the most (a voice that never ends must not hold the run).
inline constexpr qint64 kSpeechPollMs = 100;
inline constexpr qint64 kMaxSpeechWaitMs = 60000;

bool isSpeed(int speed);

struct RunStatus {
    enum class Phase { Idle, Running, Paused, Held, Ended };
    Phase phase = Phase::Idle;
    QString tripId;
    int speed = 1;             // kRealTime for 実時刻
    int row = 0;               // the board's row as the run last saw it
    int rows = 0;
    bool waiting = false;      // 実時刻, before the first departure
    bool announcing = false;   // the tape's position goes with the board's row
    enum class Next { None, Departure, Announcement, Arrival };
    Next next = Next::None;
    qint64 nextAtMs = -1;      // monotonic time of the next event, -1 without one
    qint64 nextTripMs = -1;    // its time in the trip's service day
    bool lateKnown = false;    // 実時刻: how late (positive) or early the run is against the timetable
    qint64 lateMs = 0;
    QString note;              // the latest thing the operator should know
};

class RunModel : public QObject {
    Q_OBJECT
public:
    RunModel(RunClock& clock, RunDoor& door, QObject* parent = nullptr);
    ~RunModel() override;

    // The trip to run; a running run stops first. The service date is found when a 実時刻 run
    // starts (today, or yesterday for a trip still running after midnight).
    void setTrip(const timetable::Trip& trip);
    void clearTrip();
    bool hasTrip() const { return !plan_.empty(); }
    const timetable::Trip& trip() const { return trip_; }
    // 1, 2, 5, 10, 30, 60 or kRealTime; others are ignored. A running run goes on from where it is.
    void setSpeed(int speed);
    int speed() const { return speed_; }
    // A trip for a route without times is run at speed 1 in 実時刻.
    void setFixedInterval(bool fixed) { fixed_ = fixed; }

    RunStatus status() const;
    bool active() const { return phase_ == RunStatus::Phase::Running || phase_ == RunStatus::Phase::Held; }

    // The operator moved the board or the tape (a press not the run's own): the run goes on from
    // the row the board now shows.
    void operatorMoved();
    // Held while the options or the version dialog is open (Options) or the display is cleared;
    // resumed when every hold is released.
    enum class Hold { Options = 1, DisplayClear = 2 };
    void hold(Hold why);
    void release(Hold why);

public slots:
    // Starts the chosen trip, or resumes a paused run.
    void start();
    void pause();
    void stop();
    // The board to row `row` (through the door) and, in a run, the run on from there.
    bool jumpTo(int row);

signals:
    void stateChanged(const fb::run::RunStatus& status);
    // A press the run needed was refused, or something else the console should show.
    void noteChanged(const QString& note);

private:
    void wake();
    void process();
    void schedule();
    void anchorOnBoard();
    void freeze();
    void resumeFrozen();
    bool bringBoardTo(int row);
    bool depart(int row);
    enum class Standing { None, Spoken, Waiting };
    Standing speakStanding(int row);
    void finish();
    bool checkClock();
    void refuse(const QString& why);
    void setNote(const QString& note);
    void tell();
    TapePlan readTape() const;
    qint64 tripNow() const;
    qint64 wallTrip() const;  // 実時刻: the timetable's time now, in the service day
    qint64 dueMono(qint64 tripMs) const;
    int effectiveSpeed() const { return speed_ == kRealTime ? 1 : speed_; }
    bool realTime() const { return speed_ == kRealTime && !fixed_; }

    RunClock& clock_;
    RunDoor& door_;
    timetable::Trip trip_;
    TripPlan plan_;
    TapePlan tape_;
    int speed_ = 1;
    bool fixed_ = false;
    RunStatus::Phase phase_ = RunStatus::Phase::Idle;
    int holds_ = 0;
    qint64 anchorMono_ = 0;  // the monotonic time at which the trip stood at anchorTrip_
    qint64 anchorTrip_ = 0;
    qint64 frozenTrip_ = 0;  // paused or held: the trip's time then
    int row_ = 0;            // the row the run last saw the board on
    QDate serviceDate_;
    qint64 lastMono_ = 0, lastBootMs_ = 0, lastWallMs_ = 0;
    RunStatus::Next next_ = RunStatus::Next::None;
    qint64 nextTrip_ = -1;
    bool busy_ = false;      // inside process(): the door's presses may run the event loop
    bool wakeHeld_ = false;  // a wake came while busy
    bool awaitingSpeech_ = false;  // at the terminal, a row waits for the one before it
    qint64 spokenMono_ = 0;        // when the run last spoke a standing row
    QString note_;
};

}  // namespace fb::run

Q_DECLARE_METATYPE(fb::run::RunStatus)
