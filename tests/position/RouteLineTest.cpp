// Distances along a route's line, and where a position lies on it.

#include "position/RouteLine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fb::position {
namespace {

// Points east of (42.33, 140.93) by metres.
LatLon east(double m) { return {42.33, 140.93 + m / (111195.0 * std::cos(42.33 * 3.14159265358979 / 180.0))}; }
LatLon north(LatLon p, double m) { return {p.lat + m / 111195.0, p.lon}; }

TEST(RouteLine, DistancesAlongAndProjectionsMatchTheGround) {
    const RouteLine line({east(0), east(500), north(east(500), 300)});
    EXPECT_NEAR(line.length(), 800, 1.0);
    EXPECT_NEAR(distanceM(east(0), east(1000)), 1000, 0.5);
    const RouteLine::Projection p = line.project(north(east(200), 30));
    ASSERT_TRUE(p.found);
    EXPECT_NEAR(p.along, 200, 0.5);
    EXPECT_NEAR(p.offset, 30, 0.5);
    const LatLon at = line.at(650);
    EXPECT_NEAR(distanceM(at, north(east(500), 150)), 0, 0.5);
    EXPECT_NEAR(line.headingAt(100), 90, 0.5);
    EXPECT_NEAR(line.headingAt(700), 0, 0.5);
}

TEST(RouteLine, APlacePassedTwiceIsFoundOnThePassNearTheBus) {
    // Out 500 m and back on the same road: the point 100 m out is at 100 and at 900.
    const RouteLine line({east(0), east(500), east(0)});
    const LatLon p = north(east(100), 5);
    struct Case {
        double from, to, prefer, along;
    };
    const Case cases[] = {
        {0, 400, 50, 100},      // the window holds the way out only
        {600, 1000, 800, 900},  // the way back only
        {0, 1000, 150, 100},    // both: the one near where the bus was expected
        {0, 1000, 850, 900},
    };
    for (const Case& c : cases) {
        const RouteLine::Projection r = line.project(p, c.from, c.to, c.prefer, 0.5);
        ASSERT_TRUE(r.found);
        EXPECT_NEAR(r.along, c.along, 0.5) << c.prefer;
    }
    // Stops in order are found in order, the way back's after the way out's.
    const std::vector<double> along = stopsAlong(line, {east(100), east(500), east(100)});
    ASSERT_EQ(along.size(), 3u);
    EXPECT_NEAR(along[0], 100, 0.5);
    EXPECT_NEAR(along[1], 500, 0.5);
    EXPECT_NEAR(along[2], 900, 0.5);
}

TEST(RouteLine, DegenerateLinesAndPositionsFindNothing) {
    EXPECT_TRUE(RouteLine(std::vector<LatLon>{}).empty());
    EXPECT_TRUE(RouteLine({east(0), east(0)}).empty());
    EXPECT_FALSE(RouteLine({east(0), east(0)}).project(east(0)).found);
    const RouteLine line({east(0), east(100)});
    EXPECT_FALSE(line.project({NAN, 140}).found);
    EXPECT_FALSE(line.project(east(50), 80, 20, 0, 0).found);
}

TEST(RouteLine, AShapeStandsForTheRouteOnlyWhenEveryStopIsNearIt) {
    // A road that bows 200 m north between two stops 1 km apart.
    const std::vector<LatLon> road{east(0), north(east(300), 200), north(east(700), 200), east(1000)};
    struct Case {
        const char* what;
        std::vector<LatLon> shape, stops;
        const char* problem;  // empty when the shape fits
    };
    const Case cases[] = {
        {"stops at both ends", road, {east(0), east(1000)}, ""},
        {"a stop beside the bow", road, {east(0), north(east(500), 290), east(1000)}, ""},
        {"a stop on the chord, 200 m under the bow, is still within reach", road, {east(0), east(500)}, ""},
        {"a stop 400 m off", road, {east(0), north(east(500), -400), east(1000)}, "2 番目"},
        {"a stop far beyond the end", road, {east(0), east(1500)}, "2 番目"},
        {"one point", {east(0)}, {east(0)}, "2 つ"},
        {"the same point twice", {east(0), east(0)}, {east(0)}, "2 つ"},
        {"no points", {}, {east(0)}, "2 つ"},
    };
    for (const Case& c : cases) {
        const QString problem = shapeProblem(c.shape, c.stops);
        if (*c.problem)
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problem))) << c.what << ": " << problem.toStdString();
        else
            EXPECT_TRUE(problem.isEmpty()) << c.what << ": " << problem.toStdString();
    }
}

}  // namespace
}  // namespace fb::position
