// The importer on the real feed of 道南バス: one route checked stop by stop against the feed's
// files, the fares against fare_rules.txt, the readings of the announcements and the index.

#include "GtfsTestUtil.h"
#include "base/Cp932.h"
#include "base/Csv.h"
#include "base/Messages.h"
#include "gtfs/GtfsImport.h"
#include "gtfs/OutputFolder.h"
#include "gtfs/StopNames.h"
#include "route/AnnouncementFile.h"
#include "route/FareTable.h"
#include "route/RouteRules.h"
#include "settings/SettingsRecord.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

#include "support/QtPrint.h"

using namespace fb;
using gtfstest::fileBytes;
using gtfstest::findRoute;

namespace {

QString feedDir() { return QStringLiteral(FB_SHARED_DIR "/gtfs/donanbus"); }

class DonanFeed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QDir(feedDir()).exists()) return;
        result_ = new gtfs::ImportResult(gtfs::importFeed(gtfs::readFeed(feedDir())));
    }
    static void TearDownTestSuite() {
        delete result_;
        result_ = nullptr;
    }
    void SetUp() override {
        if (!result_) GTEST_SKIP() << "feed not present: " << feedDir().toStdString();
        ASSERT_TRUE(result_->error.isEmpty()) << result_->error.toStdString();
    }
    static const gtfs::ImportResult& r() { return *result_; }

    // 市民会館線　往 (route 101500), trip 101500_weekday_1 of stop_times.txt.
    static const gtfs::RouteEntry& kaikan() {
        const gtfs::RouteEntry* e = findRoute(r(), QStringLiteral("101500"));
        if (!e) throw std::runtime_error("route 101500 missing");
        return *e;
    }

    static gtfs::ImportResult* result_;
};
gtfs::ImportResult* DonanFeed::result_ = nullptr;

TEST_F(DonanFeed, StopsOfOneRouteInTravellingOrderWithTheirNamesAndSections) {
    // stop_times.txt for 101500_weekday_1, names from stops.txt; sections worked out from the
    // route's rows of fare_rules.txt: the fares onwards change at 0142_A, 0171_A and 0175_A.
    struct Row {
        const char* name;
        int ticket;
    };
    const Row expected[] = {
        {"室蘭フェリーターミナル", 1},
        {"入江臨海公園", 1},
        {"市港湾部前", 1},
        {"室蘭観光協会前", 1},
        {"室蘭駅前", 1},
        {"市役所前", 1},
        {"市立病院前", 1},
        {"ＮＨＫ前", 1},
        {"日鋼記念病院前", 2},
        {"母恋駅前", 2},
        {"ラッパ森", 2},
        {"御前水", 3},
        {"御崎アパート前", 3},
        {"御崎駅前", 3},
        {"鉄原前", 3},
        {"トヨタ前", 4},
        {"大沢１丁目", 4},
        {"輪西駅前", 4},
        {"日本製鉄前", 4},
        {"室蘭市市民会館前", 4},
        {"潮見公園入口", 4},
        {"東町５丁目", 4},
        {"工業団地", 4},
        {"室蘭警察署前", 4},
        {"汐見", 4},
        {"東町ターミナル", 4},
    };
    const gtfs::RouteEntry& e = kaikan();
    ASSERT_EQ(e.records.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(e.records[i].name(), QString::fromUtf8(expected[i].name)) << "row " << i + 1;
        EXPECT_EQ(e.records[i].ticket, expected[i].ticket) << "row " << i + 1;
    }
    EXPECT_EQ(e.tickets, 4);

    // What the board loads is what was built.
    const route::hy3::Parsed p = route::hy3::parse(fileBytes(r(), QStringLiteral("%1.hy3").arg(e.number)));
    ASSERT_EQ(p.count, 26);
    EXPECT_EQ(p.records[19].name(), QStringLiteral("室蘭市市民会館前"));
    EXPECT_EQ(p.records[19].columns, e.records[19].columns);
}

TEST_F(DonanFeed, FaresComeFromTheRouteRulesOfTheFirstStopOfEachTicket) {
    struct Case {
        int row, ticket, fare;
        const char* rule;  // the line of fare_rules.txt it comes from
    };
    const Case cases[] = {
        {26, 1, 290, "k_290,101500,0122_A,0211_A"},
        {9, 1, 210, "k_210,101500,0122_A,0142_A"},
        {13, 1, 250, "k_250,101500,0122_A,0172_A"},
        {19, 1, 250, "k_250,101500,0122_A,0178_A"},
        {20, 2, 250, "k_250,101500,0142_A,0184_A"},
        {26, 2, 250, "k_250,101500,0142_A,0211_A"},
        {13, 3, 210, "k_210,101500,0171_A,0172_A"},
        {26, 3, 250, "k_250,101500,0171_A,0211_A"},
        {26, 4, 210, "k_210,101500,0175_A,0211_A"},
        // Not issued yet: at its own first stop and before it.
        {1, 1, 0, ""},
        {12, 3, 0, ""},
        {11, 3, 0, ""},
        {16, 4, 0, ""},
    };
    const gtfs::RouteEntry& e = kaikan();
    for (const Case& c : cases)
        EXPECT_EQ(e.records[static_cast<size_t>(c.row - 1)].columns[static_cast<size_t>(c.ticket - 1)], c.fare)
            << "row " << c.row << " ticket " << c.ticket << " " << c.rule;
    // Cells of tickets the route never issues, and the data columns past the fares, stay 0.
    for (const auto& rec : e.records)
        for (int k = 5; k <= route::hy3::kColumns; ++k) ASSERT_EQ(rec.columns[static_cast<size_t>(k - 1)], 0);
}

TEST_F(DonanFeed, ARouteOfMoreStopsThanCellsFitsByFareSection) {
    // げんき館資料館線　往 (107600): 64 stops of trip 107600_weekday_1, 24 fare sections worked out
    // from the route's rows of fare_rules.txt.
    const int tickets[] = {1,  1,  1,  2,  2,  2,  2,  2,  2,  2,  3,  4,  5,  5,  6,  7,  7,  7,  7,  8,  8,  9,
                           10, 10, 10, 10, 10, 11, 11, 11, 12, 13, 13, 13, 13, 14, 15, 16, 16, 17, 17, 18, 19, 19,
                           19, 19, 20, 20, 20, 21, 21, 22, 22, 22, 23, 23, 24, 24, 24, 24, 24, 24, 24, 24};
    const gtfs::RouteEntry* e = findRoute(r(), QStringLiteral("107600"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->parts, 1);
    ASSERT_EQ(e->records.size(), std::size(tickets));
    for (size_t i = 0; i < std::size(tickets); ++i) EXPECT_EQ(e->records[i].ticket, tickets[i]) << "row " << i + 1;
    EXPECT_EQ(e->tickets, 24);
    EXPECT_EQ(e->records.front().name(), QStringLiteral("石川町げんき館前"));
    EXPECT_EQ(e->records.back().name(), QStringLiteral("資料館前"));
    struct Case {
        int row, ticket, fare;
        const char* rule;
    };
    const Case cases[] = {
        {64, 1, 660, "k_660,107600,0620_A,0643_A"},   // ticket 1 from 石川町げんき館前
        {40, 5, 440, "k_440,107600,0921_B,0453_A"},   // ticket 5 from 陣屋 (row 13)
        {64, 24, 160, "k_160,107600,0581_A,0643_A"},  // ticket 24 from 中央町5丁目 (row 57)
        {30, 12, 0, ""},                              // ticket 12 starts at row 31
    };
    for (const Case& c : cases)
        EXPECT_EQ(e->records[static_cast<size_t>(c.row - 1)].columns[static_cast<size_t>(c.ticket - 1)], c.fare)
            << "row " << c.row << " ticket " << c.ticket << " " << c.rule;
}

TEST_F(DonanFeed, AnnouncementsSpeakTheKanaReadingsAndStepTheBoard) {
    const gtfs::RouteEntry& e = kaikan();
    const QString text = base::cp932::decode(fileBytes(r(), QStringLiteral("%1tp.csv").arg(e.number)));
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 26);  // a greeting, then one row for every stop after the first
    // The feed's hiragana readings in katakana, which the speech's dictionary reads as written.
    EXPECT_EQ(lines[0],
              QStringLiteral("\"ご乗車ありがとうございます。このバスは、ヒガシマチターミナルゆきです。\",0,0"));
    EXPECT_EQ(lines[1], QStringLiteral("\"次は、イリエリンカイコウエンです。\",1,1"));
    EXPECT_EQ(lines[7], QStringLiteral("\"次は、エヌエイチケーマエです。\",1,1"));     // NHK前
    EXPECT_EQ(lines[16], QStringLiteral("\"次は、オオサワイッチョウメです。\",1,1"));  // 大沢1丁目
    EXPECT_EQ(lines[25], QStringLiteral("\"次は、終点、ヒガシマチターミナルです。\",1,1"));
}

TEST_F(DonanFeed, IndexListsEveryFileWithAUniqueRouteNumber) {
    const QByteArray bytes = fileBytes(r(), QStringLiteral("routes.csv"));
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const base::csv::Table t = base::csv::parse(QString::fromUtf8(bytes));
    ASSERT_TRUE(t.error.isEmpty());
    ASSERT_EQ(t.lines.size(), 75u);  // header and the 74 routes of routes.txt, one pattern each
    EXPECT_EQ(t.lines[0].fields.join(QLatin1Char(',')),
              QStringLiteral("route_number,route_id,route_name,direction,first_stop,last_stop,stops,tickets,part,"
                             "agency_name,headsign,route_name_kana,first_stop_kana,last_stop_kana,"
                             "route_short_name,trips,route_name_en,headsign_en,first_stop_en,last_stop_en"));
    QSet<int> numbers;
    for (size_t i = 1; i < t.lines.size(); ++i) {
        const int n = t.lines[i].fields[0].toInt();
        EXPECT_TRUE(n >= 1 && n <= 99999);
        EXPECT_FALSE(numbers.contains(n)) << n;
        numbers.insert(n);
        EXPECT_FALSE(fileBytes(r(), QStringLiteral("%1.hy3").arg(n)).isEmpty());
        EXPECT_FALSE(fileBytes(r(), QStringLiteral("%1tp.csv").arg(n)).isEmpty());
    }
    const gtfs::RouteEntry& e = kaikan();
    bool found = false;
    for (const base::csv::Line& l : t.lines)
        if (l.fields.value(1) == QLatin1String("101500")) {
            found = true;
            // trips.txt has 101500_weekday_1 and 101500_weekend_1, over the same stops.
            EXPECT_EQ(l.fields, (QStringList{QString::number(e.number),
                                             QStringLiteral("101500"),
                                             QStringLiteral("市民会館線　往"),
                                             QStringLiteral("1"),
                                             QStringLiteral("室蘭フェリーターミナル"),
                                             QStringLiteral("東町ターミナル"),
                                             QStringLiteral("26"),
                                             QStringLiteral("4"),
                                             QString(),
                                             QStringLiteral("道南バス株式会社"),
                                             QString(),
                                             QString(),
                                             QStringLiteral("むろらんふぇりーたーみなる"),
                                             QStringLiteral("ひがしまちたーみなる"),
                                             QString(),
                                             QStringLiteral("2"),
                                             QString(),
                                             QString(),
                                             QStringLiteral("Muroran Ferry Terminal"),
                                             QStringLiteral("Higashi-machi Terminal")}));
        }
    EXPECT_TRUE(found);
}

TEST_F(DonanFeed, AStopWhosePoleHasNoFareTakesTheFaresOfItsStationsOtherPole) {
    // Trips of 102400 call at 工大 pole 0391_A, the 18th stop; fare_rules.txt of the route knows
    // only pole 0391_B of that station (parent_station 0391): k_250,102400,0211_C,0391_B.
    const gtfs::RouteEntry* e = findRoute(r(), QStringLiteral("102400"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->records[17].name(), QStringLiteral("工大"));
    EXPECT_EQ(e->records[17].columns[0], 250);
    for (const gtfs::MissingFares& m : r().missingFares) EXPECT_NE(m.routeId, QLatin1String("102400"));
}

TEST_F(DonanFeed, FaresTheFeedReallyLacksAreBlankAndNamedInTheSummary) {
    // 131700 calls at 水元団地中央 (0403_A) and うぐいす台団地入口 (0404_A), stations of one pole
    // that no rule of the route names.
    const gtfs::MissingFares* missing = nullptr;
    for (const gtfs::MissingFares& m : r().missingFares)
        if (m.routeId == QLatin1String("131700")) missing = &m;
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->stops, (QStringList{QStringLiteral("水元団地中央"), QStringLiteral("うぐいす台団地入口")}));
    const gtfs::RouteEntry* e = findRoute(r(), QStringLiteral("131700"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(missing->number, e->number);
    int row = -1;
    for (size_t i = 0; i < e->records.size(); ++i)
        if (e->records[i].name() == QStringLiteral("水元団地中央")) row = static_cast<int>(i);
    ASSERT_GT(row, 0);
    for (int t = 0; t < gtfs::kMaxTickets; ++t)
        EXPECT_GE(e->records[static_cast<size_t>(row)].columns[static_cast<size_t>(t)], 0);
    bool named = false;
    for (const QString& w : r().warnings)
        if (w.contains(QStringLiteral("運賃の見つからない")) && w.contains(QLatin1String("131700")))
            named = w.contains(QStringLiteral("系統 %1 ").arg(e->number)) && w.contains(QLatin1String("0403_A"));
    EXPECT_TRUE(named) << r().warnings.join(QLatin1Char('\n')).toStdString();
    // Each such warning says what the board shows and how the cells are filled.
    for (const QString& w : r().warnings.filter(QStringLiteral("運賃の見つからない"))) {
        EXPECT_TRUE(w.contains(QStringLiteral("乗った停留所の整理券番号の運賃の欄に何も出ません"))) << w.toStdString();
        EXPECT_TRUE(w.contains(QStringLiteral("fare_rules.txt")) && w.contains(QStringLiteral("hy3 build")))
            << w.toStdString();
    }
    int total = 0;
    for (const gtfs::MissingFares& m : r().missingFares) total += m.pairs;
    EXPECT_EQ(total, r().missingPairs);
}

TEST_F(DonanFeed, ALoopMeetingOneZoneTwiceTakesTheFeedsPricesInOrder) {
    // Trips of 106700 call at 東町中央 (0221_C) second and again 31st; fare_rules.txt gives two
    // fares from 東町ターミナル (0211_C) to it: k_210 and k_320.
    const gtfs::RouteEntry* e = findRoute(r(), QStringLiteral("106700"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->records[1].name(), QStringLiteral("東町中央"));
    EXPECT_EQ(e->records[30].name(), QStringLiteral("東町中央"));
    EXPECT_EQ(e->records[1].columns[0], 210);
    EXPECT_EQ(e->records[30].columns[0], 320);
    int loops = 0;
    for (const QString& w : r().warnings)
        if (w.contains(QStringLiteral("2 度以上通ります"))) {
            ++loops;
            EXPECT_FALSE(w.contains(QLatin1String("106700")));
        }
    EXPECT_EQ(loops, 2);  // 109210 and 110210 meet 絵鞆2丁目 twice with one fare for both
}

TEST_F(DonanFeed, EveryWrittenRouteLoadsFromSectionOneAndItsTapeStepsItToTheEnd) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        gtfs::OutputFolder out(dir.path());
        ASSERT_TRUE(out.begin());
        for (const gtfs::OutputFile& f : r().files) ASSERT_TRUE(out.put(f.name, f.bytes));
        ASSERT_TRUE(out.commit()) << out.error().toStdString();
    }
    for (const gtfs::RouteEntry& e : r().routes) {
        route::FareTable table;
        base::RecordingSink sink;
        ASSERT_EQ(route::loadRoute(table, dir.path(), QString::number(e.number), 1, sink), route::LoadResult::Loaded)
            << e.number;
        EXPECT_EQ(table.FareCount, e.stops);
        EXPECT_LE(e.tickets, gtfs::kMaxTickets);
        EXPECT_EQ(table.FareRows(e.stops).StopName, e.lastStop);
        // Playing the tape through steps the board from the first stop to the last, one stop a row.
        const route::tapefile::ReadResult tape =
            route::tapefile::read(route::tapefile::pathFor(dir.path(), QString::number(e.number)));
        ASSERT_TRUE(tape.ok) << e.number;
        ASSERT_EQ(static_cast<int>(tape.rows.size()), e.stops) << e.number;
        EXPECT_EQ(tape.rows.front().StepFlag, 0);
        settings::SettingsRecord settings;
        for (size_t k = 1; k < tape.rows.size(); ++k) {
            ASSERT_EQ(tape.rows[k].StepFlag, 1) << e.number << " row " << k + 1;
            ASSERT_TRUE(route::stepPosition(table, 1, settings).moved) << e.number << " row " << k + 1;
        }
        EXPECT_EQ(table.FarePos, table.FareCount - 1);
        EXPECT_FALSE(route::stepPosition(table, 1, settings).moved);
    }
    // Nothing of the staging is left beside the files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
              static_cast<qsizetype>(r().files.size()));
}

TEST_F(DonanFeed, TheZipOfTheFeedImportsAlike) {
    gtfstest::MiniFeed f;
    for (const QString& name : QDir(feedDir()).entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        QFile file(QDir(feedDir()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        f.files[name] = QString::fromUtf8(file.readAll());
    }
    QTemporaryDir dir;
    const QString zipPath = dir.filePath(QStringLiteral("donanbus.zip"));
    QFile z(zipPath);
    ASSERT_TRUE(z.open(QIODevice::WriteOnly));
    z.write(f.zip(QStringLiteral("donanbus")));  // the usual layout: one folder inside
    z.close();
    const gtfs::ImportResult fromZip = gtfs::importFeed(gtfs::readFeed(zipPath));
    ASSERT_TRUE(fromZip.error.isEmpty()) << fromZip.error.toStdString();
    ASSERT_EQ(fromZip.files.size(), r().files.size());
    for (size_t i = 0; i < fromZip.files.size(); ++i) {
        EXPECT_EQ(fromZip.files[i].name, r().files[i].name);
        EXPECT_EQ(fromZip.files[i].bytes, r().files[i].bytes) << fromZip.files[i].name.toStdString();
    }
}

}  // namespace

namespace {

// Every file of the shared feed's import as it was before names in other languages were written:
// SHA-256 over "name\n" and bytes of each, in name order, leaving out the two files that gained
// columns (Nstops.csv, routes.csv).
constexpr const char* kFilesBefore = "e201ad1eba29dca211836a2c72b25d3f782746cd9f3081401d9859852f3f6d1f";

}  // namespace

TEST_F(DonanFeed, TheFilesOfBeforeStayByteForByteAndOnlyTheEnglishTapesAreNew) {
    std::map<QString, QByteArray> files;
    for (const gtfs::OutputFile& f : r().files) files[f.name] = f.bytes;
    QCryptographicHash h(QCryptographicHash::Sha256);
    int kept = 0, english = 0;
    for (const auto& [name, bytes] : files) {
        if (name.endsWith(QLatin1String("stops.csv")) || name == gtfs::kIndexFile) continue;
        if (name == gtfs::kNamesFile) {  // new: the made English names, once per feed
            EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFstop_name,name_en,name_en_source,"));
            continue;
        }
        if (name.contains(QLatin1String("tp.")) && !name.endsWith(QLatin1String("tp.csv"))) {
            // The feed gives kana readings only: English made from them, and no other language.
            EXPECT_TRUE(name.endsWith(QLatin1String("tp.en.csv"))) << name.toStdString();
            EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFline,text\r\n1,This bus is bound for ")) << name.toStdString();
            ++english;
            continue;
        }
        h.addData(name.toUtf8() + '\n');
        h.addData(bytes);
        ++kept;
    }
    EXPECT_EQ(kept, 226);
    EXPECT_EQ(english, 74);  // every file's tape has its English
    EXPECT_EQ(h.result().toHex(), QByteArray(kFilesBefore));
}
