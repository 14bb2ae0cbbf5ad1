// The run on a fake clock and a stand-in board: the steps at the trip's departures at every speed,
// the tape's rows where they belong, the operator's presses, holds, a machine that slept, 実時刻.

#include "FakeRun.h"
#include "run/RunModel.h"
#include "run/RunPlan.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace fb::run {
namespace {

using testing::FakeBoard;
using testing::FakeClock;

constexpr int k8 = 8 * 3600;

// A trip from its departures, in seconds after 08:00 (arrivals the same).
timetable::Trip tripAt(const std::vector<int>& offsets, const QString& id = QStringLiteral("t1")) {
    timetable::Trip t;
    t.tripId = id;
    t.serviceId = QStringLiteral("weekday");
    for (int s : offsets) t.calls.push_back({k8 + s, k8 + s});
    return t;
}

// As the feed import writes it: a greeting, then one stepping row for every stop after the first.
std::vector<bool> importedTape(int rows) {
    std::vector<bool> t{false};
    for (int r = 2; r <= rows; ++r) t.push_back(true);
    return t;
}

struct Rig {
    explicit Rig(const timetable::Trip& trip, std::vector<bool> tape,
                 QDateTime wall = QDateTime(QDate(2020, 6, 1), QTime(7, 0)))
        : clock(wall), board(clock, static_cast<int>(trip.calls.size()), std::move(tape)), model(clock, board) {
        model.setTrip(trip);
    }
    FakeClock clock;
    FakeBoard board;
    RunModel model;
};

const std::vector<int> kOffsets{0, 60, 60, 180, 210, 300};  // a leg of no length between rows 2 and 3

TEST(RunModel, AWholeTripStepsAtEveryDepartureWithinItsTimeAtEverySpeed) {
    for (int speed : kSpeeds) {
        SCOPED_TRACE(speed);
        const timetable::Trip trip = tripAt(kOffsets);
        Rig rig(trip, importedTape(6));
        rig.model.setSpeed(speed);
        rig.model.start();
        ASSERT_EQ(rig.model.status().phase, RunStatus::Phase::Running);
        const TripPlan plan(trip);
        // The first departure as the run starts, then each one after its gap, divided by the speed.
        const qint64 start = plan.timeOf(1);
        rig.clock.runFor(3600 * 1000);
        ASSERT_EQ(rig.board.steps.size(), 5u);
        for (int r = 2; r <= 6; ++r) {
            const qint64 due = (plan.timeOf(r - 1) - start) / speed;
            EXPECT_EQ(rig.board.steps[static_cast<size_t>(r - 2)].row, r);
            EXPECT_NEAR(rig.board.steps[static_cast<size_t>(r - 2)].at, due, 20) << "row " << r;
        }
        // The greeting as the run began, just before the first step, then each stop's own row, each
        // stepping the fares once.
        ASSERT_EQ(rig.board.spoken.size(), 6u);
        EXPECT_EQ(rig.board.spoken[0].row, 1);
        EXPECT_EQ(rig.board.spoken[0].at, 0);
        EXPECT_EQ(rig.board.spoken[1].row, 2);
        EXPECT_EQ(rig.board.spoken[1].at, 0);
        for (const testing::Press& p : rig.board.presses) EXPECT_EQ(p.what, RunPress::TapeNext);
        EXPECT_EQ(rig.model.status().phase, RunStatus::Phase::Ended);
        EXPECT_FALSE(rig.clock.due());
    }
}

// At a speed (and on a route without times) the first departure comes as the run starts, the
// greeting rows pressed just before it; 実時刻 waits for the timetable's first departure.
TEST(RunModel, AtASpeedTheFirstStepComesAtOnceWhileRealTimeWaitsForTheFirstDeparture) {
    using At = testing::FakeBoard::At;
    struct Case {
        const char* name;
        int speed;
        bool fixed;  // a route without times, one stop every 30 s
        QTime wall;
        std::vector<bool> tape;
        bool tapeUsable;
        std::vector<At> spoken;  // the tape's rows up to the first step
        qint64 firstStep, secondStep;
    };
    const std::vector<bool> twoGreetings{false, false, true, true};
    const Case cases[] = {
        {"x1, the imported greeting", 1, false, QTime(7, 0), importedTape(3), true, {{1, 0}, {2, 0}}, 0, 120000},
        {"x60, two greetings in their order",
         60,
         false,
         QTime(7, 0),
         twoGreetings,
         true,
         {{1, 0}, {2, 0}, {3, 0}},
         0,
         2000},
        {"x30 without announcements", 30, false, QTime(7, 0), {}, false, {}, 0, 4000},
        {"no times, 実時刻 chosen", kRealTime, true, QTime(7, 0), importedTape(3), true, {{1, 0}, {2, 0}}, 0, 30000},
        {"実時刻 ten minutes early",
         kRealTime,
         false,
         QTime(7, 50),
         importedTape(3),
         true,
         {{1, 480000}, {2, 600000}},
         600000,
         720000},
        {"実時刻 within the first leg",
         kRealTime,
         false,
         QTime(7, 59),
         importedTape(3),
         true,
         {{1, 0}, {2, 60000}},
         60000,
         180000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const timetable::Trip trip = c.fixed ? fixedIntervalTrip(3, 30) : tripAt({0, 120, 240});
        Rig rig(trip, c.tape, QDateTime(QDate(2020, 6, 1), c.wall));
        rig.board.tapeUsable = c.tapeUsable;
        rig.model.setFixedInterval(c.fixed);
        rig.model.setSpeed(c.speed);
        rig.model.start();
        ASSERT_EQ(rig.model.status().phase, RunStatus::Phase::Running);
        EXPECT_EQ(rig.model.status().waiting, c.firstStep > 0);
        if (c.firstStep == 0) {
            EXPECT_EQ(rig.board.row, 2);  // inside start(), before any time has passed
        } else {
            rig.clock.runUntil(c.firstStep - 1);
            EXPECT_EQ(rig.board.row, 1);
        }
        rig.clock.runUntil(c.firstStep);
        ASSERT_EQ(rig.board.steps.size(), 1u);
        EXPECT_EQ(rig.board.steps[0].row, 2);
        EXPECT_EQ(rig.board.steps[0].at, c.firstStep);
        ASSERT_EQ(rig.board.spoken.size(), c.spoken.size());
        for (size_t i = 0; i < c.spoken.size(); ++i) {
            EXPECT_EQ(rig.board.spoken[i].row, c.spoken[i].row) << i;
            EXPECT_EQ(rig.board.spoken[i].at, c.spoken[i].at) << i;
        }
        EXPECT_EQ(rig.board.presses.back().what, c.tapeUsable ? RunPress::TapeNext : RunPress::StepForward);
        // The next step after the trip's own gap, divided by the speed.
        rig.clock.runUntil(c.secondStep - 1);
        EXPECT_EQ(rig.board.row, 2);
        rig.clock.runUntil(c.secondStep);
        EXPECT_EQ(rig.board.row, 3);
    }
}

TEST(RunModel, WithoutAnnouncementsItStepsWithDataForward) {
    const timetable::Trip trip = tripAt({0, 60, 120});
    Rig rig(trip, {});
    rig.board.tapeUsable = false;
    rig.model.setSpeed(60);
    rig.model.start();
    rig.clock.runFor(10000);
    ASSERT_EQ(rig.board.presses.size(), 2u);
    EXPECT_EQ(rig.board.presses[0].what, RunPress::StepForward);
    EXPECT_EQ(rig.board.presses[0].at, 0);
    EXPECT_EQ(rig.board.presses[1].at, 1000);
    EXPECT_EQ(rig.model.status().phase, RunStatus::Phase::Ended);
}

TEST(RunModel, AStepBackByTheOperatorIsNeverUndoneAtOnceAndTheRunGoesOnFromThere) {
    const timetable::Trip trip = tripAt({0, 60, 120, 240, 300});
    const TripPlan plan(trip);
    Rig rig(trip, importedTape(5));
    rig.model.setSpeed(10);
    rig.model.start();
    rig.clock.runUntil(12500);  // on row 4 since 12 s
    ASSERT_EQ(rig.board.row, 4);
    // データ戻し: back to row 3; the next departure comes after row 3's leg, a tenth of it.
    rig.board.stepBack();
    rig.model.operatorMoved();
    const qint64 pressed = rig.clock.monotonicMs();
    rig.clock.runUntil(pressed + plan.standingMs(3) / 10 - 1);
    EXPECT_EQ(rig.board.row, 3);
    rig.clock.runUntil(pressed + plan.standingMs(3) / 10);
    EXPECT_EQ(rig.board.row, 4);
    // The tape had already announced row 4: the board catches up with a plain step, then the tape
    // and the board go on together.
    EXPECT_EQ(rig.board.presses.back().what, RunPress::StepForward);
    EXPECT_TRUE(rig.model.status().announcing);
    rig.clock.runFor(60000);
    EXPECT_EQ(rig.board.row, 5);
    EXPECT_EQ(rig.board.presses.back().what, RunPress::TapeNext);
    EXPECT_EQ(rig.board.spoken.back().row, 5);
}

TEST(RunModel, TwoStopsInOneMinuteStepTogetherButAPressOnTheFirstWaitsAWholeLeg) {
    const timetable::Trip trip = tripAt(kOffsets);
    const TripPlan plan(trip);
    EXPECT_EQ(plan.standingMs(3), 120000);  // its own leg has no length: the next one's
    Rig rig(trip, importedTape(6));
    rig.model.setSpeed(60);
    rig.model.start();
    rig.clock.runUntil(1000);
    EXPECT_EQ(rig.board.row, 4);  // rows 3 and 4 both at the 60 s departures
    rig.board.stepBack();
    rig.model.operatorMoved();
    rig.clock.runFor(1999);
    EXPECT_EQ(rig.board.row, 3);
    rig.clock.runFor(1);
    EXPECT_EQ(rig.board.row, 4);
}

// Whatever still sounds is cut when an event comes, and only then: the looks at the clocks between
// events leave a long announcement be.
TEST(RunModel, SoundsAreCutAtEachEventAndNotBetween) {
    const timetable::Trip trip = tripAt({0, 60, 120, 180});
    for (const bool tape : {true, false}) {
        SCOPED_TRACE(tape ? "with announcements" : "without");
        Rig rig(trip, tape ? importedTape(4) : std::vector<bool>{});
        rig.board.tapeUsable = tape;
        rig.model.start();  // ×1
        ASSERT_EQ(rig.board.row, 2);
        const int atStart = rig.board.cuts;
        EXPECT_GE(atStart, 1);
        rig.clock.runUntil(59000);
        EXPECT_EQ(rig.board.cuts, atStart);
        rig.clock.runUntil(60000);
        EXPECT_EQ(rig.board.row, 3);
        EXPECT_GT(rig.board.cuts, atStart);
    }
}

TEST(RunModel, PauseAndTheOptionsHoldFreezeTheTrip) {
    const timetable::Trip trip = tripAt({0, 60, 120, 180});
    Rig rig(trip, importedTape(4));
    rig.model.setSpeed(60);
    rig.model.start();
    ASSERT_EQ(rig.board.row, 2);
    rig.clock.runUntil(500);
    rig.model.pause();
    EXPECT_EQ(rig.model.status().phase, RunStatus::Phase::Paused);
    rig.clock.runFor(60000);
    EXPECT_EQ(rig.board.row, 2);
    rig.model.start();  // resumes: half a second is left of the leg to stop 2
    rig.clock.runFor(499);
    EXPECT_EQ(rig.board.row, 2);
    rig.clock.runFor(1);
    EXPECT_EQ(rig.board.row, 3);
    rig.model.hold(RunModel::Hold::Options);
    EXPECT_EQ(rig.model.status().phase, RunStatus::Phase::Held);
    rig.clock.runFor(30000);
    EXPECT_EQ(rig.board.row, 3);
    rig.model.release(RunModel::Hold::Options);
    rig.clock.runFor(1000);
    EXPECT_EQ(rig.board.row, 4);
    // A pause while held stays a pause when the dialog closes.
    Rig again(trip, importedTape(4));
    again.model.start();
    again.model.hold(RunModel::Hold::DisplayClear);
    again.model.pause();
    again.model.release(RunModel::Hold::DisplayClear);
    EXPECT_EQ(again.model.status().phase, RunStatus::Phase::Paused);
}

TEST(RunModel, AfterASleepTheBoardJumpsToWhereTheTripIsNowWithoutReplayingTheSteps) {
    const timetable::Trip trip = tripAt({0, 60, 120, 180, 240, 300, 360, 420});
    Rig rig(trip, importedTape(8));
    rig.model.start();  // ×1
    rig.clock.runUntil(1000);
    ASSERT_EQ(rig.board.row, 2);
    const size_t spokenBefore = rig.board.spoken.size();
    rig.clock.sleep(4 * 60 * 1000);  // four minutes asleep
    rig.clock.runFor(kMaxSleepMs);   // the next look at the clocks
    EXPECT_EQ(rig.board.row, 6);
    EXPECT_TRUE(rig.model.status().announcing);
    // The way there went through the tape in one go, not a step at each missed departure's time.
    for (size_t i = spokenBefore; i < rig.board.spoken.size(); ++i)
        EXPECT_EQ(rig.board.spoken[i].at, rig.board.spoken[spokenBefore].at);
    EXPECT_TRUE(rig.model.status().note.contains(QStringLiteral("時計")));
    // And the trip goes on from there at its own times.
    rig.clock.runFor(60000);
    EXPECT_EQ(rig.board.row, 7);
}

// A wall clock set (by hand or by NTP) is not a sleep: at a speed only the boot clock running ahead
// of the monotonic one moves the run, by N times the sleep; 実時刻 follows the wall clock as it is.
TEST(RunModel, OnlyARealSleepMovesARunAtASpeedWhileRealTimeFollowsTheWallClock) {
    std::vector<int> offsets;
    for (int r = 0; r < 40; ++r) offsets.push_back(60 * r);  // a stop a minute
    const timetable::Trip trip = tripAt(offsets);
    struct Case {
        const char* what;
        int speed;
        qint64 wallSetMs;  // the wall clock set by this much
        qint64 sleptMs;    // the machine asleep this long
        qint64 aheadMs;    // how much further the trip is for it
    };
    const Case cases[] = {
        {"+60 s set at x10", 10, 60000, 0, 0},
        {"+4 s set at x60", 60, 4000, 0, 0},
        {"-60 s set at x10", 10, -60000, 0, 0},
        {"20 s asleep at x10", 10, 0, 20000, 200000},
        {"3 min asleep at x1", 1, 0, 180000, 180000},
        {"+4 s set and 12 s asleep at x60", 60, 4000, 12000, 720000},
        {"+5 min set in real time", kRealTime, 5 * 60000, 0, 5 * 60000},
        {"5 min asleep in real time", kRealTime, 0, 5 * 60000, 5 * 60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 08:00:30 in real time: under way on the first leg.
        Rig rig(trip, importedTape(40), QDateTime(QDate(2020, 6, 1), QTime(8, 0, 30)));
        rig.model.setSpeed(c.speed);
        rig.model.start();
        ASSERT_EQ(rig.model.status().phase, RunStatus::Phase::Running);
        rig.clock.runFor(100);
        const int before = rig.board.row;
        rig.clock.setWall(c.wallSetMs);
        rig.clock.sleep(c.sleptMs);
        rig.clock.runFor(kMaxSleepMs);  // a look at the clocks comes within this
        // Row r is left at (r - 1) minutes: the board is on the row after the last one left.
        const int speed = c.speed == kRealTime ? 1 : c.speed;
        const qint64 tripMs = (c.speed == kRealTime ? 30000 : 0) + (100 + kMaxSleepMs) * speed + c.aheadMs;
        EXPECT_EQ(rig.board.row, std::min<qint64>(40, tripMs / 60000 + 2)) << "from row " << before;
    }
}

TEST(RunModel, RealTimeWaitsForTheFirstDepartureOrJoinsATripUnderWay) {
    const timetable::Trip trip = tripAt({0, 120, 240, 360});
    {
        Rig rig(trip, importedTape(4), QDateTime(QDate(2020, 6, 1), QTime(7, 50)));
        rig.model.setSpeed(kRealTime);
        rig.model.start();
        EXPECT_TRUE(rig.model.status().waiting);
        EXPECT_TRUE(rig.board.spoken.empty());  // the greeting comes a leg before the departure
        rig.clock.runUntil(8 * 60 * 1000);
        EXPECT_EQ(rig.board.spoken.size(), 1u);
        rig.clock.runUntil(10 * 60 * 1000 - 1);
        EXPECT_EQ(rig.board.row, 1);
        rig.clock.runUntil(10 * 60 * 1000);  // 08:00:00
        EXPECT_EQ(rig.board.row, 2);
        EXPECT_TRUE(rig.model.status().lateKnown);
        EXPECT_EQ(rig.model.status().lateMs, 0);
    }
    {
        Rig rig(trip, importedTape(4), QDateTime(QDate(2020, 6, 1), QTime(8, 3)));
        rig.model.setSpeed(kRealTime);
        rig.model.start();
        EXPECT_EQ(rig.board.row, 3);  // left the second stop at 08:02
        EXPECT_TRUE(rig.model.status().announcing);
        // A step back: the run is now a leg behind the timetable, and says so.
        rig.clock.runFor(30000);
        rig.board.stepBack();
        rig.model.operatorMoved();
        EXPECT_EQ(rig.model.status().lateMs, 210000);  // 08:03:30 against the 08:00 it left stop 1
    }
    {
        Rig rig(trip, importedTape(4), QDateTime(QDate(2020, 6, 1), QTime(9, 0)));
        rig.model.setSpeed(kRealTime);
        rig.model.start();
        EXPECT_EQ(rig.model.status().phase, RunStatus::Phase::Idle);
        EXPECT_FALSE(rig.model.status().note.isEmpty());
    }
}

TEST(RunModel, AStopChosenInTheListIsReachedThroughTheTapeFromTheRightPlace) {
    const timetable::Trip trip = tripAt({0, 60, 120, 180, 240});
    Rig rig(trip, importedTape(5));
    rig.model.setSpeed(60);
    rig.model.start();
    ASSERT_TRUE(rig.model.jumpTo(4));
    EXPECT_EQ(rig.board.row, 4);
    EXPECT_EQ(rig.board.tape, 4);
    EXPECT_EQ(rig.board.resets, 0);
    // Backwards: the route from its first row again, then forward through the tape.
    ASSERT_TRUE(rig.model.jumpTo(2));
    EXPECT_EQ(rig.board.resets, 1);
    EXPECT_EQ(rig.board.row, 2);
    EXPECT_EQ(rig.board.tape, 2);
    // The run takes it as where the bus is: the next departure a leg later.
    const qint64 at = rig.clock.monotonicMs();
    rig.clock.runFor(999);
    EXPECT_EQ(rig.board.row, 2);
    rig.clock.runFor(1);
    EXPECT_EQ(rig.board.row, 3);
    EXPECT_EQ(rig.board.steps.back().at, at + 1000);
}

TEST(RunModel, APanelThatRefusesPausesTheRunWithANote) {
    const timetable::Trip trip = tripAt({0, 60, 120});
    Rig rig(trip, importedTape(3));
    rig.model.setSpeed(60);
    rig.model.start();
    ASSERT_EQ(rig.board.row, 2);
    rig.board.locked = true;
    rig.clock.runFor(1500);
    EXPECT_EQ(rig.model.status().phase, RunStatus::Phase::Paused);
    EXPECT_FALSE(rig.model.status().note.isEmpty());
    EXPECT_EQ(rig.board.row, 2);
    rig.board.locked = false;
    rig.model.start();
    EXPECT_EQ(rig.board.row, 3);  // overdue: at once
}

TEST(RunModel, RowsThatDoNotStepAreSpokenAlongTheLegAndAtTheTerminal) {
    // greeting, stop 2, a notice on the way to stop 2's departure, stop 3, thanks at the end
    const timetable::Trip trip = tripAt({0, 60, 120});
    Rig rig(trip, {false, true, false, true, false});
    rig.model.setSpeed(1);
    rig.model.start();
    rig.clock.runFor(200000);
    ASSERT_EQ(rig.board.spoken.size(), 5u);
    // The greeting and stop 2 as the run starts, the notice halfway along the leg to stop 2's
    // departure.
    const std::vector<qint64> at{0, 0, 30000, 60000, 120000};
    for (size_t i = 0; i < at.size(); ++i) EXPECT_EQ(rig.board.spoken[i].at, at[i]) << "tape row " << i + 1;
    EXPECT_EQ(rig.model.status().phase, RunStatus::Phase::Ended);
}

// Nothing comes after the terminal, so its rows are said one after another instead of each cutting
// the one before; elsewhere speech never holds an event back, and a voice that never ends holds the
// end of the run only so long.
TEST(RunModel, TheTerminalsRowsAreSaidOneAfterAnother) {
    // greeting, stop 2, a notice on the leg, stop 3, three rows at the terminal
    const std::vector<bool> tape{false, true, false, true, false, false, false};
    struct Case {
        const char* what;
        qint64 speechMs;
        std::vector<qint64> at;  // every tape row, mono ms at ×60
    };
    const Case cases[] = {
        {"said in 4 s each", 4000, {0, 0, 500, 1000, 2000, 6000, 10000}},
        {"said at once", 0, {0, 0, 500, 1000, 2000, 2000, 2000}},
        {"a voice that never ends",
         1000 * 1000,
         {0, 0, 500, 1000, 2000, 2000 + kMaxSpeechWaitMs, 2000 + 2 * kMaxSpeechWaitMs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(tripAt({0, 60, 120}), tape);
        rig.board.speechMs = c.speechMs;
        rig.model.setSpeed(60);
        rig.model.start();
        rig.clock.runFor(2000);
        ASSERT_EQ(rig.board.row, 3);
        if (c.speechMs > 0) {
            EXPECT_EQ(rig.model.status().phase, RunStatus::Phase::Running) << "the terminal's rows still to say";
            EXPECT_EQ(rig.model.status().next, RunStatus::Next::Announcement);
        }
        rig.clock.runFor(3 * kMaxSpeechWaitMs);
        ASSERT_EQ(rig.board.spoken.size(), c.at.size());
        for (size_t i = 0; i < c.at.size(); ++i) EXPECT_EQ(rig.board.spoken[i].at, c.at[i]) << "tape row " << i + 1;
        EXPECT_EQ(rig.model.status().phase, RunStatus::Phase::Ended);
        EXPECT_FALSE(rig.clock.due()) << "an ended run wakes no more";
    }
}

TEST(RunModel, TheStateSignalTellsPhaseTripAndTheNextEvent) {
    const timetable::Trip trip = tripAt({0, 60, 120});
    Rig rig(trip, importedTape(3));
    QSignalSpy told(&rig.model, &RunModel::stateChanged);
    rig.model.setSpeed(2);
    rig.model.start();
    ASSERT_FALSE(told.isEmpty());
    const RunStatus s = told.last().at(0).value<RunStatus>();
    EXPECT_EQ(s.phase, RunStatus::Phase::Running);
    EXPECT_EQ(s.tripId, QStringLiteral("t1"));
    EXPECT_EQ(s.row, 2);  // the first departure came as it started
    EXPECT_EQ(s.next, RunStatus::Next::Departure);
    EXPECT_EQ(s.nextTripMs, qint64(k8 + 60) * 1000);
    EXPECT_EQ(s.nextAtMs, 30000);
    rig.model.stop();
    EXPECT_EQ(told.last().at(0).value<RunStatus>().phase, RunStatus::Phase::Idle);
}

}  // namespace
}  // namespace fb::run
