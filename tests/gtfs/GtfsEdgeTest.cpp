// The importer on small feeds made here: long routes, missing fares, names CP932 cannot hold,
// the rule order of fares, numbering, both forms of translations, broken lines.

#include "GtfsTestUtil.h"
#include "base/Cp932.h"
#include "gtfs/GtfsImport.h"
#include "gtfs/ImportJob.h"
#include "timetable/FeedValidity.h"
#include "timetable/ServiceCalendar.h"
#include "timetable/TripTimes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/SmallDisk.h"

#include "support/QtPrint.h"

using namespace fb;
using gtfstest::fileBytes;
using gtfstest::findRoute;
using gtfstest::lineFeed;
using gtfstest::MiniFeed;
using gtfstest::snapshot;
using gtfstest::warned;

namespace {

// Goes through a real folder, so reading from disk is covered as well. The folder is gone on
// return; the tests read the output from the result.
gtfs::ImportResult importMini(const MiniFeed& f) {
    QTemporaryDir dir;
    f.write(dir.path());
    return gtfs::importFeed(gtfs::readFeed(dir.path()));
}

QStringList tapeLines(const gtfs::ImportResult& r, int number) {
    return base::cp932::decode(fileBytes(r, QStringLiteral("%1tp.csv").arg(number)))
        .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Fares by distance: every stop opens a new fare section.
MiniFeed distanceFeed(int n, const QString& shortName) {
    QStringList rules, attrs;
    // A ride of d stops costs 100 + 10 * d, so one stop is 110 and two are 120.
    for (int d = 1; d < n; ++d) attrs << QStringLiteral("F%1,%2,JPY,0,0").arg(d).arg(100 + 10 * d);
    // One rule for each pair of stops in travel order. Each stop has its own zone, so 60 stops
    // need 1770 rules.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) rules << QStringLiteral("F%1,R1,Z%2,Z%3,").arg(j - i).arg(i).arg(j);
    return lineFeed(n, rules, attrs, {}, shortName);
}

// A route has room for 50 sections and here each stop but the last opens one. The first part takes
// stops 0 to 50 and the second stops 50 to 59, so the cut stop ends one and starts the other.
TEST(GtfsLongRoutes, MoreThanFiftySectionsAreCutIntoPartsThatShareTheCutStop) {
    const gtfs::ImportResult r = importMini(distanceFeed(60, QStringLiteral("7")));
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    ASSERT_EQ(r.routes.size(), 2u);
    const gtfs::RouteEntry* a = findRoute(r, QStringLiteral("R1"), 1);
    const gtfs::RouteEntry* b = findRoute(r, QStringLiteral("R1"), 2);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->number, 7);  // the route's own number goes to the first part
    // The second part cannot have 7 as well and takes the lowest free number.
    EXPECT_EQ(b->number, 1);
    EXPECT_EQ(a->stops, 51);
    // One less than the stops, because nobody boards at the last stop of a part and so it opens no
    // section.
    EXPECT_EQ(a->tickets, 50);
    EXPECT_EQ(a->records.back().name(), QStringLiteral("停留所５０"));
    EXPECT_EQ(a->records.back().ticket, 50);
    for (int t = 1; t <= 50; ++t)  // ticket t boarded at stop t-1, alighting at stop 50
        EXPECT_EQ(a->records.back().columns[static_cast<size_t>(t - 1)], 100 + 10 * (50 - (t - 1))) << t;
    // Stops 50 to 59, counting the shared one again: 51 + 10 is one more than the 60 of the route.
    EXPECT_EQ(b->stops, 10);
    EXPECT_EQ(b->tickets, 9);
    EXPECT_EQ(b->records.front().name(), QStringLiteral("停留所５０"));
    // Sections are numbered afresh in each part. Column 0 is boarding at stop 50, nine stops
    // before the end: 100 + 90. Column 8 is boarding at stop 58, one stop before it: 110.
    EXPECT_EQ(b->records.back().columns[0], 190);
    EXPECT_EQ(b->records.back().columns[8], 110);
    EXPECT_TRUE(warned(r, QStringLiteral("系統 7・1 に分けました")));
    // Only the real end of the route is announced as the terminus.
    EXPECT_EQ(tapeLines(r, 7).back(), QStringLiteral("\"次は、停留所50です。\",1,1"));
    EXPECT_EQ(tapeLines(r, 1).back(), QStringLiteral("\"次は、終点、停留所59です。\",1,1"));
    // The greeting of the first part names the end of the whole route too, not the stop where it
    // was cut.
    EXPECT_EQ(tapeLines(r, 7).front(),
              QStringLiteral("\"ご乗車ありがとうございます。このバスは、停留所59ゆきです。\",0,0"));
}

// With one fare there is a single section, so here the number of rows forces the cut. The first
// part has stops 0 to 300 and the second starts again at 300, which leaves it 20 rows.
TEST(GtfsLongRoutes, MoreStopsThanTheBoardHoldsAreCutAtRow301) {
    const gtfs::ImportResult r =
        importMini(lineFeed(320, {QStringLiteral("FLAT,R1,,,")}, {QStringLiteral("FLAT,200,JPY,0,0")}));
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    ASSERT_EQ(r.routes.size(), 2u);
    EXPECT_EQ(r.routes[0].stops, 301);
    EXPECT_EQ(r.routes[1].stops, 20);
    EXPECT_EQ(r.routes[1].records.front().name(), QStringLiteral("停留所３００"));
    for (const auto& e : r.routes) {
        EXPECT_EQ(e.tickets, 1);  // one flat fare: one section
        EXPECT_EQ(e.records.back().columns[0], 200);
        // Parses the file that was made and compares its count of rows with the entry, so the
        // summary and the file cannot drift apart.
        EXPECT_EQ(route::hy3::parse(fileBytes(r, QStringLiteral("%1.hy3").arg(e.number))).count, e.stops);
    }
}

// A feed without fares still imports. It falls into a single section with zero in the columns, and
// what makes this visible to the user is the warning.
TEST(GtfsFares, WithoutFareFilesEveryFareIsBlankAndTheUserIsWarned) {
    const gtfs::ImportResult r = importMini(lineFeed(5, {}, {}));
    ASSERT_TRUE(r.error.isEmpty());
    ASSERT_EQ(r.routes.size(), 1u);
    EXPECT_TRUE(warned(r, QStringLiteral("運賃はすべて空欄 (0)")));
    // What that means on the board, and what to do about it.
    EXPECT_TRUE(warned(r, QStringLiteral("盤の運賃の欄には何も出ません")));
    EXPECT_TRUE(warned(r, QStringLiteral("hy3 dump で CSV にして運賃を書き込み、hy3 build で .hy3 に戻してください")));
    const auto& rec = r.routes[0].records;
    for (size_t i = 0; i < rec.size(); ++i) {
        EXPECT_EQ(rec[i].ticket, 1);
        EXPECT_EQ(rec[i].columns[0], 0);
        EXPECT_EQ(rec[i].columns[1], 0);
    }
    EXPECT_TRUE(r.missingFares.empty());  // nothing to name: the feed has no fares at all
}

TEST(GtfsFares, OptionalFilesShippedEmptyCountAsMissing) {
    // No bytes, a BOM with one line break, and line breaks alone: none of these has a header, and
    // none may be reported as a broken table.
    for (const char* empty : {"", "\xEF\xBB\xBF\r\n", "\n\n"}) {
        // The fare rules stay in the feed and only their prices go, so a rule without any price
        // table has to end in blank fares.
        MiniFeed f = lineFeed(3, {QStringLiteral("A,R1,,,")}, {QStringLiteral("A,200,JPY,0,0")});
        f.files[QStringLiteral("fare_attributes.txt")] = QString::fromUtf8(empty);
        f.files[QStringLiteral("translations.txt")] = QString::fromUtf8(empty);
        const gtfs::ImportResult r = importMini(f);
        ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        ASSERT_EQ(r.routes.size(), 1u);
        EXPECT_EQ(r.routes[0].records[2].columns[0], 0);
        EXPECT_TRUE(warned(r, QStringLiteral("運賃はすべて空欄 (0)")));
        EXPECT_TRUE(warned(r, QStringLiteral("translations.txt がない")));
    }
}

// A fare is looked up in three steps: the rules of the route, then the rules that name no route,
// then the sets of zones passed. With 4 stops there are 6 pairs, and each step has a pair that
// shows it.
TEST(GtfsFares, RouteRulesThenRulesOfNoRouteThenZoneSets) {
    // The two CT rows together form one set, Z1 and Z2. A ride from stop 1 to stop 2 passes
    // exactly these and costs 170.
    const gtfs::ImportResult r = importMini(
        lineFeed(4,
                 {QStringLiteral("RT,R1,Z0,Z1,"), QStringLiteral("ANY,,Z0,Z1,"), QStringLiteral("NR,,Z0,Z2,"),
                  QStringLiteral("CT,R1,,,Z1"), QStringLiteral("CT,R1,,,Z2"), QStringLiteral("OTHER,R9,Z2,Z3,")},
                 {QStringLiteral("RT,150,JPY,0,0"), QStringLiteral("ANY,999,JPY,0,0"), QStringLiteral("NR,300,JPY,0,0"),
                  QStringLiteral("CT,170,JPY,0,0"), QStringLiteral("OTHER,500,JPY,0,0")}));
    ASSERT_TRUE(r.error.isEmpty());
    const auto& rec = r.routes.at(0).records;
    // Stop 1 opens section 2 (170 onwards against 300 from stop 0); stop 2 has only unknown fares
    // onwards, like stop 1, so it stays in section 2.
    EXPECT_EQ(rec[1].ticket, 2);
    EXPECT_EQ(rec[2].ticket, 2);
    EXPECT_EQ(rec[1].columns[0], 150);  // the route's own rule, not the 999 of no route
    EXPECT_EQ(rec[2].columns[0], 300);  // no rule of the route: the rule of no route
    EXPECT_EQ(rec[2].columns[1], 170);  // zones Z1 and Z2 passed: the contains_id fare
    EXPECT_EQ(rec[3].columns[0], 0);    // another route's rule does not apply: blank
    EXPECT_EQ(rec[3].columns[1], 0);
    // The pairs without a fare are those ending at stop 3, boarded at stops 0, 1 and 2; the other
    // three have a price.
    EXPECT_TRUE(warned(r, QStringLiteral("3 組")));
    ASSERT_EQ(r.missingFares.size(), 1u);
    EXPECT_EQ(r.missingFares[0].pairs, 3);
    // The three missing pairs share their destination, and it is listed once.
    EXPECT_EQ(r.missingFares[0].stops, QStringList{QStringLiteral("停留所3")});
}

// When a route comes back to a zone, one origin and destination can have several prices. They are
// handed out in order: the first arrival takes the first price and the second arrival the second.
TEST(GtfsFares, ALoopTakesTheNthPriceOfAnOriginAndDestinationAtItsNthMeeting) {
    struct Case {
        QStringList secondPrice;  // a second Z0->Z1 fare, or none
        int farther;              // fare S0 -> S3 (the second call in Z1)
        bool warn;
    };
    // With a second rule the farther call costs 300 and nothing is said. Without it the 200 is
    // used again, and the user is warned that the stop is passed twice.
    const Case cases[] = {{{QStringLiteral("B,R1,Z0,Z1,")}, 300, false}, {{}, 200, true}};
    for (const Case& c : cases) {
        // Price B stays in the attributes in both cases; it is the rule that makes it apply to the
        // pair.
        MiniFeed f = lineFeed(
            4, QStringList{QStringLiteral("A,R1,Z0,Z1,"), QStringLiteral("C,R1,Z0,Z2,")} + c.secondPrice,
            {QStringLiteral("A,200,JPY,0,0"), QStringLiteral("B,300,JPY,0,0"), QStringLiteral("C,250,JPY,0,0")});
        // S1 and S3 share both name and zone, with Z2 between them, so Z1 is really left and
        // entered again.
        f.files[QStringLiteral("stops.txt")] =
            QStringLiteral("stop_id,stop_name,zone_id\nS0,甲,Z0\nS1,乙,Z1\nS2,丙,Z2\nS3,乙,Z1\n");
        const gtfs::ImportResult r = importMini(f);
        ASSERT_TRUE(r.error.isEmpty());
        const auto& rec = r.routes.at(0).records;
        EXPECT_EQ(rec[1].columns[0], 200);
        EXPECT_EQ(rec[2].columns[0], 250);
        EXPECT_EQ(rec[3].columns[0], c.farther);
        EXPECT_EQ(warned(r, QStringLiteral("乙 を 2 度以上通ります")), c.warn);
    }
}

// Entering a zone is what counts as a visit. S2 and S3 follow each other in Z1, so both take the
// first price, 200, and the 210 of rule D must not show up anywhere.
TEST(GtfsFares, StopsInARowInOneZoneAreOneVisitNotALoop) {
    // A zone fare feed: two stops in Z0, two in Z1, then Z2. Z0->Z1 has a second, dearer rule.
    MiniFeed f =
        lineFeed(5,
                 {QStringLiteral("A,R1,Z0,Z1,"), QStringLiteral("D,R1,Z0,Z1,"), QStringLiteral("B,R1,Z0,Z2,"),
                  QStringLiteral("C,R1,Z1,Z2,"), QStringLiteral("E,R1,Z0,Z0,"), QStringLiteral("E,R1,Z1,Z1,")},
                 {QStringLiteral("A,200,JPY,0,0"), QStringLiteral("D,210,JPY,0,0"), QStringLiteral("B,300,JPY,0,0"),
                  QStringLiteral("C,250,JPY,0,0"), QStringLiteral("E,150,JPY,0,0")});
    f.files[QStringLiteral("stops.txt")] =
        QStringLiteral("stop_id,stop_name,zone_id\nS0,甲,Z0\nS1,乙,Z0\nS2,丙,Z1\nS3,丁,Z1\nS4,戊,Z2\n");
    const gtfs::ImportResult r = importMini(f);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_FALSE(warned(r, QStringLiteral("2 度以上通ります"))) << r.warnings.join(QLatin1Char('\n')).toStdString();
    const auto& rec = r.routes.at(0).records;
    // S1 has the same fares onwards as S0 and stays in section 1. S2 is the first stop in Z1 and
    // opens section 2, which the last stop keeps.
    const int tickets[] = {1, 1, 2, 2, 2};
    // Row 2 is a ride inside Z0 and takes the 150 of rule E.
    const int fromFirst[] = {0, 150, 200, 200, 300};  // ticket 1, boarded in Z0
    // Zero up to the row where the section opens; from there 150 within Z1 and 250 to Z2.
    const int fromThird[] = {0, 0, 0, 150, 250};      // ticket 2, boarded in Z1
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(rec[k].ticket, tickets[k]) << "row " << k + 1;
        EXPECT_EQ(rec[k].columns[0], fromFirst[k]) << "row " << k + 1;
        EXPECT_EQ(rec[k].columns[1], fromThird[k]) << "row " << k + 1;
    }
}

TEST(GtfsNames, NamesCp932CannotHoldAreReportedNotDropped) {
    // The names differ in what goes wrong: a character with no counterpart, one that can be spelt
    // out, a dash with two code points, a plain name, and one with quotes and a "%2" that
    // QString::arg would take for a place to fill.
    const gtfs::ImportResult r =
        importMini(lineFeed(5, {}, {},
                            {QStringLiteral("𠮷野家前"), QStringLiteral("Ⅻ番地"), QStringLiteral("青葉台〜中央"),
                             QStringLiteral("普通"), QStringLiteral("第%2\"埠頭\"")}));
    ASSERT_TRUE(r.error.isEmpty());
    const auto& rec = r.routes.at(0).records;
    // The character takes two UTF-16 units but gives one question mark, full-width like the rest
    // of the board's text.
    EXPECT_EQ(rec[0].name(), QStringLiteral("？野家前"));
    EXPECT_EQ(rec[1].name(), QStringLiteral("ＸＩＩ番地"));
    EXPECT_EQ(rec[2].name(), QStringLiteral("青葉台～中央"));  // the same dash as CP932 spells it
    EXPECT_TRUE(warned(r, QStringLiteral("「𠮷」はシフトJISにない")));
    EXPECT_TRUE(warned(r, QStringLiteral("「Ⅻ」を「XII」")));
    // The dash is exchanged without a warning, because the reader sees the same name.
    EXPECT_FALSE(warned(r, QStringLiteral("青葉台")));
    const QStringList tape = tapeLines(r, r.routes[0].number);
    // The spoken text keeps the replacement in half-width letters, while the board has it in
    // full-width ones.
    EXPECT_TRUE(tape.at(1).contains(QStringLiteral("XII番地")));
    // Quotes would end the text early on the tape; the rest is kept as it stands.
    EXPECT_EQ(tape.at(4), QStringLiteral("\"次は、終点、第%2埠頭です。\",1,1"));
    // On the board the quotes do no harm and are kept in full-width form.
    EXPECT_EQ(rec[4].name(), QStringLiteral("第％２＂埠頭＂"));
}

TEST(GtfsNames, ANameTooLongForARecordIsCutWholeWithAWarning) {
    // The same rule as hy3 build: 40,000 double-byte characters are cut at 65,534 bytes.
    const gtfs::ImportResult r = importMini(
        lineFeed(3, {}, {}, {QString(40000, QChar(0x99C5)), QStringLiteral("中町"), QStringLiteral("終点")}));
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    const route::hy3::Parsed p = route::hy3::parse(fileBytes(r, QStringLiteral("1.hy3")));
    ASSERT_EQ(p.count, 3);
    // 65,534 bytes is 32,767 characters of two bytes each; a cut one byte later would leave half a
    // character.
    EXPECT_EQ(p.records[0].nameBytes.size(), 65534);
    EXPECT_EQ(p.records[0].name(), QString(32767, QChar(0x99C5)));
    EXPECT_TRUE(warned(r, QStringLiteral("の名前の長すぎるため 65534 バイトで切りました (系統 1)")))
        << r.warnings.join(QLatin1Char('\n')).toStdString();
}

// The board draws two bytes to a cell: a half-width character left in a name would cut every
// character after it in halves, so names get full-width forms; the spoken text keeps its own.
TEST(GtfsNames, HalfWidthCharactersBecomeFullWidthSoNoCellIsSplit) {
    // feed is the name as the feed has it, board the name expected in the record.
    struct Case {
        QString feed, board;
    };
    // A half-width kana and its voicing mark are two characters and must become one. A blank
    // becomes the full-width space, and the tilde the full-width dash.
    const Case cases[] = {
        {QStringLiteral("大沢1丁目"), QStringLiteral("大沢１丁目")},
        {QStringLiteral("NHK前"), QStringLiteral("ＮＨＫ前")},
        {QStringLiteral("ｼﾞｬｽｺ前"), QStringLiteral("ジャスコ前")},
        {QStringLiteral("駅前 北口(A-1)"), QStringLiteral("駅前　北口（Ａ－１）")},
        {QStringLiteral("ﾊﾟｰｸ~ﾀｳﾝ"), QStringLiteral("パーク～タウン")},
    };
    QStringList names;
    for (const Case& c : cases) names << c.feed;
    const gtfs::ImportResult r = importMini(lineFeed(static_cast<int>(std::size(cases)), {}, {}, names));
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    const auto& rec = r.routes.at(0).records;
    ASSERT_EQ(rec.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(rec[i].name(), cases[i].board) << "row " << i + 1;
        // An even count of bytes means that the name fills whole cells.
        EXPECT_EQ(rec[i].nameBytes.size() % 2, 0) << "row " << i + 1;
    }
    // The change of width is not reported: it applies to ordinary names and would bury the
    // warnings that matter.
    EXPECT_FALSE(warned(r, QStringLiteral("大沢")));  // nothing the user must check
    EXPECT_EQ(tapeLines(r, r.routes[0].number).at(1), QStringLiteral("\"次は、NHK前です。\",1,1"));
}

// Five trips over the same stops make one route. T1 and T2 reach the timetable; T3, T4 and T5 are
// each left out for a reason of their own, and each reason has its warning.
TEST(GtfsTimes, EveryTripOfAFileWithItsTimesAndTheDaysItsServiceRuns) {
    MiniFeed f = lineFeed(4, {}, {});
    f.files[QStringLiteral("trips.txt")] = QStringLiteral(
        "route_id,service_id,trip_id,direction_id,trip_headsign\nR1,W,T1,0,終点\nR1,N,T2,0,\nR1,W,T3,0,\nR1,W,T4,0,"
        "\nR1,W,T5,0,\n");
    QString times = QStringLiteral("trip_id,arrival_time,departure_time,stop_id,stop_sequence\n");
    // One row for each trip, T1 to T5, with a time for each of the four stops. The loop below
    // writes it as both arrival and departure.
    const char* rows[][4] = {
        {"08:00:00", "", "", "08:30:00"},                  // the feed leaves two stops without times
        {"24:50:00", "25:00:00", "25:10:00", "25:20:00"},  // after midnight
        {"08:00:00", "8時", "08:20:00", "08:30:00"},       // not a time
        {"09:00:00", "08:50:00", "09:20:00", "09:30:00"},  // backwards
        {"", "08:10:00", "08:20:00", "08:30:00"},          // no time at the first stop
    };
    for (int t = 0; t < 5; ++t)
        for (int k = 0; k < 4; ++k)
            times +=
                QStringLiteral("T%1,%2,%2,S%3,%4\n").arg(t + 1).arg(QString::fromUtf8(rows[t][k])).arg(k).arg(k + 1);
    f.files[QStringLiteral("stop_times.txt")] = times;
    f.files[QStringLiteral("calendar.txt")] = QStringLiteral(
        "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\nW,1,1,1,1,1,0,0,"
        "20240401,20250331\n");
    f.files[QStringLiteral("calendar_dates.txt")] =
        QStringLiteral("service_id,date,exception_type\nW,20240429,2\nN,20240429,1\n");
    const gtfs::ImportResult r = importMini(f);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    ASSERT_EQ(r.routes.size(), 1u);
    // Counts the trips of the feed that follow this pattern, including the three that the
    // timetable leaves out.
    EXPECT_EQ(r.routes[0].trips, 5);
    // T1 alone has a headsign in this feed; the blank ones do not stop it from being used.
    EXPECT_EQ(r.routes[0].headsign, QStringLiteral("終点"));
    // The 4 is the number of rows in the route, which each trip read back has to match.
    const timetable::TripTable t = timetable::readTrips(fileBytes(r, QStringLiteral("1times.csv")), 4);
    ASSERT_TRUE(t.problems.isEmpty()) << t.problems.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(t.trips.size(), 2u);
    EXPECT_EQ(t.trips[0].tripId, QStringLiteral("T1"));
    EXPECT_EQ(t.trips[0].headsign, QStringLiteral("終点"));
    // The half hour from 08:00 to 08:30 is spread over three steps of 600 seconds, so the two
    // empty stops get 08:10 and 08:20.
    const int expected1[] = {8 * 3600, 8 * 3600 + 600, 8 * 3600 + 1200, 8 * 3600 + 1800};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(t.trips[0].calls[static_cast<size_t>(k)].arrival, expected1[k]) << k;
        EXPECT_EQ(t.trips[0].calls[static_cast<size_t>(k)].departure, expected1[k]) << k;
    }
    EXPECT_EQ(t.trips[1].tripId, QStringLiteral("T2"));
    // 25:20:00 stays 91,200 seconds and is not wrapped to 01:20, so the trip still belongs to the
    // service day it began on.
    EXPECT_EQ(t.trips[1].calls[3].departure, 25 * 3600 + 1200);
    EXPECT_TRUE(warned(r, QStringLiteral("時刻として読めない arrival_time か departure_time があるため")));
    EXPECT_TRUE(
        warned(r, QStringLiteral("系統 1 (路線 R1「試験線」停留所0→停留所3): 便 T4 の時刻が途中で前より早くなるため")));
    // A trip left out for an empty end is counted too, not only one with times that cannot be read.
    EXPECT_TRUE(
        warned(r, QStringLiteral("系統 1 (路線 R1「試験線」停留所0→停留所3): 便 T5 は始発か終着の時刻が空のため、"
                                 "時刻表 (Ntimes.csv) に入れません (5 便のうち 1 便)")));
    const timetable::CalendarRead c = timetable::readServices(fileBytes(r, gtfs::kServicesFile));
    ASSERT_TRUE(c.problems.isEmpty());
    // 26 April 2024 is a Friday inside the range, so the weekly pattern decides.
    EXPECT_TRUE(c.calendar.runsOn(QStringLiteral("W"), QDate(2024, 4, 26)));
    // 29 April is a Monday, on which W would run; the exception of type 2 takes that day out.
    EXPECT_FALSE(c.calendar.runsOn(QStringLiteral("W"), QDate(2024, 4, 29)));
    // N has no row in calendar.txt and runs only through its added date of type 1.
    EXPECT_TRUE(c.calendar.runsOn(QStringLiteral("N"), QDate(2024, 4, 29)));
}

// The publisher's dates are kept beside the routes; a feed without them, or with dates that do not
// read, writes none, so that the calendar's range is what the program shows.
TEST(GtfsFeedInfo, ThePublishersDatesAreKeptAndBadOnesLeaveTheCalendarToSay) {
    // A null from or to stands for a date that is not given.
    const struct {
        const char* feedInfo;  // nullptr: no feed_info.txt
        QDate from, to;
        bool warns;
    } cases[] = {
        {"feed_publisher_name,feed_publisher_url,feed_lang,feed_start_date,feed_end_date,feed_version\n"
         "Code for Muroran,https://example.org,ja,20200401,20210401,V1\n",
         QDate(2020, 4, 1), QDate(2021, 4, 1), false},
        {"feed_publisher_name,feed_lang,feed_end_date\nX,ja,20251231\n", {}, QDate(2025, 12, 31), false},
        {nullptr, {}, {}, false},
        {"feed_publisher_name,feed_start_date,feed_end_date\nX,2020-04-01,20210401\n", {}, {}, true},
        {"feed_publisher_name,feed_start_date,feed_end_date\nX,20210401,20200401\n", {}, {}, true},
    };
    // A single missing date leaves the other in use, as in the second case. A date in the wrong
    // form, or an end before the start, drops both, even where one of them reads well, and is
    // warned about.
    for (const auto& c : cases) {
        MiniFeed f = lineFeed(3, {}, {});
        if (c.feedInfo) f.files[QStringLiteral("feed_info.txt")] = QString::fromUtf8(c.feedInfo);
        const gtfs::ImportResult r = importMini(f);
        ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        const timetable::FeedValidity v = timetable::readFeedInfo(fileBytes(r, timetable::kFeedInfoFile));
        EXPECT_EQ(v.from, c.from) << (c.feedInfo ? c.feedInfo : "none");
        EXPECT_EQ(v.to, c.to) << (c.feedInfo ? c.feedInfo : "none");
        EXPECT_EQ(warned(r, QStringLiteral("feed_info.txt")), c.warns) << (c.feedInfo ? c.feedInfo : "none");
    }
}

// Times have to be cut with the rows: each part gets those of its own stops, and the shared stop
// has the same time in both.
TEST(GtfsTimes, EachPartOfACutPatternHasTheTimesOfItsOwnRows) {
    MiniFeed f = distanceFeed(60, QStringLiteral("7"));
    QString times = QStringLiteral("trip_id,arrival_time,departure_time,stop_id,stop_sequence\n");
    // One stop a minute from 08:00, so stop k is reached k minutes past eight.
    for (int k = 0; k < 60; ++k)
        times += QStringLiteral("T1,%1,%1,S%2,%3\n").arg(timetable::formatTime(8 * 3600 + 60 * k)).arg(k).arg(k + 1);
    f.files[QStringLiteral("stop_times.txt")] = times;
    const gtfs::ImportResult r = importMini(f);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    ASSERT_EQ(r.routes.size(), 2u);
    // The last argument is the number of rows in the part, 51 for the first and 10 for the second.
    const timetable::TripTable a = timetable::readTrips(fileBytes(r, QStringLiteral("7times.csv")), 51);
    const timetable::TripTable b = timetable::readTrips(fileBytes(r, QStringLiteral("1times.csv")), 10);
    ASSERT_EQ(a.trips.size(), 1u);
    ASSERT_EQ(b.trips.size(), 1u);
    EXPECT_EQ(a.trips[0].calls.back().departure, 8 * 3600 + 50 * 60);
    EXPECT_EQ(b.trips[0].calls.front().departure, 8 * 3600 + 50 * 60);  // the cut stop starts the next part
    // Stop 59, the end of the route, at 08:59.
    EXPECT_EQ(b.trips[0].calls.back().departure, 8 * 3600 + 59 * 60);
}

// The number of warnings has to stay bounded for a feed with thousands of faults, and the good
// route must still come through.
TEST(GtfsFiles, AFeedOfCountlessFaultsKeepsAFewThousandWarnings) {
    // 5,000 routes without trips and 3,000 prices out of range: each is named, up to a bound.
    MiniFeed f = lineFeed(3, {QStringLiteral("A,R1,,,")}, {QStringLiteral("A,200,JPY,0,0")});
    QString routes = QStringLiteral("route_id\nR1\n"), attrs = QStringLiteral("fare_id,price\nA,200\n");
    for (int i = 0; i < 5000; ++i) routes += QStringLiteral("X%1\n").arg(i);
    for (int i = 0; i < 3000; ++i) attrs += QStringLiteral("B%1,99999\n").arg(i);
    f.files[QStringLiteral("routes.txt")] = routes;
    f.files[QStringLiteral("fare_attributes.txt")] = attrs;
    const gtfs::ImportResult r = importMini(f);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.warnings.filter(QStringLiteral("範囲外")),
              QStringList{QStringLiteral("fare_attributes.txt 3・4・5・6・7 行目 ほか 2995 行: price が 0 から 32767 "
                                         "の範囲外のため、その運賃は使いません。"
                                         "その運賃の乗車区間は、盤の運賃の欄が空欄になります")});
    // 2000 warnings and one closing line that says how many more there were.
    EXPECT_LE(r.warnings.size(), 2001);
    EXPECT_TRUE(r.warnings.last().startsWith(QStringLiteral("ほかに警告が "))) << r.warnings.last().toStdString();
    EXPECT_EQ(r.routes.size(), 1u);
}

// Trips of a route with the same stops in the same order share one number; another order gets its
// own. A number taken from the route's short name is used once, and the others fill in from 1.
TEST(GtfsNumbering, PatternsAndRoutesGetUniqueNumbers) {
    MiniFeed f = lineFeed(3, {}, {});
    // R1 and R2 both ask for 10, abc is no number, and the last short name is written in
    // full-width digits.
    f.files[QStringLiteral("routes.txt")] = QStringLiteral(
        "route_id,route_short_name,route_long_name\nR1,10,一号線\nR2,10,二号線\nR3,abc,三号線\nR4,１２,四号線\n");
    f.files[QStringLiteral("trips.txt")] =
        QStringLiteral("route_id,trip_id,direction_id\nR1,T1,0\nR1,T2,0\nR1,T3,1\nR2,T4,0\nR3,T5,0\nR4,T6,0\n");
    QString times = QStringLiteral("trip_id,stop_id,stop_sequence\n");
    // The trip id, then the index of each stop in order: "T3:210" calls at S2, S1 and S0.
    const char* orders[] = {"T1:012", "T2:012", "T3:210", "T4:01", "T5:12", "T6:02"};
    for (const char* o : orders) {
        const QString s = QString::fromLatin1(o);
        // Starts at 3 to pass over the id and the colon. The sequence numbers come out as 10, 20,
        // 30, so they do not have to be consecutive.
        for (int k = 3; k < s.size(); ++k)
            times += QStringLiteral("%1,S%2,%3\n").arg(s.left(2)).arg(s.at(k)).arg((k - 2) * 10);
    }
    f.files[QStringLiteral("stop_times.txt")] = times;
    const gtfs::ImportResult r = importMini(f);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    ASSERT_EQ(r.routes.size(), 5u);  // T1 and T2 are one pattern
    // R1 takes its 10 and its return direction gets 1. R2 finds 10 taken and gets 2, R3 gets 3,
    // and R4 keeps the 12 read from its full-width digits.
    const int expected[] = {10, 1, 2, 3, 12};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(r.routes[i].number, expected[i]) << r.routes[i].routeId.toStdString();
    // Entry 1 is T3, which runs backwards and so starts at stop 2.
    EXPECT_EQ(r.routes[1].firstStop, QStringLiteral("停留所2"));
    EXPECT_EQ(r.routes[1].direction, QStringLiteral("1"));
}

TEST(GtfsReadings, TranslationsOfTheGtfsFormByStopIdOrByName) {
    MiniFeed f = lineFeed(3, {}, {}, {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    // S1 is matched by its id and the third stop by its name. The English row for S1 follows the
    // kana one and must not replace it.
    f.files[QStringLiteral("translations.txt")] = QStringLiteral(
        "table_name,field_name,language,translation,record_id,record_sub_id,field_value\n"
        "stops,stop_name,ja-Hrkt,おつ,S1,,\n"
        "stops,stop_name,en,Otsu,S1,,\n"
        "stops,stop_name,ja-Hrkt,へい,,,丙\n");
    const gtfs::ImportResult r = importMini(f);
    ASSERT_TRUE(r.error.isEmpty());
    const QStringList lines = tapeLines(r, r.routes.at(0).number);
    ASSERT_EQ(lines.size(), 3);
    // The reading takes the place of the name in the spoken text and is turned from hiragana into
    // katakana.
    EXPECT_EQ(lines[1], QStringLiteral("\"次は、オツです。\",1,1"));
    EXPECT_EQ(lines[2], QStringLiteral("\"次は、終点、ヘイです。\",1,1"));
}

TEST(GtfsReadings, TheLanguageTagMatchesInAnyLetterCase) {
    // Both forms of the file, each with two spellings of the tag, so the comparison has to ignore
    // case in either reader.
    const char* forms[] = {
        "trans_id,lang,translation\n乙,ja-hrkt,おつ\n丙,JA-HRKT,へい\n",
        "table_name,field_name,language,translation,record_id,field_value\n"
        "stops,stop_name,ja-hrkt,おつ,S1,\nstops,stop_name,Ja-Hrkt,へい,,丙\n",
    };
    for (const char* form : forms) {
        MiniFeed f = lineFeed(3, {}, {}, {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
        f.files[QStringLiteral("translations.txt")] = QString::fromUtf8(form);
        const gtfs::ImportResult r = importMini(f);
        ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        const QStringList lines = tapeLines(r, r.routes.at(0).number);
        ASSERT_EQ(lines.size(), 3) << form;
        EXPECT_EQ(lines[1], QStringLiteral("\"次は、オツです。\",1,1")) << form;
        EXPECT_EQ(lines[2], QStringLiteral("\"次は、終点、ヘイです。\",1,1")) << form;
    }
}

TEST(GtfsReadings, AReadingCp932CannotHoldIsSpokenAlikeOrReported) {
    MiniFeed f = lineFeed(3, {}, {}, {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    // The first reading begins with a hiragana that CP932 lacks, but its katakana is in CP932. The
    // second has a kanji with no counterpart at all.
    f.files[QStringLiteral("translations.txt")] =
        QStringLiteral("trans_id,lang,translation\n乙,ja-Hrkt,ゔぃれっじ\n丙,ja-Hrkt,𠮷のや\n");
    const gtfs::ImportResult r = importMini(f);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    const QStringList lines = tapeLines(r, r.routes.at(0).number);
    ASSERT_EQ(lines.size(), 3);
    // Turning the reading into katakana comes before the check against CP932, so nothing is lost
    // and no warning is due.
    EXPECT_EQ(lines[1], QStringLiteral("\"次は、ヴィレッジです。\",1,1"));
    // The spoken text gets a half-width question mark, where a name on the board gets a full-width
    // one.
    EXPECT_EQ(lines[2], QStringLiteral("\"次は、終点、?ノヤです。\",1,1"));
    EXPECT_TRUE(warned(r, QStringLiteral("系統 1 の放送文 (1tp.csv): 「𠮷」はシフトJISにない")));
    EXPECT_FALSE(warned(r, QStringLiteral("ゔ")));
}

TEST(GtfsNames, AFeedFileSavedInShiftJisIsReadAsShiftJis) {
    MiniFeed f = lineFeed(3, {}, {});
    QTemporaryDir dir;
    f.write(dir.path());
    QFile stops(QDir(dir.path()).filePath(QStringLiteral("stops.txt")));
    ASSERT_TRUE(stops.open(QIODevice::WriteOnly));
    // Written over the UTF-8 file that f made; the name is CP932, and the rest is ASCII and reads
    // the same either way.
    stops.write(QByteArray("stop_id,stop_name\nS0,") + base::cp932::encode(QStringLiteral("駅前")).bytes +
                "\nS1,B\nS2,C\n");
    // Closed before the import, so that the bytes have left QFile's buffer.
    stops.close();
    const gtfs::ImportResult r = gtfs::importFeed(gtfs::readFeed(dir.path()));
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.routes.at(0).records[0].name(), QStringLiteral("駅前"));
    EXPECT_EQ(r.warnings.filter(QStringLiteral("シフトJIS (CP932) として読みました")),
              QStringList{QStringLiteral("stops.txt は UTF-8 でないため、シフトJIS (CP932) として読みました")});
}

TEST(GtfsFiles, FilesSavedByASpreadsheetReadAsTheirRows) {
    // BOM, CR LF, quoted and reordered columns, blank lines and lines of bare commas, stop_sequence
    // out of order and with gaps, no direction_id.
    MiniFeed f;
    // The name of S0 holds a comma and a blank inside its quotes; both belong to the name and must
    // not split the row.
    f.files[QStringLiteral("stops.txt")] = QStringLiteral(
        "\uFEFF\"zone_id\",\"stop_name\",\"stop_id\"\r\nZ0,\"駅前, "
        "北口\",S0\r\n,,\r\n\r\nZ1,中町,S1\r\nZ2,終点,S2\r\n,,\r\n");
    f.files[QStringLiteral("routes.txt")] = QStringLiteral("route_long_name,route_id\r\n本線,R1\r\n,\r\n");
    f.files[QStringLiteral("trips.txt")] = QStringLiteral("trip_id,route_id,service_id\r\nT1,R1,W\r\n");
    // The rows come as 30, 2, 17 and have to be sorted by value into S0, S1, S2; the gaps do not
    // matter.
    f.files[QStringLiteral("stop_times.txt")] =
        QStringLiteral("stop_sequence,stop_id,trip_id\r\n30,S2,T1\r\n,,\r\n2,S0,T1\r\n17,S1,T1\r\n");
    // A quoted price with a decimal part of zero reads as 210.
    f.files[QStringLiteral("fare_attributes.txt")] = QStringLiteral("fare_id,price\r\nA,\"210.0\"\r\n,\r\n");
    f.files[QStringLiteral("fare_rules.txt")] = QStringLiteral("route_id,fare_id\r\nR1,A\r\n,\r\n");
    const gtfs::ImportResult r = importMini(f);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    ASSERT_EQ(r.routes.size(), 1u);
    const auto& rec = r.routes[0].records;
    ASSERT_EQ(rec.size(), 3u);
    // The comma and the blank from inside the quotes are still there, in their full-width forms.
    EXPECT_EQ(rec[0].name(), QStringLiteral("駅前，　北口"));
    EXPECT_EQ(rec[1].name(), QStringLiteral("中町"));
    EXPECT_EQ(rec[2].name(), QStringLiteral("終点"));
    EXPECT_EQ(rec[2].ticket, 1);
    EXPECT_EQ(rec[2].columns[0], 210);
    // Without the column the direction is empty, not "0".
    EXPECT_EQ(r.routes[0].direction, QString());
}

// Spreadsheets tend to leave commas at the end of a line. Extra fields are dropped when they are
// empty, while one with text is a fault, as the broken lines further down show.
TEST(GtfsFiles, EmptyFieldsPastTheHeaderAreIgnored) {
    MiniFeed f = lineFeed(3, {QStringLiteral("A,R1,,,,,")}, {QStringLiteral("A,230,JPY,0,0,,")});
    // The second row has an extra field with just a blank in it, which counts as empty too, and
    // the third has no extra field.
    f.files[QStringLiteral("stop_times.txt")] =
        QStringLiteral("trip_id,stop_id,stop_sequence\nT1,S0,1,\nT1,S1,2, ,\nT1,S2,3\n");
    const gtfs::ImportResult r = importMini(f);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    ASSERT_EQ(r.routes.at(0).records.size(), 3u);
    EXPECT_EQ(r.routes[0].records[2].columns[0], 230);
}

TEST(GtfsFiles, AFeedOneFolderDownIsFoundInAFolderAsInAZip) {
    QTemporaryDir dir;
    const MiniFeed f = lineFeed(3, {}, {});
    f.write(dir.filePath(QStringLiteral("unpacked/feed-2024")));
    // A second folder beside the feed, like the one macOS adds to its archives; it must not keep
    // the feed from being found.
    QDir().mkpath(dir.filePath(QStringLiteral("unpacked/__MACOSX")));
    QFile zip(dir.filePath(QStringLiteral("feed.zip")));
    ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
    zip.write(f.zip(QStringLiteral("feed-2024")));
    // Closing writes out what is still buffered; the import reads the file by its path.
    zip.close();
    QFile backslashed(dir.filePath(QStringLiteral("windows.zip")));  // entries named feed-2024\stops.txt
    ASSERT_TRUE(backslashed.open(QIODevice::WriteOnly));
    // The same archive with a backslash between folder and name, which has to be taken as a
    // separator.
    backslashed.write(f.zip(QStringLiteral("feed-2024"), QLatin1Char('\\')));
    backslashed.close();
    for (const QString& feed : {dir.filePath(QStringLiteral("unpacked")), zip.fileName(), backslashed.fileName()}) {
        const gtfs::ImportResult r = gtfs::importFeed(gtfs::readFeed(feed));
        ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        ASSERT_EQ(r.routes.size(), 1u);
        EXPECT_EQ(r.routes[0].stops, 3);
    }
}

// One damaged feed: a file to replace or remove and a part of the message it must cause.
struct Broken {
    const char* file;
    const char* text;      // replaces the file; null removes it
    const char* expected;  // in the error
};

// Has no state of its own; it carries the parameter to the test.
class GtfsBroken : public ::testing::TestWithParam<Broken> {};

// The feed has a fare, so a fault in the fare files is reached as well. Whatever file is at fault,
// the result must hold no output files.
TEST_P(GtfsBroken, IsReportedWithFileAndLineAndNothingIsWritten) {
    MiniFeed f = lineFeed(3, {QStringLiteral("A,R1,Z0,Z1,")}, {QStringLiteral("A,200,JPY,0,0")});
    const Broken& b = GetParam();
    if (b.text)
        f.files[QString::fromLatin1(b.file)] = QString::fromUtf8(b.text);
    else
        f.files.remove(QString::fromLatin1(b.file));
    const gtfs::ImportResult r = importMini(f);
    EXPECT_TRUE(r.error.contains(QString::fromUtf8(b.expected))) << r.error.toStdString();
    EXPECT_TRUE(r.files.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, GtfsBroken,
    ::testing::Values(
        Broken{"stops.txt", "stop_id,stop_name\nS0,甲\nS1,\"乙\nS2,丙\n", "stops.txt 3 行目"},
        Broken{"stops.txt", "stop_id,stop_lat\nS0,1\n", "stops.txt 1 行目: 列 stop_name"},
        Broken{"stop_times.txt", "trip_id,stop_id,stop_sequence\nT1,S0,1\nT1,S1,2\nT1,S2,3,extra\n",
               "stop_times.txt 4 行目"},
        Broken{"stop_times.txt", "trip_id,stop_id,stop_sequence\nT1,S9,1\n", "stop_times.txt 2 行目: stop_id S9"},
        Broken{"stop_times.txt", "trip_id,stop_id,stop_sequence\nT1,S0,1\nT1,S1,x\n", "stop_times.txt 3 行目"},
        Broken{"stop_times.txt", "trip_id,stop_id,stop_sequence\nT1,S0,1\nT1,S1,2\nT1,S2,1\n", "stop_times.txt 4 行目"},
        Broken{"trips.txt", "route_id,trip_id\nR1,T1\nR2,T2\n", "trips.txt 3 行目: route_id R2"},
        Broken{"fare_attributes.txt", "fare_id,price\nA,abc\n", "fare_attributes.txt 2 行目"},
        Broken{"trips.txt", nullptr, "trips.txt がありません"},
        Broken{"stop_times.txt", nullptr, "stop_times.txt がありません"}),
    [](const ::testing::TestParamInfo<Broken>& tc) {
        // A test name cannot hold a dot, so the extension goes, and the underscores are taken out
        // with it. The index keeps names apart when a file occurs more than once: the third case
        // becomes "stoptimes_2".
        QString n = QString::fromLatin1(tc.param.file).section(QLatin1Char('.'), 0, 0);
        n.remove(QLatin1Char('_'));
        return QStringLiteral("%1_%2").arg(n).arg(tc.index).toStdString();
    });

// The path is put together by the compiler, so FB_BINARY_DIR must be a string literal.
QString hy3Program() { return QStringLiteral(FB_BINARY_DIR "/tools/hy3/hy3"); }

// Runs the whole command once: exit code, progress and summary on the error stream, and the exact
// set of files written.
TEST(GtfsCommand, ImportsAFeedAndSummarises) {
    QTemporaryDir dir;
    // A fare rule with no route and no zones applies to any ride, so the four stops share one
    // fare.
    lineFeed(4, {QStringLiteral("A,,,,")}, {QStringLiteral("A,180,JPY,0,0")})
        .write(dir.filePath(QStringLiteral("feed")));
    // Two levels down, and neither folder exists yet, so the command has to make both.
    const QString out = dir.filePath(QStringLiteral("out/board"));
    QProcess p;
    p.start(hy3Program(), {QStringLiteral("import-gtfs"), dir.filePath(QStringLiteral("feed")), out});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("路線 1/1"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("1 系統"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("停留所 4 行"))) << err.toStdString();
    // Hidden files are listed too, so a temporary file left in the folder would show up here.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')),
              QStringLiteral("1.hy3 1stops.csv 1times.csv 1tp.csv feed_info.csv names.csv readings.csv routes.csv "
                             "services.csv ticket.4SP"));
    // Nothing of the staging is left beside the folder.
    EXPECT_EQ(
        QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{QStringLiteral("board")});
}

// A translated tape belongs to the route it was made for. When a new import writes that route
// again the old translation no longer fits, so it is taken out and the user is told.
TEST(GtfsCommand, ATapeInAnotherLanguageLeftByAnEarlierImportIsTakenOutAndNamed) {
    QTemporaryDir dir;
    lineFeed(4, {QStringLiteral("A,,,,")}, {QStringLiteral("A,180,JPY,0,0")})
        .write(dir.filePath(QStringLiteral("feed")));
    const QString out = dir.filePath(QStringLiteral("out"));
    // A first import makes the folder one that an import has written, before the two extra tapes
    // are put in.
    ASSERT_TRUE(gtfs::runImport({dir.filePath(QStringLiteral("feed")), out, {}}).error.isEmpty());
    // The feed gives a single route, number 1, so only the first of these belongs to a route that
    // is written again. Each file closes at the end of its round, before the command starts.
    for (const char* name : {"1tp.en.csv", "2tp.en.csv"}) {
        QFile f(QDir(out).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("line,text\r\n1,This bus is bound for an older feed.\r\n");
    }
    QProcess p;
    p.start(hy3Program(), {QStringLiteral("import-gtfs"), dir.filePath(QStringLiteral("feed")), out});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("1 件を消しました")) && err.contains(QStringLiteral(": 1tp.en.csv")))
        << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("1tp.en.csv"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("2tp.en.csv"))));  // not a route written now
}

TEST(GtfsCommand, ABrokenFeedLeavesTheOutputFolderAsItWas) {
    QTemporaryDir dir;
    MiniFeed f = lineFeed(4, {}, {});
    f.files[QStringLiteral("stop_times.txt")] += QStringLiteral("T1,08:00:00,08:00:00,S0,\"9\n");
    f.write(dir.filePath(QStringLiteral("feed")));
    const QString out = dir.filePath(QStringLiteral("out"));
    // The folder already holds a file under a name that an import would write, so a write ahead of
    // the check would show in its contents.
    QDir().mkpath(out);
    QFile old(QDir(out).filePath(QStringLiteral("1.hy3")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QProcess p;
    p.start(hy3Program(), {QStringLiteral("import-gtfs"), dir.filePath(QStringLiteral("feed")), out});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("stop_times.txt 6 行目")));
    // The old file and nothing else: neither new output nor a staging folder, hidden or not.
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("1.hy3")});
    // The name alone would not show that the file was replaced, so its bytes are read again.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

TEST(GtfsCommand, AFeedThatYieldsNoRouteFailsAndWritesNothing) {
    QTemporaryDir dir;
    MiniFeed f = lineFeed(4, {QStringLiteral("A,,,,")}, {QStringLiteral("A,180,JPY,0,0")});
    // A header with no rows is a well-formed table, so the reading finds no fault; it is the lack
    // of any route that must fail the command.
    f.files[QStringLiteral("stop_times.txt")] =
        QStringLiteral("trip_id,arrival_time,departure_time,stop_id,stop_sequence\n");
    f.write(dir.filePath(QStringLiteral("feed")));
    const QString out = dir.filePath(QStringLiteral("out"));
    lineFeed(4, {QStringLiteral("A,,,,")}, {QStringLiteral("A,180,JPY,0,0")})
        .write(dir.filePath(QStringLiteral("good")));
    // Fills the folder with a good import first, so there is something to lose.
    ASSERT_TRUE(gtfs::runImport({dir.filePath(QStringLiteral("good")), out, {}}).error.isEmpty());
    const QMap<QString, QByteArray> before = snapshot(out);
    QProcess p;
    p.start(hy3Program(), {QStringLiteral("import-gtfs"), dir.filePath(QStringLiteral("feed")), out});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("系統が 1 つもできないため取り込みません"))) << err.toStdString();
    // Compares names and contents with those before the run, so a file added, removed or changed
    // would show.
    EXPECT_EQ(snapshot(out), before);
}

#if defined(FB_HAVE_SMALL_DISK)
// Built only where the test support can offer a small disk.
TEST(GtfsCommand, AFullDiskIsSaidAsSuchNamingTheFeed) {
    QTemporaryDir dir;
    const QString disk = dir.filePath(QStringLiteral("disk"));
    QDir().mkpath(disk);
    // The feed lies outside the small disk and so takes none of its room; 200 stops make the
    // output large enough to fill it.
    lineFeed(200, {QStringLiteral("A,,,,")}, {QStringLiteral("A,180,JPY,0,0")})
        .write(dir.filePath(QStringLiteral("feed")));
    // Lives to the end of the test, so the disk is still there when its contents are listed below.
    const fbtest::SmallDisk small(disk, 16);
    // Mounting may not be permitted where the tests run, which says nothing about the importer, so
    // the test is skipped and not failed.
    if (!small.usable()) GTEST_SKIP() << "cannot mount a small disk here";
    QProcess p;
    p.start(hy3Program(),
            {QStringLiteral("import-gtfs"), dir.filePath(QStringLiteral("feed")), disk + QStringLiteral("/out")});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(
        err.contains(dir.filePath(QStringLiteral("feed")) + QStringLiteral(": ディスクがいっぱいのため取り込めません")))
        << err.toStdString();
    // The failure must not come out as an unknown error.
    EXPECT_FALSE(err.contains(QStringLiteral("未知"))) << err.toStdString();
    // What was written before the disk filled up has to be taken away again, and the output folder
    // must not appear.
    EXPECT_TRUE(QDir(disk).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}
#endif

}  // namespace
