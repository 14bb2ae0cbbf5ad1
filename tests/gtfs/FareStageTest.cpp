// The fare and cutting stages of the importer on a model made by hand: a stop whose pole has no
// fare takes its station's other pole, a feed without fares leaves every cell blank, the warnings
// of fares the feed lacks are counted per file, and a pattern too long for the board is cut with
// ticket numbers from 1 in every file.

#include "gtfs/Cutting.h"
#include "gtfs/FareStage.h"

#include <gtest/gtest.h>

#include "support/QtPrint.h"

using namespace fb::gtfs;

namespace {

// Stops 0..n-1 named 停留所k in zones 1..n, with fares between the zones given.
FeedModel line(int n, const std::vector<std::tuple<int, int, int>>& fares) {
    FeedModel m;
    for (int k = 0; k < n; ++k) {
        m.stopIds.add("S" + std::to_string(k));
        m.zoneIds.add("Z" + std::to_string(k + 1));
        Stop s;
        s.name = QStringLiteral("停留所%1").arg(k);
        s.zone = k + 1;
        m.stops.push_back(s);
    }
    m.routeIds.add("R1");
    m.routes.push_back({QStringLiteral("1"), {}, {}, {}});
    for (const auto& [o, d, price] : fares) m.fares.addOd(FareBook::kAny, o, d, price);
    m.fares.finish({});
    m.haveFares = !m.fares.empty();
    return m;
}

TEST(FareStage, APoleWithoutFaresTakesTheFaresOfItsStationsOtherPole) {
    FeedModel m = line(2, {{1, 2, 150}, {1, 3, 200}});
    // A station (stop 2) with two poles: 3 in zone 3, which has fares, and 4 in zone 4, which has none.
    const auto add = [&m](const char* id, int zone, int parent) {
        m.stopIds.add(id);
        Stop s;
        s.name = QStringLiteral("駅");
        s.zone = zone;
        s.parent = parent;
        m.stops.push_back(s);
    };
    add("ST", FareBook::kAny, -1);
    add("P3", 3, 2);
    add("P4", 4, 2);
    const FareStage stage(m);
    const PatternFares pf = stage.price(0, {0, 1, 4});
    EXPECT_EQ(pf.fares.at(0, 1), 150);
    EXPECT_EQ(pf.fares.at(0, 2), 200);
    EXPECT_EQ(pf.fares.at(1, 2), kNoFare);
    EXPECT_EQ(pf.missing, 1);
}

TEST(FareStage, AFeedWithoutFaresKnowsNoFareAndWarnsOfNoPair) {
    const FeedModel m = line(4, {});
    ASSERT_FALSE(m.haveFares);
    const PatternFares pf = FareStage(m).price(0, {0, 1, 2, 3});
    EXPECT_EQ(pf.missing, 0);
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) EXPECT_EQ(pf.fares.at(i, j), kNoFare);  // written as blank cells
    ImportResult res;
    ImportOptions opt;
    ImportLog log(res, opt);
    warnFares(log, m, {0, 1, 2, 3}, pf, {{0, 3}}, {1}, QStringLiteral("系統 1"), 0);
    EXPECT_TRUE(res.warnings.isEmpty());
    EXPECT_TRUE(res.missingFares.empty());
}

TEST(FareStage, FaresTheFeedLacksAreCountedPerFileAndTheirStopsNamed) {
    // Stop 3 has no fare to or from any other.
    const FeedModel m = line(4, {{1, 2, 150}, {1, 3, 200}, {2, 3, 150}});
    const std::vector<int> seq{0, 1, 2, 3};
    const PatternFares pf = FareStage(m).price(0, seq);
    EXPECT_EQ(pf.missing, 3);
    ASSERT_EQ(pf.bare, std::vector<int>{3});
    ImportResult res;
    ImportOptions opt;
    ImportLog log(res, opt);
    warnFares(log, m, seq, pf, {{0, 2}, {2, 3}}, {7, 8}, QStringLiteral("系統 7・8"), 0);
    ASSERT_EQ(res.missingFares.size(), 2u);
    EXPECT_EQ(res.missingFares[0].number, 7);
    EXPECT_EQ(res.missingFares[0].routeId, QStringLiteral("R1"));
    EXPECT_EQ(res.missingFares[0].pairs, 0);
    EXPECT_EQ(res.missingFares[1].pairs, 1);  // 2→3, in the second file only
    EXPECT_EQ(res.missingFares[1].stops, QStringList{QStringLiteral("停留所3")});
    EXPECT_EQ(res.missingPairs, 3);
    ASSERT_EQ(res.warnings.size(), 1);
    EXPECT_TRUE(res.warnings[0].startsWith(QStringLiteral("系統 7・8: 運賃の見つからない乗車区間が 3 組あり")));
    EXPECT_TRUE(res.warnings[0].contains(QStringLiteral("停留所3 (S3, zone_id Z4)")));
}

TEST(Cutting, ALongPatternIsCutAtAStopThatEndsOnePartAndStartsTheNext) {
    // Every stop opens a fare section: 7 stops, at most 3 sections a file.
    std::vector<std::tuple<int, int, int>> fares;
    for (int o = 1; o <= 7; ++o)
        for (int d = o + 1; d <= 7; ++d) fares.emplace_back(o, d, 100 * (d - o));
    const FeedModel m = line(7, fares);
    const PatternFares pf = FareStage(m).price(0, {0, 1, 2, 3, 4, 5, 6});
    const std::vector<BoardPart> parts = cutForBoard(pf.fares, 3);
    ASSERT_GE(parts.size(), 2u);
    EXPECT_EQ(parts.front().part.first, 0);
    EXPECT_EQ(parts.back().part.last, 6);
    for (size_t k = 1; k < parts.size(); ++k) EXPECT_EQ(parts[k].part.first, parts[k - 1].part.last);
    for (const BoardPart& p : parts) {
        EXPECT_LE(p.tickets.count(), 3);
        EXPECT_EQ(p.tickets.ticket.front(), 1);
        EXPECT_EQ(p.tickets.ticket.size(), static_cast<size_t>(p.part.last - p.part.first + 1));
    }
    ASSERT_EQ(cutForBoard(pf.fares).size(), 1u);  // the board's own limits hold it

    ImportResult res;
    ImportOptions opt;
    ImportLog log(res, opt);
    warnCut(log, QStringLiteral("系統 5"), {5});
    EXPECT_TRUE(res.warnings.isEmpty());
    warnCut(log, QStringLiteral("系統 5・9"), {5, 9});
    ASSERT_EQ(res.warnings.size(), 1);
    EXPECT_TRUE(res.warnings[0].contains(QStringLiteral("系統 5・9 に分けました")));
}

}  // namespace
