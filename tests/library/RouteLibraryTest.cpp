/*
 * Checks how a library on disk is read back and searched. scan turns the routes.csv, readings.csv
 * and fare files of the feed folders into a list of routes plus a list of problems, and
 * RouteFilter is built over those routes and answers a query with indices into the same vector.
 * The fixture writes one small feed folder by hand, whose rows stand for separate cases such as a
 * missing fare file or an unreadable number. The last test runs the same path over a real feed,
 * imported in memory and written out first.
 */
#include "base/Cp932.h"
#include "gtfs/GtfsImport.h"
#include "library/RouteFilter.h"
#include "library/RouteLibrary.h"
#include "route/Hy3Format.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/TestFiles.h"

#include <sys/stat.h>

namespace fb::library {
namespace {

using fbtest::writeFile;

// Makes one record per name, in order, with everything else at its default; the tests look only at
// the stop names.
QByteArray fareFile(const QStringList& names) {
    std::vector<route::hy3::Record> records;
    for (const QString& n : names) {
        route::hy3::Record r;
        r.nameBytes = fb::base::cp932::encode(n).bytes;  // as a fare data file holds them
        records.push_back(r);
    }
    return route::hy3::serialize(records);
}

// A path is cleaned before its last part is taken: in /srv/feeds/.. the dots cancel feeds and srv
// is left. Backslashes separate too, .zip goes in either case, a leading dot is dropped, and c?*
// becomes c__, one underscore per character. Where nothing usable remains, as with / or .., the
// name is feed.
TEST(FeedFolderName, KeepsTheBaseNameAndNothingThatLeavesTheLibrary) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/home/u/feeds/donanbus.zip", "donanbus"},
        {"/home/u/feeds/donanbus/", "donanbus"},
        {"C:\\feeds\\kanto.ZIP", "kanto"},
        {"道南バス.zip", "道南バス"},
        {"/srv/feeds/..", "srv"},
        {"..", "feed"},
        {"/", "feed"},
        {"a b/c?*.zip", "c__"},
        {".hidden.zip", "hidden"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(feedFolderName(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder)) << c.path;
}

// Writes the feed folder donan anew for each test. Changing a row here moves the counts, line
// numbers and search results that the tests below expect.
class LibraryFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.filePath(QStringLiteral("routes"));
        const QString feed = root_ + QStringLiteral("/donan");
        // Begins with a byte order mark, which must not end up in the first column's name. The
        // rows stand out of number order, 34 before 7, so that sorting shows. Route 135 has cells
        // with a leading apostrophe, and the last row has x for a number.
        writeFile(
            feed + QStringLiteral("/routes.csv"),
            QByteArray(
                "\xEF\xBB\xBF"
                "route_number,route_id,route_name,direction,first_stop,last_stop,stops,tickets,part,"
                "agency_name,headsign,route_name_kana\r\n"
                "34,R34,地球岬団地線,0,東室蘭駅東口,地球岬団地,3,3,,道南バス,地球岬団地,ちきゅうみさきだんちせん\r\n"
                "7,R7,港線,1,室蘭駅,港,2,2,1/2,道南バス,,\r\n"
                "134,R134,白鳥台線,0,白鳥台,NHK前,2,2,,道南バス,,\r\n"
                "135,R135,'=HYPERLINK(1),0,'@駅前,'-,2,2,,道南バス,,\r\n"
                "x,broken,,,,,,,,,,\r\n"));
        writeFile(feed + QStringLiteral("/34.hy3"),
                  fareFile({QStringLiteral("A"), QStringLiteral("B34"), QStringLiteral("C")}));
        writeFile(feed + QStringLiteral("/7.hy3"),
                  fareFile({QStringLiteral("P"), QStringLiteral("Q"), QStringLiteral("ＪＲ前")}));
        // B34 has a reading set by the user and JR前 one from the feed. JR is half-width here and
        // full-width in 7.hy3, so the two meet only if width is evened out.
        writeFile(feed + QStringLiteral("/readings.csv"),
                  "stop_name,reading,source,feed_reading,route_numbers\r\nB34,ビーサンジュウヨン,user,,34\r\n"
                  "JR前,じぇいあーるまえ,feed,じぇいあーるまえ,7\r\n");
        // 134.hy3 is missing: the route is still listed, without its stops.
    }
    QTemporaryDir dir_;
    QString root_;
};

TEST_F(LibraryFolder, ScanReadsEveryRouteByNumberWithItsStopsAndReadings) {
    const ScanResult r = scan(root_);
    // The line whose route number cannot be read is left out, and said.
    ASSERT_EQ(r.problems.size(), 1) << r.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(r.problems[0].startsWith(QStringLiteral("donan: routes.csv の 6 行目"))) << r.problems[0].toStdString();
    EXPECT_TRUE(r.problems[0].contains(QStringLiteral("1 行を一覧に入れていません")));
    ASSERT_EQ(r.routes.size(), 4u);
    EXPECT_EQ(r.routes[0].number, 7);
    EXPECT_EQ(r.routes[1].number, 34);
    EXPECT_EQ(r.routes[2].number, 134);
    const LibraryRoute& r34 = r.routes[1];
    EXPECT_EQ(r34.feed, QStringLiteral("donan"));
    EXPECT_EQ(r34.agency, QStringLiteral("道南バス"));
    EXPECT_EQ(r34.routeName, QStringLiteral("地球岬団地線"));
    EXPECT_EQ(r34.headsign, QStringLiteral("地球岬団地"));
    EXPECT_EQ(r34.stops, 3);
    EXPECT_EQ(r34.stopNames, (QStringList{QStringLiteral("A"), QStringLiteral("B34"), QStringLiteral("C")}));
    // Readings run parallel to stopNames: index 1 is B34 in both.
    EXPECT_EQ(r34.stopReadings.value(1), QStringLiteral("ビーサンジュウヨン"));
    EXPECT_EQ(r.routes[0].part, QStringLiteral("1/2"));
    // The fare data holds the board's full-width name (ＪＲ前), readings.csv the feed's (JR前).
    EXPECT_EQ(r.routes[0].stopReadings.value(2), QStringLiteral("じぇいあーるまえ"));
    // Route 134 has no fare file. It keeps its place in the list with no stop names, and the
    // single problem counted above shows that this is not reported.
    EXPECT_TRUE(r.routes[2].stopNames.isEmpty());
    // Cells guarded against spreadsheets read back as the feed wrote them.
    EXPECT_EQ(r.routes[3].routeName, QStringLiteral("=HYPERLINK(1)"));
    EXPECT_EQ(r.routes[3].firstStop, QStringLiteral("@駅前"));
    EXPECT_EQ(r.routes[3].lastStop, QStringLiteral("-"));
}

TEST_F(LibraryFolder, ADamagedFeedCostsOnlyItselfAndAFifoNeverBlocks) {
    QDir().mkpath(root_ + QStringLiteral("/empty"));
    QDir().mkpath(root_ + QStringLiteral("/pipe"));
    // Opening a FIFO for reading normally waits until someone writes to it, and nobody does here.
    // A scan that opened it like a plain file would hang and not fail.
    ASSERT_EQ(mkfifo(QFile::encodeName(root_ + QStringLiteral("/pipe/routes.csv")).constData(), 0600), 0);
    // The quote before 34 is not closed, so the file cannot be split into rows.
    writeFile(root_ + QStringLiteral("/quotes/routes.csv"), "route_number\r\n\"34\r\n");
    const ScanResult r = scan(root_);
    EXPECT_EQ(r.routes.size(), 4u);
    // One problem per folder, in order of folder name. The four routes are still donan's, so the
    // three bad neighbours cost it nothing.
    ASSERT_EQ(r.problems.size(), 4);
    EXPECT_TRUE(r.problems[0].startsWith(QStringLiteral("donan: ")));  // its one unreadable line
    EXPECT_TRUE(r.problems[1].startsWith(QStringLiteral("empty: ")));
    EXPECT_TRUE(r.problems[2].startsWith(QStringLiteral("pipe: ")));
    EXPECT_TRUE(r.problems[3].startsWith(QStringLiteral("quotes: ")));
}

// Both sides of a search go through the same folding, so only equality matters. Spaces are dropped
// as well, and half-width ｼﾞ, two characters, has to come out as the single じ.
TEST(FoldForSearch, MakesWidthCaseAndKanaAlike) {
    EXPECT_EQ(foldForSearch(QStringLiteral("ＮＨＫ前 ３４")), foldForSearch(QStringLiteral("nhk前34")));
    EXPECT_EQ(foldForSearch(QStringLiteral("チキュウミサキ")), QStringLiteral("ちきゅうみさき"));
    EXPECT_EQ(foldForSearch(QStringLiteral("ｼﾞｬｽｺ")), QStringLiteral("じゃすこ"));
}

TEST_F(LibraryFolder, FilterFindsByNameStopReadingOrNumberWithTheNumberFirst) {
    const std::vector<LibraryRoute> routes = scan(root_).routes;  // 7, 34, 134, 135
    // match() returns positions in routes, so the vector must stay as it is, in number order,
    // while the filter's answers are looked up.
    const RouteFilter filter(routes);
    const auto numbers = [&](const QString& q) {
        std::vector<int> n;
        for (int i : filter.match(q)) n.push_back(routes[static_cast<std::size_t>(i)].number);
        return n;
    };
    EXPECT_EQ(numbers(QString()), (std::vector<int>{7, 34, 134, 135}));
    EXPECT_EQ(numbers(QStringLiteral("34")), (std::vector<int>{34, 134}));  // the number, then a number containing it
    EXPECT_EQ(numbers(QStringLiteral("３４")), (std::vector<int>{34, 134}));
    EXPECT_EQ(numbers(QStringLiteral("団地")), (std::vector<int>{34}));
    EXPECT_EQ(numbers(QStringLiteral("チキュウ")), (std::vector<int>{34}));  // the route's reading, in katakana
    EXPECT_EQ(numbers(QStringLiteral("びーさん")), (std::vector<int>{34}));  // a stop's reading
    EXPECT_EQ(numbers(QStringLiteral("q")), (std::vector<int>{7}));          // a stop of the fare file
    // Found through the last stop in routes.csv, NHK前, since this route has no fare file to take
    // stops from.
    EXPECT_EQ(numbers(QStringLiteral("ｎｈｋ")), (std::vector<int>{134}));
    EXPECT_EQ(numbers(QStringLiteral("7")), (std::vector<int>{7}));
    // Route name 地球岬団地線 and agency 道南バス would give this text if the fields were joined with
    // nothing between them.
    EXPECT_TRUE(numbers(QStringLiteral("線道南")).empty());  // no match across two fields
    EXPECT_TRUE(numbers(QStringLiteral("新宿")).empty());
}

// The shared feed imported into a library: typed English and romaji find the routes through the
// stops they name, and only those.
TEST(RouteSearch, EnglishNamesAndRomajiAsTypedFindTheRoutesThroughThoseStops) {
    const QString feedDir = QStringLiteral(FB_SHARED_DIR "/gtfs/donanbus");
    if (!QDir(feedDir).exists()) GTEST_SKIP() << "no shared feed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Takes the importer's files straight from memory and writes them under a feed folder, so this
    // test covers search without the staging and swapping of a library import.
    const gtfs::ImportResult imported = gtfs::importFeed(gtfs::readFeed(feedDir));
    ASSERT_TRUE(imported.error.isEmpty()) << imported.error.toStdString();
    for (const gtfs::OutputFile& f : imported.files)
        writeFile(dir.filePath(QStringLiteral("donanbus/") + f.name), f.bytes);
    const std::vector<LibraryRoute> routes = scan(dir.path()).routes;
    // An exact count, so a change to the shared feed or to how it is split into routes shows up
    // here before the searches are compared.
    ASSERT_EQ(routes.size(), 74u);
    const RouteFilter filter(routes);
    const struct {
        const char* typed;
        const char* stop;  // the routes found are those through a stop whose name holds this
    } cases[] = {
        {"washibetsu", "鷲別"},      // the romaji of the reading
        {"Muroran Eki", "室蘭駅"},   // romaji of a sign word as the reading says it
        {"muroran sta.", "室蘭駅"},  // the English made from it
        {"HIGASHI-MACHI TERMINAL", "東町ターミナル"},
        {"higashimachi terminal", "東町ターミナル"},
        {"takasago go choume", "高砂5丁目"},  // long vowel typed out
        {"Takasago 5-chome", "高砂5丁目"},
        {"Kōdai", "工大"},  // with a macron
        {"koudai", "工大"},
    };
    for (const auto& c : cases) {
        // Works out the answer without the filter, by looking for the Japanese name among the
        // stops. Compatibility normalization turns a full-width ５ into 5, so that 高砂5丁目 is found
        // in fare file names; the break keeps a route with two such stops from being counted
        // twice.
        std::vector<int> expected;
        for (std::size_t i = 0; i < routes.size(); ++i)
            for (const QString& name : routes[i].stopNames)
                if (name.normalized(QString::NormalizationForm_KC).contains(QString::fromUtf8(c.stop))) {
                    expected.push_back(static_cast<int>(i));
                    break;
                }
        std::vector<int> hits = filter.match(QString::fromUtf8(c.typed));
        // The filter orders hits in its own way, while expected rises by index; only the set of
        // routes is compared.
        std::sort(hits.begin(), hits.end());
        // Without this, a stop name missing from the feed would let an empty result pass as
        // correct.
        EXPECT_FALSE(expected.empty()) << c.stop;
        EXPECT_EQ(hits, expected) << c.typed;
    }
    EXPECT_TRUE(filter.match(QStringLiteral("shinjuku")).empty());
}

}  // namespace
}  // namespace fb::library
