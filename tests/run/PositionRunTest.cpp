// Runs moved by position: tracks driven along routes made from the shared feed's stops, with
// noise, dropouts, bad jumps, passes, a loop, a U-turn and stops close together, replayed through
// the run's one executor onto a board. Every stop must be stepped once, in order, soon after the
// bus leaves it and before it reaches the next, and the run must end at the terminal.

#include "FakeRun.h"
#include "FeedTracks.h"
#include "position/Drive.h"
#include "position/StopTracker.h"
#include "run/PositionSource.h"
#include "run/RunExecutor.h"

#include <gtest/gtest.h>

#include <string>

#include <algorithm>
#include <cmath>
#include <random>

namespace fb::run {
namespace {

using fbtest::LatLon;
using position::DriveStop;
using position::Fix;
using testing::FakeBoard;
using testing::FakeClock;

const QString kFeed = QStringLiteral(FB_SHARED_DIR "/gtfs/donanbus");

// A greeting on the first row, then one stepping row per stop after it.
std::vector<bool> tapeFor(int rows) {
    std::vector<bool> t{false};
    for (int r = 2; r <= rows; ++r) t.push_back(true);
    return t;
}

struct Dropout {
    qint64 fromMs, ms;  // after the first fix
};

struct Case {
    const char* name;
    std::vector<LatLon> stops;
    std::vector<int> passes;  // stops passed without stopping, 0-based
    double noiseM = 20;
    std::vector<Dropout> dropouts;
    std::vector<qint64> jumpsAtMs;  // single fixes thrown 500 m ahead
    int speed = 60;
    bool withoutSpeed = false;  // fixes that carry no speed (a GPX log)
    int dwellS = 20;
    qint64 terminalDwellMs = 60'000;
    // Without the receiver's speed a start shows only as the bus gets 20 m past the stop.
    qint64 leaveWithinMs = 10'000;
};

struct Outcome {
    FakeBoard* board;
    std::vector<DriveStop> drive;
    qint64 t0;
    std::vector<std::pair<qint64, qint64>> gaps;  // track times without fixes
};

void checkRun(const Case& c, quint32 seed);

// Each case over several draws of the noise: one lucky draw proves little.
void checkRun(const Case& c) {
    for (const quint32 seed : {1u, 2u, 3u, 4u}) checkRun(c, seed);
}

void checkRun(const Case& c, quint32 seed) {
    SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
    ASSERT_GE(c.stops.size(), 3u) << "the feed is not there: " << kFeed.toStdString();
    const position::RouteLine line(c.stops);
    const std::vector<double> along = position::stopsAlong(line, c.stops);
    std::vector<DriveStop> drive = fbtest::driveStops(along, c.passes, c.dwellS);
    drive.back().departMs += c.terminalDwellMs;
    drive.front().arriveMs -= 30'000;  // the bus stands at the first stop before it leaves
    std::vector<Fix> fixes = position::driveTrack(line, drive, {1000, c.noiseM, seed});
    const qint64 t0 = fixes.front().timeMs;
    std::vector<std::pair<qint64, qint64>> gaps;
    for (const Dropout& d : c.dropouts) {
        gaps.push_back({t0 + d.fromMs, t0 + d.fromMs + d.ms});
        std::erase_if(fixes,
                      [&](const Fix& f) { return f.timeMs >= t0 + d.fromMs && f.timeMs < t0 + d.fromMs + d.ms; });
    }
    // A bad fix 500 m on along the route, where a bus could be but this one is not.
    for (Fix& f : fixes) {
        if (std::find(c.jumpsAtMs.begin(), c.jumpsAtMs.end(), f.timeMs - t0) == c.jumpsAtMs.end()) continue;
        const LatLon p = line.at(position::driveAlong(drive, f.timeMs) + 500);
        f.lat = p.lat;
        f.lon = p.lon;
    }
    if (c.withoutSpeed)
        for (Fix& f : fixes) f.speedMps = -1;

    const int rows = static_cast<int>(c.stops.size());
    FakeClock clock;
    FakeBoard board(clock, rows, tapeFor(rows));
    RunExecutor exec(board);
    PositionSource source(clock);
    std::vector<std::optional<LatLon>> route(c.stops.begin(), c.stops.end());
    source.setRoute(route);
    source.setTrack(fixes, QStringLiteral("test"));
    source.setSpeed(c.speed);
    exec.setSource(&source);
    qint64 endedAt = -1;
    QObject::connect(&exec, &RunExecutor::stateChanged, [&](const RunStatus& st) {
        if (st.phase == RunStatus::Phase::Ended && endedAt < 0) endedAt = clock.monotonicMs();
    });
    exec.start();
    ASSERT_EQ(exec.phase(), RunStatus::Phase::Running) << exec.status().note.toStdString();
    const qint64 trackMs = fixes.back().timeMs - t0;
    clock.runUntil(trackMs / c.speed + 1000);

    EXPECT_EQ(exec.phase(), RunStatus::Phase::Ended) << exec.status().note.toStdString();
    auto trackTime = [&](qint64 mono) { return t0 + mono * c.speed; };
    // Every step in order, none missing, none extra.
    std::vector<int> rowsStepped;
    for (const FakeBoard::At& s : board.steps) rowsStepped.push_back(s.row);
    std::vector<int> want;
    for (int r = 2; r <= rows; ++r) want.push_back(r);
    ASSERT_EQ(rowsStepped, want);
    // Each step after the bus left its stop and soon after; a stop left in a dropout as soon as
    // fixes are back, one stop at a time; its announcement before the bus reaches the next stop.
    int behind = 0;
    for (size_t k = 0; k < board.steps.size(); ++k) {
        const DriveStop& left = drive[k];
        const DriveStop& next = drive[k + 1];
        const qint64 at = trackTime(board.steps[k].at);
        qint64 expected = left.departMs;
        for (const auto& [from, to] : gaps)
            if (left.departMs + 10'000 >= from && left.departMs < to) expected = std::max(expected, to);
        behind = expected > left.departMs ? behind + 1 : 0;
        EXPECT_GE(at, left.departMs) << "row " << k + 2 << " stepped before the bus left";
        EXPECT_LE(at, expected + c.leaveWithinMs + behind * position::kCatchUpMs)
            << "row " << k + 2 << " stepped " << (at - left.departMs) / 1000 << " s after the bus left";
        const auto said = std::find_if(board.spoken.begin(), board.spoken.end(),
                                       [&](const FakeBoard::At& s) { return s.row == static_cast<int>(k) + 2; });
        ASSERT_NE(said, board.spoken.end()) << "row " << k + 2 << " not announced";
        if (expected == left.departMs) {
            EXPECT_LT(trackTime(said->at), next.arriveMs) << "row " << k + 2 << " announced after the arrival";
        }
    }
    // The end on the arrival at the terminal: as the bus pulls in, not before and not long after.
    ASSERT_GE(endedAt, 0);
    EXPECT_GE(trackTime(endedAt), drive.back().arriveMs - 15'000);
    EXPECT_LE(trackTime(endedAt), drive.back().arriveMs + 10'000);
}

std::vector<LatLon> feedStops() { return fbtest::feedTripStops(kFeed); }

TEST(PositionRun, FeedTripsWithTheFaultsOfARealReceiverStepEveryStopOnce) {
    const std::vector<LatLon> stops = feedStops();
    ASSERT_GE(stops.size(), 10u);
    const std::vector<LatLon> first12(stops.begin(), stops.begin() + 12);
    // A dropout of a minute over a stop or two, and bad fixes thrown 500 m ahead.
    const Case cases[] = {
        {"clean at ×1", first12, {}, 0, {}, {}, 1},
        {"noise 20 m, passes, jumps, a dropout",
         stops,
         {3, 4, 9},
         20,
         {{400'000, 60'000}},
         {120'000, 121'000, 700'000}},
        {"noise 20 m, two dropouts at ×10", first12, {2}, 20, {{150'000, 60'000}, {420'000, 60'000}}, {90'000}, 10},
        {"no speed in the fixes (a GPX log)", first12, {5}, 10, {}, {200'000}, 60, true, 20, 60'000, 12'000},
        {"a long wait at every stop and at the terminal", first12, {}, 20, {}, {}, 60, false, 300, 900'000},
    };
    for (const Case& c : cases) checkRun(c);
}

TEST(PositionRun, ALoopThatPassesAStopTwiceMeetsItTwice) {
    const std::vector<LatLon> s = feedStops();
    ASSERT_GE(s.size(), 8u);
    // 1 2 3 4 5 6, then back by 2 and on to 7 and 8: stop 2 is met twice.
    const std::vector<LatLon> loop{s[0], s[1], s[2], s[3], s[4], s[5], s[1], s[6], s[7]};
    checkRun({"loop", loop, {}, 20, {}, {300'000}});
    checkRun({"loop passed without stopping at the second meeting", loop, {6}, 20, {}, {}});
}

TEST(PositionRun, AUTurnOnTheSameRoadKeepsTheTwoSidesApart) {
    const std::vector<LatLon> s = feedStops();
    ASSERT_GE(s.size(), 5u);
    // Out along four stops and back along the other side of the same road.
    const std::vector<LatLon> uturn{s[0],
                                    s[1],
                                    s[2],
                                    s[3],
                                    s[4],
                                    fbtest::beside(s[3], 15),
                                    fbtest::beside(s[2], 15),
                                    fbtest::beside(s[1], 15),
                                    fbtest::beside(s[0], 15)};
    checkRun({"U-turn", uturn, {}, 20, {}, {}});
    checkRun({"U-turn passing the first stop back", uturn, {5}, 20, {{200'000, 60'000}}, {}});
}

TEST(PositionRun, StopsSixtyMetresApartAreEachStepped) {
    const std::vector<LatLon> s = feedStops();
    ASSERT_GE(s.size(), 6u);
    std::vector<LatLon> close{s[0], s[1], fbtest::towards(s[1], s[2], 60), fbtest::towards(s[1], s[2], 120),
                              s[2], s[3], fbtest::towards(s[3], s[4], 60), s[4]};
    checkRun({"stops 60 m apart", close, {}, 20, {}, {}});
    checkRun({"stops 60 m apart, one passed", close, {2}, 20, {}, {}});
}

// A small straight route for the behaviour around the operator and the receiver.
struct Line {
    std::vector<LatLon> stops;
    Line() {
        for (int i = 0; i < 5; ++i) stops.push_back({42.33, 140.93 + i * 0.006});  // about 490 m apart
    }
};

TEST(PositionRun, TheOperatorsPressIsTakenAndTheRunGoesOnFromTheBoardsRow) {
    const Line l;
    const position::RouteLine line(l.stops);
    std::vector<DriveStop> drive = fbtest::driveStops(position::stopsAlong(line, l.stops), {});
    const std::vector<Fix> fixes = position::driveTrack(line, drive, {1000, 0, 1});
    FakeClock clock;
    FakeBoard board(clock, 5, tapeFor(5));
    RunExecutor exec(board);
    PositionSource source(clock);
    source.setRoute({l.stops.begin(), l.stops.end()});
    source.setTrack(fixes, QStringLiteral("t"));
    exec.setSource(&source);
    exec.start();
    const qint64 t0 = fixes.front().timeMs;
    // The bus has left stop 1 and heads for stop 2: the operator steps back to row 1 by hand.
    clock.runUntil(drive[0].departMs - t0 + 20'000);
    ASSERT_EQ(board.row, 2);
    board.stepBack();
    exec.operatorMoved();
    // The run does not step again at once for the stop the bus left: it waits until the bus
    // leaves stop 2, and then catches up one stop at a time.
    clock.runUntil(drive[1].departMs - t0 - 1000);
    EXPECT_EQ(board.row, 1);
    clock.runUntil(drive[1].departMs - t0 + 20'000);
    EXPECT_EQ(board.row, 3);
    ASSERT_EQ(board.steps.size(), 4u);
    EXPECT_GE(board.steps[3].at - board.steps[2].at, 1000);
    // Back by one again while the bus heads for stop 3: nothing until it leaves stop 3.
    board.stepBack();
    exec.operatorMoved();
    clock.runUntil(drive[2].departMs - t0 - 1000);
    EXPECT_EQ(board.row, 2);
    clock.runUntil(drive[2].departMs - t0 + 30'000);
    EXPECT_EQ(board.row, 4);
    // Ahead of the bus to the terminal's row: the run waits for the bus to get there and ends.
    board.stepForward();
    exec.operatorMoved();
    clock.runUntil(drive[4].arriveMs - t0 - 15'000);
    EXPECT_EQ(board.row, 5);
    EXPECT_EQ(exec.phase(), RunStatus::Phase::Running);
    clock.runUntil(drive[4].arriveMs - t0 + 10'000);
    EXPECT_EQ(exec.phase(), RunStatus::Phase::Ended);
}

TEST(PositionRun, LiveFixesHoldThroughADropoutAndTellWhenOffTheRoute) {
    const Line l;
    FakeClock clock;
    FakeBoard board(clock, 5, tapeFor(5));
    RunExecutor exec(board);
    PositionSource source(clock);
    source.setRoute({l.stops.begin(), l.stops.end()});
    source.setLive(QStringLiteral("gpsd"));
    exec.setSource(&source);
    exec.start();
    ASSERT_EQ(exec.phase(), RunStatus::Phase::Running);
    clock.runFor(6000);
    EXPECT_TRUE(exec.status().note.contains(QStringLiteral("まだ来ていません"))) << exec.status().note.toStdString();
    auto fixAt = [&](LatLon p, double speed) {
        Fix f;
        f.timeMs = 1'000'000 + clock.monotonicMs();
        f.lat = p.lat;
        f.lon = p.lon;
        f.valid = true;
        f.accuracyM = 10;
        f.speedMps = speed;
        source.pushFix(f);
    };
    fixAt(l.stops[0], 0);
    clock.runFor(1000);
    EXPECT_EQ(board.row, 1);
    // One bad fix half a kilometre away is passed over: not taken as the bus off its route.
    fixAt(fbtest::beside(l.stops[0], 500), 0);
    EXPECT_FALSE(source.view().offRoute);
    EXPECT_EQ(source.view().ignored, 1);
    clock.runFor(1000);
    fixAt(l.stops[0], 0);
    clock.runFor(1000);
    // 400 m north of the line: off the route, nothing moves.
    for (int i = 0; i < 3; ++i) {
        fixAt({l.stops[1].lat + 0.0036, l.stops[1].lon}, 8);
        clock.runFor(1000);
    }
    EXPECT_EQ(board.row, 1);
    // A dropout: the run holds and counts the seconds.
    clock.runFor(30'000);
    EXPECT_TRUE(exec.status().note.contains(QStringLiteral("秒来ていません"))) << exec.status().note.toStdString();
    EXPECT_EQ(exec.phase(), RunStatus::Phase::Running);
    // Back beyond stop 3: stops 1 and 2 are stepped one at a time, not at once, and no further.
    for (int i = 0; i < 12; ++i) {
        fixAt(fbtest::towards(l.stops[2], l.stops[3], 60.0 + i * 8), 8);
        clock.runFor(1000);
    }
    ASSERT_EQ(board.steps.size(), 2u);
    EXPECT_EQ(board.row, 3);
    EXPECT_GE(board.steps[1].at - board.steps[0].at, 1000);
}

TEST(PositionRun, ARouteWithoutCoordinatesOrTrackCannotRun) {
    FakeClock clock;
    FakeBoard board(clock, 3, tapeFor(3));
    RunExecutor exec(board);
    PositionSource source(clock);
    exec.setSource(&source);
    source.setRoute({LatLon{42.3, 140.9}, std::nullopt, LatLon{42.31, 140.91}});
    source.setTrack({}, QStringLiteral("t"));
    EXPECT_TRUE(source.cannotRun(3).contains(QStringLiteral("緯度・経度")));
    source.setRoute({LatLon{42.3, 140.9}, LatLon{42.305, 140.905}, LatLon{42.31, 140.91}});
    EXPECT_TRUE(source.cannotRun(3).contains(QStringLiteral("記録")));
    EXPECT_FALSE(source.cannotRun(4).isEmpty());
    exec.start();
    EXPECT_EQ(exec.phase(), RunStatus::Phase::Idle);
}

TEST(PositionRun, AShapedRouteIsMeasuredAlongItsRoadNotTheChord) {
    // Two stops 800 m apart, and a road between them that is half a circle bowing north.
    const LatLon a{35.0, 139.0}, b{35.0, 139.0088};
    const double kM = 111195.0, cosLat = std::cos(35.0 * 3.14159265358979 / 180.0);
    const double r = position::distanceM(a, b) / 2;
    const auto onArc = [&](double angle) {  // pi at a, pi / 2 at the top, 0 at b
        return LatLon{35.0 + r * std::sin(angle) / kM, (a.lon + b.lon) / 2 + r * std::cos(angle) / (kM * cosLat)};
    };
    std::vector<LatLon> road;
    for (int k = 0; k <= 64; ++k) road.push_back(onArc(3.14159265358979 * (64 - k) / 64));
    const double arc = 3.14159265358979 * r;
    FakeClock clock;
    FakeBoard board(clock, 2, tapeFor(2));
    RunExecutor exec(board);
    PositionSource source(clock);
    source.setRoute({a, b}, road);
    EXPECT_NEAR(source.tracker().stopAlong(2), arc, 2.0);
    source.setLive(QStringLiteral("gpsd"));
    exec.setSource(&source);
    exec.start();
    ASSERT_EQ(exec.phase(), RunStatus::Phase::Running);
    // Driven at 10 m/s from the first stop to the top of the bow.
    const int steps = static_cast<int>(arc / 2 / 10);
    for (int i = 0; i <= steps; ++i) {
        Fix f;
        f.timeMs = 1'000'000 + clock.monotonicMs();
        const LatLon p = onArc(3.14159265358979 * (1 - 0.5 * i / steps));
        f.lat = p.lat;
        f.lon = p.lon;
        f.valid = true;
        f.accuracyM = 10;
        f.speedMps = i == 0 ? 0 : 10;
        source.pushFix(f);
        clock.runFor(1000);
    }
    const position::StopTracker::View v = source.view();
    ASSERT_TRUE(v.located);
    EXPECT_FALSE(v.offRoute);
    EXPECT_LT(v.offsetM, 5);
    // Half the arc, 628 m; along the chord it would be 400 m, and 400 m off it.
    EXPECT_NEAR(v.along, arc / 2, 10);
    EXPECT_NEAR(v.toNext, arc / 2, 10);
}

}  // namespace
}  // namespace fb::run
