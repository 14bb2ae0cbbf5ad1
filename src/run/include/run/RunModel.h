#pragma once
// A timetable run: the board steps and announces by itself at the times of one trip, at a chosen
// speed or by the wall clock, only through the door (RunDoor), and the operator can always take
// over. The run's executor (RunExecutor.h: the presses, the phase, the takeover, the holds, the
// state shown) moved by the timetable clock (TimetableSource.h: when each stop is left and each
// announcement due). The console shows it, a remote control can drive it through the slots
// start(), pause() and stop() and follow it through stateChanged().
//
// - Events: at each departure the board steps to the next row with the announcement the tape holds
//   for it; an event never waits for a sound: whatever still sounds when it comes is cut first, as
//   ■ cuts speech, and the run's presses do not wait for synchronous sounds (RunDoor.h), so the
//   board steps at its time and the announcement of each stop is at least begun.
// - The operator: after any step or tape press not the run's own, the run takes the row the board
//   shows as where the bus is, and the next departure comes after that row's leg of the trip.
// - Time: as TimetableSource.h tells.

#include "run/RunClock.h"
#include "run/RunDoor.h"
#include "run/RunExecutor.h"
#include "run/RunPlan.h"
#include "run/TimetableSource.h"
#include "timetable/TripTimes.h"

#include <QObject>

namespace fb::run {

class RunModel : public RunExecutor {
    Q_OBJECT
public:
    RunModel(RunClock& clock, RunDoor& door, QObject* parent = nullptr);
    ~RunModel() override;

    // The trip to run; a running run stops first. The service date is found when a 実時刻 run
    // starts (today, or yesterday for a trip still running after midnight).
    void setTrip(const timetable::Trip& trip);
    void clearTrip();
    bool hasTrip() const { return timetable_.hasTrip(); }
    const timetable::Trip& trip() const { return timetable_.trip(); }
    // 1, 2, 5, 10, 30, 60 or kRealTime; others are ignored. A running run goes on from where it is.
    void setSpeed(int speed);
    int speed() const { return timetable_.speed(); }
    // A trip for a route without times is run at speed 1 in 実時刻.
    void setFixedInterval(bool fixed) { timetable_.setFixedInterval(fixed); }

    TimetableSource& timetable() { return timetable_; }

private:
    TimetableSource timetable_;
};

}  // namespace fb::run
