// The steps that make a stop pattern into files, each on small hand-made data: zone visits, the
// fare lookup order with the other poles of a station, the loop prices, the cut for the board,
// ticket numbers, the rows and the announcements.

#include "base/Cp932.h"
#include "gtfs/FareBook.h"
#include "gtfs/PatternSteps.h"

#include <gtest/gtest.h>

#include "support/QtPrint.h"

using namespace fb;
using namespace fb::gtfs;

namespace {

constexpr int kRoute = 1, kOther = 2;

// Zones 1..n in a row, and a book built from (route, origin, destination, price) rules.
struct Rule {
    int route, o, d, price;
};
FareBook book(const std::vector<Rule>& rules) {
    FareBook b;
    for (const Rule& r : rules) b.addOd(r.route, r.o, r.d, r.price);
    b.finish({});
    return b;
}
PatternZones line(std::vector<int> zones) {
    PatternZones p;
    p.route = kRoute;
    p.zones = std::move(zones);
    return p;
}

TEST(ZoneVisits, StopsInARowInOneZoneAreOneVisitAndComingBackIsALoop) {
    struct Case {
        std::vector<int> zones;
        std::vector<int> visits;
        bool loop;
    };
    const Case cases[] = {
        {{1, 1, 2, 2, 3}, {0, 0, 1, 1, 2}, false},
        {{1, 2, 1}, {0, 1, 2}, true},
        {{1, 2, 2, 3, 2}, {0, 1, 1, 2, 3}, true},
        {{FareBook::kAny, FareBook::kAny, 4}, {0, 1, 2}, false},  // stops without a zone never merge
    };
    for (const Case& c : cases) {
        const ZoneVisits v = zoneVisits(c.zones);
        EXPECT_EQ(v.visit, c.visits);
        EXPECT_EQ(v.loop, c.loop);
    }
}

TEST(FareLookup, RouteRuleThenNoRouteThenZoneSetThenWildcards) {
    FareBook b;
    b.addOd(kRoute, 1, 2, 150);
    b.addOd(FareBook::kAny, 1, 2, 999);                            // loses to the route's own rule
    b.addOd(FareBook::kAny, 1, 3, 300);                            // no rule of the route: this one
    b.addOd(kOther, 3, 4, 500);                                    // another route's: never
    b.addOd(kRoute, FareBook::kAny, 5, 400);                       // destination only
    b.addOd(FareBook::kAny, FareBook::kAny, FareBook::kAny, 120);  // any trip at all
    b.addContains(0, kRoute, 2);
    b.addContains(0, kRoute, 3);
    b.finish({170});
    const std::vector<int> passed23{2, 3};
    struct Case {
        int o, d;
        const std::vector<int>* passed;
        int price;
        bool exact;
    };
    const Case cases[] = {
        {1, 2, nullptr, 150, true},  {1, 3, nullptr, 300, true},  {2, 3, &passed23, 170, false},
        {4, 5, nullptr, 400, false}, {3, 4, nullptr, 120, false},
    };
    for (const Case& c : cases) {
        const FareBook::Match m = b.find(kRoute, c.o, c.d, c.passed);
        ASSERT_TRUE(m) << c.o << "->" << c.d;
        EXPECT_EQ(m.prices[0], c.price) << c.o << "->" << c.d;
        EXPECT_EQ(m.exact, c.exact) << c.o << "->" << c.d;
    }
}

// The book keeps one price beside each key and the few keys of several prices apart: whatever the
// order the rules come in (route by route, a route's run longer than one sort, routes out of
// order), with room reserved or not, the same rules give the same prices, ascending and distinct.
TEST(FareLookup, OneOrSeveralPricesAKeyWhateverTheOrderOfTheRules) {
    std::vector<Rule> rules;
    for (int o = 1; o <= 600; ++o)  // 600 * 599 rules of route 3: more than one run of sorting
        for (int d = 1; d <= 600; ++d)
            if (o != d) rules.push_back({3, o, d, 100 + (o + d) % 50});
    rules.push_back({3, 7, 9, 90});     // key 7-9 has a second price, after its first run
    rules.push_back({3, 7, 9, 90});     // a repeat counts once
    rules.push_back({3, 7, 9, 500});    // and a third
    rules.push_back({3, 600, 599, 1});  // the last key of the run takes a second price too
    for (int d = 2; d <= 40; ++d) rules.push_back({kRoute, 1, d, 10 * d});
    rules.push_back({kRoute, 1, 5, 45});
    const auto prices = [](const FareBook& b, int route, int o, int d) {
        std::vector<int> v;
        const FareBook::Match m = b.find(route, o, d, nullptr);
        for (int i = 0; i < m.count; ++i) v.push_back(m.prices[i]);
        return v;
    };
    const auto check = [&](const FareBook& b, const char* order) {
        SCOPED_TRACE(order);
        EXPECT_EQ(b.ruleCount(), 600 * 599 + 3 + 39 + 1);
        EXPECT_EQ(prices(b, 3, 7, 9), (std::vector<int>{90, 100 + 16 % 50, 500}));
        EXPECT_EQ(prices(b, 3, 9, 7), (std::vector<int>{100 + 16 % 50}));
        EXPECT_EQ(prices(b, 3, 600, 599), (std::vector<int>{1, 100 + 1199 % 50}));
        EXPECT_EQ(prices(b, 3, 599, 600), (std::vector<int>{100 + 1199 % 50}));
        EXPECT_EQ(prices(b, kRoute, 1, 5), (std::vector<int>{45, 50}));
        EXPECT_EQ(prices(b, kRoute, 1, 40), (std::vector<int>{400}));
        EXPECT_TRUE(prices(b, kRoute, 2, 1).empty());
        EXPECT_TRUE(prices(b, 3, 5, 5).empty());
    };
    // Route 3, then route 1: out of order.
    check(book(rules), "routes out of order");
    // Route 1 first, room reserved.
    std::vector<Rule> inOrder(rules.end() - 40, rules.end());
    inOrder.insert(inOrder.end(), rules.begin(), rules.end() - 40);
    FareBook reserved;
    reserved.reserve(inOrder.size());
    for (const Rule& r : inOrder) reserved.addOd(r.route, r.o, r.d, r.price);
    reserved.finish({});
    check(reserved, "in order, reserved");
    check(book(inOrder), "in order");
}

TEST(PriceAlong, AStopWithoutFaresTakesThoseOfAnotherPoleOfItsStation) {
    // Stop 1 is pole 5 of a station whose pole 6 the rules know; stop 2's zone 7 is known nowhere.
    const FareBook b = book({{kRoute, 1, 6, 200}, {kRoute, 6, 3, 180}, {kRoute, 1, 3, 250}});
    PatternZones p = line({1, 5, 3, 7});
    p.otherPoles = {{}, {6}, {}, {}};
    const PatternFares f = priceAlong(b, p);
    EXPECT_EQ(f.fares.at(0, 1), 200);
    EXPECT_EQ(f.fares.at(1, 2), 180);
    EXPECT_EQ(f.fares.at(0, 2), 250);
    // Only what no pole has is missing: everything to stop 3.
    EXPECT_EQ(f.fares.at(0, 3), kNoFare);
    EXPECT_EQ(f.missing, 3);
    EXPECT_EQ(f.bare, std::vector<int>{3});
}

TEST(PriceAlong, ALoopTakesTheKthLowestPriceAtItsKthMeeting) {
    // 1 -> 2 -> 3 -> 2: the pair (1, 2) is met at one visit and at three; the feed gives two prices.
    struct Case {
        std::vector<Rule> extra;
        int farther;
        bool unsure;
    };
    const Case cases[] = {{{{kRoute, 1, 2, 300}}, 300, false}, {{}, 200, true}};
    for (const Case& c : cases) {
        std::vector<Rule> rules{{kRoute, 1, 2, 200}, {kRoute, 1, 3, 250}};
        rules.insert(rules.end(), c.extra.begin(), c.extra.end());
        const PatternFares f = priceAlong(book(rules), line({1, 2, 3, 2}));
        EXPECT_EQ(f.fares.at(0, 1), 200);
        EXPECT_EQ(f.fares.at(0, 2), 250);
        EXPECT_EQ(f.fares.at(0, 3), c.farther);
        EXPECT_EQ(!f.unsure.empty(), c.unsure);
    }
}

// Fares by distance: every stop opens a new section.
FareMatrix distanceFares(int n) {
    FareMatrix m(n);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n && m.holds(i, j); ++j) m.at(i, j) = static_cast<std::int16_t>(100 + 10 * (j - i));
    return m;
}

TEST(SplitForBoard, CutsWhereCellsOrRowsRunOutAndTheCutStopIsInBothParts) {
    struct Case {
        int stops, maxTickets, maxRows;
        std::vector<PatternPart> parts;
    };
    const Case cases[] = {
        {5, 50, 301, {{0, 4}}},
        {60, 50, 301, {{0, 50}, {50, 59}}},  // ticket 51 would open at stop 50
        {7, 3, 301, {{0, 3}, {3, 6}}},
        {7, 50, 4, {{0, 3}, {3, 6}}},  // four rows a file
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitForBoard(distanceFares(c.stops), c.maxTickets, c.maxRows), c.parts) << c.stops;
    FareMatrix flat(400);
    for (int i = 0; i < 400; ++i)
        for (int j = i + 1; j < 400 && flat.holds(i, j); ++j) flat.at(i, j) = 200;
    EXPECT_EQ(splitForBoard(flat), (std::vector<PatternPart>{{0, 300}, {300, 399}}));
}

TEST(NumberTickets, ANewTicketWhereTheFaresOnwardsChangeAndTheLastStopIssuesNone) {
    // Fares change only from stop 2 on: stops 0 and 1 share ticket 1.
    FareMatrix m(5);
    const int fares[5][5] = {
        {0, 150, 150, 200, 200}, {0, 0, 150, 200, 200}, {0, 0, 0, 150, 150}, {0, 0, 0, 0, 150}, {0, 0, 0, 0, 0}};
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j) m.at(i, j) = static_cast<std::int16_t>(fares[i][j]);
    const PartTickets t = numberTickets(m, {0, 4});
    EXPECT_EQ(t.ticket, (std::vector<int>{1, 1, 2, 2, 2}));
    EXPECT_EQ(t.firstOf, (std::vector<int>{0, 2}));
    // A part starting further on numbers from 1 again.
    EXPECT_EQ(numberTickets(m, {2, 4}).ticket, (std::vector<int>{1, 1, 1}));
}

TEST(FareRecords, FaresFromEachTicketsFirstStopWithBlanksForMissingAndNotIssued) {
    FareMatrix m(3);
    m.at(0, 1) = 150;
    m.at(0, 2) = kNoFare;  // the feed lacks it
    m.at(1, 2) = 120;
    const PartTickets t = numberTickets(m, {0, 2});
    ASSERT_EQ(t.count(), 2);
    const std::vector<QByteArray> names{"A", "B", "C"};
    const std::vector<route::hy3::Record> r = fareRecords(m, {0, 2}, t, names);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].columns[0], 0);  // not yet issued at its own first stop
    EXPECT_EQ(r[1].columns[0], 150);
    EXPECT_EQ(r[1].columns[1], 0);  // ticket 2 is first issued here
    EXPECT_EQ(r[2].columns[0], 0);  // missing: a blank cell, not -1
    EXPECT_EQ(r[2].columns[1], 120);
    EXPECT_EQ(r[2].ticket, r[1].ticket);
    EXPECT_EQ(r[2].nameBytes, QByteArray("C"));
}

TEST(Announcements, GreetTheRealEndAndCallItTheTerminusOnlyThere) {
    const std::vector<QString> spoken{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"),
                                      QStringLiteral("丁")};
    EXPECT_EQ(announcementTexts(spoken, {0, 2}),
              (QStringList{QStringLiteral("ご乗車ありがとうございます。このバスは、丁ゆきです。"),
                           QStringLiteral("次は、乙です。"), QStringLiteral("次は、丙です。")}));
    EXPECT_EQ(announcementTexts(spoken, {2, 3}).last(), QStringLiteral("次は、終点、丁です。"));
}

TEST(TapeFile, OneQuotedRowAStepAfterTheGreetingAndCharactersCp932Lacks) {
    QStringList lost;
    const QByteArray b = tapeFile({QStringLiteral("ようこそ"), QStringLiteral("次は、\"ゔ\"𠮷です。")}, &lost);
    EXPECT_EQ(base::cp932::decode(b), QStringLiteral("\"ようこそ\",0,0\r\n\"次は、ヴ?です。\",1,1\r\n"));
    EXPECT_EQ(lost, QStringList{QStringLiteral("𠮷")});
}

}  // namespace
