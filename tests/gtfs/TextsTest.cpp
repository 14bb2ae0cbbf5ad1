// The texts stage of the importer on a model made by hand: which reading a stop's announcements
// use (the user's, else the feed's by stop, station, then name), the warnings of a user's reading
// the speech cannot say and of names the board cannot show as written, and the rows of
// readings.csv.

#include "gtfs/Texts.h"

#include <gtest/gtest.h>

#include "support/QtPrint.h"

using namespace fb::gtfs;

namespace {

struct Texts {
    FeedModel m;
    ImportResult res;
    ImportOptions opt;
    std::vector<ReadingRow> previous;

    int stop(const char* id, const QString& name, int parent = -1) {
        m.stopIds.add(id);
        Stop s;
        s.name = name;
        s.parent = parent;
        m.stops.push_back(s);
        return static_cast<int>(m.stops.size()) - 1;
    }
    ReadingRow& user(const QString& name, const QString& reading) {
        ReadingRow r;
        r.stopName = name;
        r.reading = reading;
        r.source = ReadingSource::User;
        previous.push_back(r);
        return previous.back();
    }
};

TEST(StopTexts, TheUsersReadingThenTheFeedsByStopStationAndName) {
    Texts t;
    const int station = t.stop("ST", QStringLiteral("駅"));
    const int pole = t.stop("P1", QStringLiteral("駅前"), station);
    const int own = t.stop("P2", QStringLiteral("駅東"), station);
    const int named = t.stop("N", QStringLiteral("病院"));
    const int mine = t.stop("U", QStringLiteral("学校"));
    const int broken = t.stop("X", QStringLiteral("公園"));
    const int none = t.stop("Z", QStringLiteral("無名"));
    t.m.readingById.insert(QStringLiteral("ST"), QStringLiteral("えき"));
    t.m.readingById.insert(QStringLiteral("P2"), QStringLiteral("えきひがし"));
    t.m.readingByName.insert(QStringLiteral("病院"), QStringLiteral("びょういん"));
    t.m.readingByName.insert(QStringLiteral("学校"), QStringLiteral("がっこう"));
    t.m.readingByName.insert(QStringLiteral("公園"), QStringLiteral("こうえん"));
    t.user(QStringLiteral("学校"), QStringLiteral("ガッコー"));
    t.user(QStringLiteral("公園"), QStringLiteral("公園")).feedReading = QStringLiteral("こうえん");  // not kana
    ImportLog log(t.res, t.opt);
    const StopTexts texts(t.m, log, t.previous);

    EXPECT_EQ(texts.reading(pole), QStringLiteral("えき"));
    EXPECT_EQ(texts.reading(own), QStringLiteral("えきひがし"));
    EXPECT_EQ(texts.reading(named), QStringLiteral("びょういん"));
    EXPECT_EQ(texts.reading(mine), QStringLiteral("ガッコー"));
    EXPECT_EQ(texts.feedReading(mine), QStringLiteral("がっこう"));
    EXPECT_EQ(texts.reading(broken), QStringLiteral("こうえん"));
    EXPECT_EQ(texts.reading(none), QString());
    EXPECT_EQ(texts.spoken(named), QStringLiteral("ビョウイン"));
    EXPECT_EQ(texts.spoken(none), QStringLiteral("無名"));
    EXPECT_EQ(texts.stopRow(mine).readingSource, fb::stops::ReadingSource::User);
    EXPECT_EQ(texts.stopRow(broken).readingSource, fb::stops::ReadingSource::Feed);
    EXPECT_EQ(texts.stopRow(pole).parentStation, QString());  // parentId is the feed's text, not set here
    EXPECT_EQ(texts.stopRow(none).reading, QString());
    ASSERT_EQ(t.res.warnings.size(), 1);
    EXPECT_TRUE(t.res.warnings[0].contains(QStringLiteral("停留所「公園」の利用者の読み「公園」は使えません")));
    EXPECT_TRUE(t.res.warnings[0].contains(QStringLiteral("フィードの読み「こうえん」で言います")));
}

TEST(StopTexts, NamesTheBoardChangesAreWarnedOfWithTheFilesThatShowThem) {
    Texts t;
    const int a = t.stop("A", QStringLiteral("始点"));
    const int b = t.stop("B", QStringLiteral("バス🚌停"));
    const int c = t.stop("C", QStringLiteral("終点"));
    t.m.tripIds.add("T");
    Trip trip;
    trip.count = 3;
    t.m.trips.push_back(trip);
    for (const int s : {a, b, c}) t.m.calls.push_back({0, static_cast<std::uint32_t>(s), s, 0, 0, 0});
    const std::vector<std::vector<Pattern>> patterns{{Pattern{0, {0}}}};
    ImportLog log(t.res, t.opt);
    StopTexts texts(t.m, log, t.previous);
    texts.prepare(patterns);
    EXPECT_FALSE(texts.boardName(a).isEmpty());
    EXPECT_EQ(texts.spokenOf(c), QStringLiteral("終点"));
    texts.noteFile({a, b, c}, {0, 2}, 12);
    texts.noteFile({a, b, c}, {0, 1}, 3);
    texts.warnNames(log);
    ASSERT_EQ(t.res.warnings.size(), 1);
    EXPECT_TRUE(t.res.warnings[0].startsWith(
        QStringLiteral("stops.txt: 停留所 B「バス🚌停」の名前の「🚌」はシフトJISにないため")));
    EXPECT_TRUE(t.res.warnings[0].endsWith(QStringLiteral("(系統 3・12)")));

    // readings.csv lists the stops spoken after the first row and the pattern's last stop, with
    // their files, then the user's readings of stops the feed no longer has.
    t.user(QStringLiteral("昔の停留所"), QStringLiteral("むかし")).routes = {4};
    const std::vector<ReadingRow> rows = texts.readingRows(t.previous);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].stopName, QStringLiteral("バス🚌停"));
    EXPECT_EQ(rows[0].routes, (QList<int>{3, 12}));
    EXPECT_EQ(rows[0].source, ReadingSource::Default);
    EXPECT_EQ(rows[1].stopName, QStringLiteral("終点"));
    EXPECT_EQ(rows[1].routes, (QList<int>{3, 12}));  // every file's greeting names it
    EXPECT_EQ(rows[2].stopName, QStringLiteral("昔の停留所"));
    EXPECT_TRUE(rows[2].routes.isEmpty());
}

}  // namespace
