#pragma once
// A run moved by the timetable clock: the times of one trip, at a chosen speed or by the wall
// clock, as a progress source (ProgressSource.h) on an injected clock (RunClock).
//
// - Events: at each departure the bus leaves its stop (advanceTo the next row). Rows of the tape
//   that do not step are announced where they stand (RunPlan.h). The run ends on the arrival at
//   the terminal, once its rows are spoken: as nothing comes after them, each there waits for the
//   one before it to be said (kMaxSpeechWaitMs at the most).
// - Re-anchored on a row, the next departure comes after that row's leg of the trip.
// - Time: speed N runs N trip seconds a second, from the first departure, so the first step comes
//   as soon as the run starts (a route without times the same, at its interval); 実時刻 (speed 0)
//   follows the wall clock, waiting for the first departure or joining the trip at the row it has
//   reached. A machine that slept (the boot clock ahead of the monotonic one) moves a run at a
//   speed on by N times the sleep; in 実時刻 a wall clock that moves away from the monotonic one
//   (a sleep or a clock set) is followed. Either way the board goes to where the trip is now
//   (placeAt), without replaying what was missed; a wall clock set does not move a run at a speed.

#include "run/ProgressSource.h"
#include "run/RunClock.h"
#include "run/RunExecutor.h"
#include "run/RunPlan.h"
#include "timetable/TripTimes.h"

#include <QDate>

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

class TimetableSource final : public ProgressSource {
public:
    explicit TimetableSource(RunClock& clock);
    ~TimetableSource() override;

    // The trip to run (the executor stops a run under way first).
    void setTrip(const timetable::Trip& trip);
    bool hasTrip() const { return !plan_.empty(); }
    const timetable::Trip& trip() const { return trip_; }
    // 1, 2, 5, 10, 30, 60 or kRealTime; false (and nothing changed) for others or the same. A
    // running run goes on from where it is.
    bool setSpeed(int speed);
    int speed() const { return speed_; }
    // A trip for a route without times is run at speed 1 in 実時刻.
    void setFixedInterval(bool fixed) { fixed_ = fixed; }

    QString cannotRun(int boardRows) const override;
    int startRow(QString* why) override;
    void begin() override;
    void pause() override;
    void resume() override;
    void stop() override;
    void reanchor(int row) override;
    void beginTurn() override;
    bool act() override;
    void schedule() override;
    void describe(RunStatus& status, bool live, bool running) const override;

private:
    enum class Standing { None, Spoken, Waiting };
    Standing speakStanding(int row);
    void wake();
    void checkClock();
    void lookFromNow();  // the clocks as they are now are the last look
    qint64 tripNow() const;
    qint64 wallTrip() const;  // 実時刻: the timetable's time now, in the service day
    qint64 dueMono(qint64 tripMs) const;
    int effectiveSpeed() const { return speed_ == kRealTime ? 1 : speed_; }
    bool realTime() const { return speed_ == kRealTime && !fixed_; }

    RunClock& clock_;
    timetable::Trip trip_;
    TripPlan plan_;
    int speed_ = 1;
    bool fixed_ = false;
    bool running_ = false;   // begun or resumed, and not since paused or stopped
    qint64 anchorMono_ = 0;  // the monotonic time at which the trip stood at anchorTrip_
    qint64 anchorTrip_ = 0;
    qint64 frozenTrip_ = 0;  // paused or held: the trip's time then
    QDate serviceDate_;
    qint64 lastMono_ = 0, lastBootMs_ = 0, lastWallMs_ = 0;
    RunStatus::Next next_ = RunStatus::Next::None;
    qint64 nextTrip_ = -1;
    bool awaitingSpeech_ = false;  // at the terminal, a row waits for the one before it
    qint64 spokenMono_ = 0;        // when the run last spoke a standing row
};

}  // namespace fb::run
