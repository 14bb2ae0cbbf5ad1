// The first stage of the importer on small feeds: what the tables hold after reading (stations,
// zones, places, calls in order) and the faults that end the reading, with file and line.

#include "GtfsTestUtil.h"

#include "gtfs/FeedModel.h"

#include <gtest/gtest.h>

#include "support/QtPrint.h"

using namespace fb::gtfs;
using gtfstest::MiniFeed;

namespace {

// The shared starting feed, with no fare files, translations.txt or calendar, so a test adds or
// replaces entries by file name. Stops get their index from their row: ST 0, P1 1, P2 2, B 3. The
// expectations below use those numbers, so a new stop belongs at the end.
MiniFeed baseFeed() {
    MiniFeed f;
    f.files[QStringLiteral("agency.txt")] = QStringLiteral("agency_id,agency_name\nA,試験バス\n");
    f.files[QStringLiteral("stops.txt")] = QStringLiteral(
        "stop_id,stop_name,stop_lat,stop_lon,zone_id,parent_station\n"
        "ST,駅,,,Z1,\n"
        "P1,駅1番,42.5,141.25,,ST\n"  // no zone of its own: the station's
        "P2,駅2番,42.5,,Z2,ST\n"      // half a place is none
        "B,病院,42.6,141.3,Z3,\n");
    // R1 has just a short name and R2 just a long one, and R2 also leaves agency_id empty, so both
    // the route name and the agency name have a fallback to show.
    f.files[QStringLiteral("routes.txt")] =
        QStringLiteral("route_id,agency_id,route_short_name,route_long_name\nR1,A,1,\nR2,,2,長い名前\n");
    f.files[QStringLiteral("trips.txt")] =
        QStringLiteral("route_id,service_id,trip_id,trip_headsign,direction_id\nR1,W,T1,病院,0\nR2,W,T2,駅,1\n");
    // Trips interleaved and out of stop_sequence order.
    f.files[QStringLiteral("stop_times.txt")] = QStringLiteral(
        "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n"
        "T1,08:10:00,08:10:00,B,3\n"
        "T2,09:00:00,09:00:00,B,1\n"
        "T1,08:00:00,08:01:00,P1,1\n"
        "T2,9:05,9:05,P2,2\n"
        "T1,8:77:00,,P2,2\n");
    return f;
}

// Keeps what one reading takes and gives in one place. read() hands res and opt to the log, so the
// error and the warnings are looked up in res afterwards.
struct Read {
    ImportResult res;
    ImportOptions opt;
    FeedModel model;
    bool ok = false;
};

// Runs the first stage alone. A fault shows twice, as false in ok and as text in res.error, so
// tests check ok before they look into the model.
void read(const MiniFeed& f, Read& r) {
    ImportLog log(r.res, r.opt);
    r.ok = readFeedModel(gtfstest::feedOf(f), log, r.model);
}

TEST(FeedModel, TablesHoldStationsZonesPlacesAndCallsByTripInOrder) {
    Read r;
    read(baseFeed(), r);
    ASSERT_TRUE(r.ok) << r.res.error.toStdString();
    const FeedModel& m = r.model;
    ASSERT_EQ(m.stops.size(), 4u);
    // The parent is an index into stops, not an id: P1 names ST, which is row 0.
    EXPECT_EQ(m.stops[1].parent, 0);
    EXPECT_EQ(m.stops[1].zone, m.stops[0].zone);  // the station's zone
    // P2 also lies under ST but names Z2 itself, so a stop's own zone goes before the station's.
    EXPECT_NE(m.stops[2].zone, m.stops[0].zone);
    ASSERT_TRUE(m.stops[1].lat.has_value());
    // Only lat was asserted before lon is dereferenced: this relies on a place being kept as a
    // pair or not at all.
    EXPECT_DOUBLE_EQ(*m.stops[1].lon, 141.25);
    // The file does give P2 a latitude of 42.5; it is dropped because the longitude is empty.
    EXPECT_FALSE(m.stops[2].lat.has_value());
    EXPECT_EQ(m.routeName(0), QStringLiteral("1"));
    EXPECT_EQ(m.routeName(1), QStringLiteral("長い名前"));
    EXPECT_EQ(m.agencyOf(1), QStringLiteral("試験バス"));  // the one operator of the feed
    ASSERT_EQ(m.trips.size(), 2u);
    const Trip& t1 = m.trips[0];
    // An assertion rather than an expectation, since the loop below indexes the calls by this
    // count.
    ASSERT_EQ(t1.count, 3u);
    std::vector<int> stops, seq;
    // A trip owns the calls from first to first + count - 1. In the file T1's rows come as
    // sequence 3, 1, 2 with rows of T2 between them, so 1, 2, 3 here shows both the grouping by
    // trip and the sorting.
    for (std::uint32_t k = 0; k < t1.count; ++k) {
        stops.push_back(m.calls[t1.first + k].stop);
        seq.push_back(static_cast<int>(m.calls[t1.first + k].sequence));
    }
    // These are stop indexes, P1, P2 and B; that they equal the sequence numbers comes from how
    // the feed is laid out.
    EXPECT_EQ(stops, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(seq, (std::vector<int>{1, 2, 3}));
    // 08:01:00 as seconds from midnight, 28860.
    EXPECT_EQ(m.calls[t1.first].departure, 8 * 3600 + 60);
    // 8:77:00 is there but cannot be read, while the departure beside it is empty. The two have
    // different values because a later stage fills in an empty time between stops but leaves out a
    // trip with an unreadable one.
    EXPECT_EQ(m.calls[t1.first + 1].arrival, kBadTime);
    EXPECT_EQ(m.calls[t1.first + 1].departure, kNoTime);
    EXPECT_EQ(m.trips[1].headsign, QStringLiteral("駅"));
    EXPECT_TRUE(gtfstest::warned(r.res, QStringLiteral("stop_times.txt 6 行目: 時刻として読めない")));
    // Without fares, translations or a calendar, the reading goes on with warnings.
    EXPECT_FALSE(m.haveFares);
    EXPECT_TRUE(gtfstest::warned(r.res, QStringLiteral("translations.txt がないため")));
}

// Each case spoils or removes one file of a feed that is otherwise good, so the fault found can
// only be that one.
TEST(FeedModel, FaultsThatMakeTheFeedUnusableNameTheFileAndLine) {
    // An empty text means that the file is removed. The error is a fragment to look for, so some
    // cases leave out the file and line in front of it.
    struct Case {
        QString file, text, error;
    };
    const QString stops = QStringLiteral("stop_id,stop_name\nA,甲\nB,乙\n");
    const QString trips = QStringLiteral("route_id,service_id,trip_id\nR1,W,T1\n");
    const Case cases[] = {
        {QStringLiteral("stops.txt"), QStringLiteral("stop_id,stop_name\nA,甲\nA,乙\n"),
         QStringLiteral("stops.txt 3 行目: stop_id A が重複しています")},
        {QStringLiteral("trips.txt"), QStringLiteral("route_id,service_id,trip_id\nR9,W,T1\n"),
         QStringLiteral("route_id R9 が routes.txt にありません")},
        {QStringLiteral("stop_times.txt"), QStringLiteral("trip_id,stop_id,stop_sequence\nT9,A,1\n"),
         QStringLiteral("trip_id T9 が trips.txt にありません")},
        {QStringLiteral("stop_times.txt"), QStringLiteral("trip_id,stop_id,stop_sequence\nT1,A,1\nT1,B,1\n"),
         QStringLiteral("stop_times.txt 3 行目: この便の stop_sequence 1 は 2 行目にもあります")},
        {QStringLiteral("stop_times.txt"), QStringLiteral("trip_id,stop_id,stop_sequence\nT1,A,x\n"),
         QStringLiteral("stop_sequence「x」は 0 以上の整数ではありません")},
        {QStringLiteral("routes.txt"), QString(), QStringLiteral("routes.txt がありません (必須のファイルです)")},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that the fault of one case does not stay for the next.
        MiniFeed f;
        f.files[QStringLiteral("stops.txt")] = stops;
        f.files[QStringLiteral("routes.txt")] = QStringLiteral("route_id\nR1\n");
        f.files[QStringLiteral("trips.txt")] = trips;
        f.files[QStringLiteral("stop_times.txt")] = QStringLiteral("trip_id,stop_id,stop_sequence\nT1,A,1\nT1,B,2\n");
        // QString::isEmpty is true for a null and for a zero-length string, so this table cannot
        // ask for a file that exists with no bytes.
        if (c.text.isEmpty())
            f.files.remove(c.file);
        else
            f.files[c.file] = c.text;
        Read r;
        read(f, r);
        EXPECT_FALSE(r.ok) << c.error.toStdString();
        EXPECT_TRUE(r.res.error.contains(c.error)) << r.res.error.toStdString() << " / " << c.error.toStdString();
    }
}

// The first form keys a reading by trans_id, here the Japanese name itself. The second names a
// table and a field and then picks by record_id or by field_value. Readings go to separate maps
// accordingly: by stop id, by stop name and by route name.
TEST(FeedModel, TranslationsOfBothEditionsGiveKanaReadingsByIdAndName) {
    // The English row follows the kana one under the same key, so a reader that overlooked the
    // language would end up with Hospital.
    MiniFeed first = baseFeed();
    first.files[QStringLiteral("translations.txt")] =
        QStringLiteral("trans_id,lang,translation\n病院,ja-Hrkt,びょういん\n病院,en,Hospital\n");
    Read a;
    read(first, a);
    ASSERT_TRUE(a.ok) << a.res.error.toStdString();
    EXPECT_EQ(a.model.readingByName.value(QStringLiteral("病院")), QStringLiteral("びょういん"));

    MiniFeed gtfs = baseFeed();
    // The tag is in capitals in one row, ST is picked by record_id and the route by its long name.
    // The English row for ST comes last, where it would overwrite the reading if it were taken.
    gtfs.files[QStringLiteral("translations.txt")] = QStringLiteral(
        "table_name,field_name,language,translation,record_id,field_value\n"
        "stops,stop_name,JA-HRKT,えき,ST,\n"
        "routes,route_long_name,ja-Hrkt,ながいなまえ,,長い名前\n"
        "stops,stop_name,en,Station,ST,\n");
    Read b;
    read(gtfs, b);
    ASSERT_TRUE(b.ok) << b.res.error.toStdString();
    EXPECT_EQ(b.model.readingById.value(QStringLiteral("ST")), QStringLiteral("えき"));
    EXPECT_EQ(b.model.routeReadingByName.value(QStringLiteral("長い名前")), QStringLiteral("ながいなまえ"));
}

// A folder or files in memory have their stop times and fares read at once on two threads; an
// archive has them read one after the other. Whatever the two files hold, both ways give the same
// model, fault, warnings in the same order, and progress.
TEST(FeedModel, StopTimesAndFaresReadTogetherSayWhatOneAfterTheOtherWould) {
    // An empty fareRules or fareAttributes means that the file is not added to the feed.
    struct Case {
        const char* name;
        QString stopTimes, fareRules, fareAttributes;
    };
    const QString goodTimes = QStringLiteral(
        "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n"
        "T1,08:00:00,08:00:00,P1,1\nT1,08:10:00,08:10:00,B,2\n");
    // 8:77:00 is a warning and not a fault, so reading goes on to the fares.
    const QString badTimeWarning = QStringLiteral(
        "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n"
        "T1,08:00:00,08:00:00,P1,1\nT1,8:77:00,,B,2\n");
    // T9 is not in trips.txt, which ends the reading.
    const QString timesFault = QStringLiteral("trip_id,stop_id,stop_sequence\nT9,B,1\n");
    const QString goodRules = QStringLiteral("fare_id,origin_id,destination_id\nF1,Z1,Z3\nF2,Z3,Z1\n");
    // F9 and F8 have no row in the attributes below.
    const QString rulesWarning = QStringLiteral("fare_id,origin_id,destination_id\nF1,Z1,Z3\nF9,Z3,Z1\nF8,Z1,Z1\n");
    // Five values under a header of three columns, and the two extra ones are not empty, which
    // makes the line a fault.
    const QString rulesFault = QStringLiteral("fare_id,origin_id,destination_id\nF1,Z1,Z3,x,y\n");
    // 40000 is above 32767, the highest price the importer takes, so even the case with
    // well-formed files has a warning to compare.
    const QString attributes = QStringLiteral("fare_id,price\nF1,200\nF2,40000\n");
    const Case cases[] = {
        {"both well formed", goodTimes, goodRules, attributes},
        {"warnings from both", badTimeWarning, rulesWarning, attributes},
        {"a fault of the stop times wins over the fares'", timesFault, rulesFault, attributes},
        {"a fault of the fares after the stop times' warning", badTimeWarning, rulesFault, attributes},
        {"no fare attributes", goodTimes, goodRules, QString()},
        {"no fares at all", badTimeWarning, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MiniFeed f = baseFeed();
        f.files[QStringLiteral("stop_times.txt")] = c.stopTimes;
        if (!c.fareRules.isEmpty()) f.files[QStringLiteral("fare_rules.txt")] = c.fareRules;
        if (!c.fareAttributes.isEmpty()) f.files[QStringLiteral("fare_attributes.txt")] = c.fareAttributes;
        // Reads one feed and records its progress as text. The fraction is written with six
        // decimals, so the two lists compare as plain strings. The options and the log live only
        // for this call, as the callback holds a reference to the caller's list.
        const auto readVia = [](const Feed& feed, ImportResult& res, QStringList& progress, FeedModel& model) {
            ImportOptions opt;
            opt.progress = [&progress](const ImportProgress& p) {
                progress << QStringLiteral("%1 %2").arg(p.fraction, 0, 'f', 6).arg(p.phase);
            };
            ImportLog log(res, opt);
            return readFeedModel(feed, log, model);
        };
        // The same files by both routes: in memory, and packed as an archive.
        const Feed together = gtfstest::feedOf(f), oneByOne = Feed::fromZip(f.zip());
        // Without these two checks both feeds might take the same path, and the comparison would
        // show nothing.
        ASSERT_TRUE(together.readsFilesTogether());
        ASSERT_FALSE(oneByOne.readsFilesTogether());
        ImportResult a, b;
        QStringList pa, pb;
        FeedModel ma, mb;
        const bool okA = readVia(together, a, pa, ma), okB = readVia(oneByOne, b, pb, mb);
        EXPECT_EQ(okA, okB);
        EXPECT_EQ(a.error, b.error);
        EXPECT_EQ(a.warnings, b.warnings);
        EXPECT_EQ(a.cancelled, b.cancelled);
        EXPECT_EQ(pa, pb);
        // Models are compared only when both readings succeed; after a fault their contents are
        // not looked at. The comparison is by counts and flags, not call by call.
        if (okA && okB) {
            EXPECT_EQ(ma.calls.size(), mb.calls.size());
            EXPECT_EQ(ma.fares.ruleCount(), mb.fares.ruleCount());
            EXPECT_EQ(ma.haveFares, mb.haveFares);
        }
    }
}

// Seconds may be left out, but minutes need two digits below 60, and blanks are not trimmed. Hours
// go past 24 for trips after midnight: 25:00:00 is 90000 seconds. An empty text is no time, not a
// bad one.
TEST(FeedModel, TimesAndCountsReadOnlyWhenWellFormed) {
    struct Case {
        std::string_view text;
        int seconds;
    };
    const Case times[] = {{"", kNoTime},           {"8:05", 8 * 3600 + 300}, {"08:05:09", 8 * 3600 + 309},
                          {"25:00:00", 25 * 3600}, {"8:60:00", kBadTime},    {"8:5:00", kBadTime},
                          {"ab:00:00", kBadTime},  {"1234:00:00", kBadTime}, {"08:00:00 ", kBadTime}};
    for (const Case& c : times) EXPECT_EQ(parseTime(c.text), c.seconds) << c.text;
    // A leading plus is accepted. Since -1 is the answer for a text that is no count, "-1" gives
    // -1 because it is refused, not because it was read.
    EXPECT_EQ(parseCount("+12"), 12);
    EXPECT_EQ(parseCount("0"), 0);
    EXPECT_EQ(parseCount("-1"), -1);
    EXPECT_EQ(parseCount(""), -1);
    EXPECT_EQ(parseCount("1.5"), -1);
}

}  // namespace
