// The second stage of the importer: trips grouped into stop patterns, the times of a pattern's
// trips, and the route numbers of the files, on a feed model made by hand.

#include "gtfs/PatternGrouping.h"

#include <gtest/gtest.h>

#include "support/QtPrint.h"

using namespace fb::gtfs;

namespace {

// A model of routes whose trips call at the stops given (times in minutes; -1 for none).
struct ModelMaker {
    FeedModel m;
    int route(const QString& shortName) {
        m.routeIds.add(shortName.toStdString() + "_id");
        m.routes.push_back({shortName, {}, {}, {}});
        return static_cast<int>(m.routes.size()) - 1;
    }
    int trip(int route, const std::vector<int>& stops, const std::vector<int>& minutes = {},
             const QString& headsign = {}) {
        const int t = static_cast<int>(m.trips.size());
        m.tripIds.add("T" + std::to_string(t));
        Trip trip;
        trip.route = route;
        trip.service = m.serviceIds.add("W");
        trip.headsign = headsign;
        trip.first = static_cast<std::uint32_t>(m.calls.size());
        trip.count = static_cast<std::uint32_t>(stops.size());
        for (size_t k = 0; k < stops.size(); ++k) {
            const int at = k < minutes.size() ? (minutes[k] < 0 ? kNoTime : minutes[k] * 60) : 8 * 3600;
            m.calls.push_back(
                {t, static_cast<std::uint32_t>(k + 1), stops[k], at, at, static_cast<std::int32_t>(k + 2)});
        }
        m.trips.push_back(trip);
        m.routes[static_cast<size_t>(route)].trips.push_back(t);
        return t;
    }
};

TEST(PatternGrouping, TripsWithTheSameStopsInOrderAreOnePatternInTheOrderOfTheirFirstTrip) {
    ModelMaker mk;
    const int r = mk.route(QStringLiteral("1"));
    mk.trip(r, {0, 1, 2});
    mk.trip(r, {2, 1, 0});  // the other way: a pattern of its own
    mk.trip(r, {0, 1, 2});
    mk.trip(r, {0, 1, 2, 0});  // a loop back to the first stop
    mk.trip(r, {});            // no calls: no pattern
    mk.trip(r, {0, 1});
    const auto patterns = groupPatterns(mk.m);
    ASSERT_EQ(patterns.size(), 1u);
    const std::vector<Pattern>& ps = patterns[0];
    ASSERT_EQ(ps.size(), 4u);
    EXPECT_EQ(ps[0].trips, (std::vector<int>{0, 2}));
    EXPECT_EQ(ps[1].trips, (std::vector<int>{1}));
    EXPECT_EQ(patternStops(mk.m, ps[2]), (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(ps[3].trips, (std::vector<int>{5}));
    for (const Pattern& p : ps) EXPECT_EQ(p.route, r);
}

TEST(PatternGrouping, TimesFillGapsAndTripsWithBrokenTimesAreLeftOut) {
    ModelMaker mk;
    const int r = mk.route(QStringLiteral("1"));
    mk.trip(r, {0, 1, 2, 3}, {600, -1, -1, 609}, QStringLiteral("終点"));    // two stops without times
    mk.trip(r, {0, 1, 2, 3}, {600, 610, 605, 620}, QStringLiteral("終点"));  // backwards
    mk.trip(r, {0, 1, 2, 3}, {-1, 610, 615, 620}, QStringLiteral("別"));     // no first time
    const auto patterns = groupPatterns(mk.m);
    ASSERT_EQ(patterns[0].size(), 1u);
    const Pattern& p = patterns[0][0];
    QStringList backward, unended;
    const auto times = tripTimes(mk.m, p, 4, backward, unended);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times[0], (std::vector<int>{36000, 36000, 36180, 36180, 36360, 36360, 36540, 36540}));
    EXPECT_TRUE(times[1].empty());
    EXPECT_TRUE(times[2].empty());
    EXPECT_EQ(backward, QStringList{QStringLiteral("T1")});
    EXPECT_EQ(unended, QStringList{QStringLiteral("T2")});
    EXPECT_EQ(commonHeadsign(mk.m, p), QStringLiteral("終点"));
    // Ntimes.csv of the rows 1..2 holds the one trip with times.
    const QByteArray file = tripFile(mk.m, p, times, {1, 2});
    EXPECT_TRUE(file.contains("T0"));
    EXPECT_FALSE(file.contains("T1"));

    ImportResult res;
    ImportOptions opt;
    ImportLog log(res, opt);
    warnLeftOut(log, QStringLiteral("系統 1"), backward, unended, p.trips.size());
    ASSERT_EQ(res.warnings.size(), 2);
    EXPECT_TRUE(res.warnings[0].startsWith(QStringLiteral("系統 1: 便 T1 の時刻が途中で前より早くなる")));
    EXPECT_TRUE(res.warnings[1].contains(QStringLiteral("(3 便のうち 1 便)")));
}

TEST(PatternGrouping, ARouteKeepsItsOwnNumberForItsFirstFileAndOthersTakeTheLowestFree) {
    ModelMaker mk;
    const int a = mk.route(QStringLiteral("２"));  // full width reads as 2
    const int b = mk.route(QStringLiteral("2"));   // taken by the first: numbered like any other
    const int c = mk.route(QStringLiteral("快速"));
    const int d = mk.route(QStringLiteral("3"));  // one stop only: no file, so it keeps nothing
    mk.trip(a, {0, 1});
    mk.trip(a, {1, 0});
    mk.trip(b, {0, 1});
    mk.trip(c, {0, 1});
    mk.trip(d, {0});
    RouteNumbers numbers(mk.m, groupPatterns(mk.m));
    EXPECT_EQ(numbers.routesWritten(), 3);
    EXPECT_EQ(numbers.take(a, true), 2);
    EXPECT_EQ(numbers.take(a, false), 1);
    EXPECT_EQ(numbers.take(b, true), 3);
    EXPECT_EQ(numbers.take(c, true), 4);

    const std::pair<QString, int> cases[] = {{QStringLiteral("12"), 12},      {QStringLiteral(" 7 "), 7},
                                             {QStringLiteral("１２３"), 123}, {QStringLiteral("123456"), -1},
                                             {QStringLiteral("12A"), -1},     {QString(), -1}};
    for (const auto& [text, n] : cases) EXPECT_EQ(RouteNumbers::numberOf(text), n) << text.toStdString();
}

}  // namespace
