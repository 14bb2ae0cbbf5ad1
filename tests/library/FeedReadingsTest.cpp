// A feed's readings as the page 「読み」 shows them: where each reading comes from, the
// dictionary's reading where none is known, the order of the readings and the filter.

#include "library/FeedReadings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/QtPrint.h"
#include "support/TestFiles.h"

namespace fb::library {
namespace {

using fbtest::writeFile;

const QByteArray kReadings =
    "stop_name,reading,source,feed_reading,route_numbers\r\n"
    "室蘭駅前,むろらんえきまえ,feed,むろらんえきまえ,3 12\r\n"
    "東町,ひがしまち,user,とうまち,12\r\n"
    "工業団地,,default,,12\r\n"
    "旧駅,あさひ,user,,\r\n";

TEST(FeedReadings, EachStopShowsTheReadingInUseAndWhereItComesFrom) {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("f/readings.csv")), kReadings);
    QStringList asked;
    const FeedReadings r =
        loadFeedReadings({QStringLiteral("f"), dir.filePath(QStringLiteral("f"))}, [&](const QString& t) {
            asked << t;
            return QStringLiteral("コウギョウダンチ");
        });
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(asked, QStringList{QStringLiteral("工業団地")});  // only where no reading is known
    QStringList got;
    for (const StopReading& s : r.stops)
        got << QStringLiteral("%1=%2/%3").arg(s.row.stopName, s.shown).arg(static_cast<int>(s.origin));
    // In the order of the readings, kana of either script together.
    EXPECT_EQ(got, (QStringList{QStringLiteral("旧駅=あさひ/1"), QStringLiteral("工業団地=コウギョウダンチ/2"),
                                QStringLiteral("東町=ひがしまち/1"), QStringLiteral("室蘭駅前=むろらんえきまえ/0")}));

    // Without a dictionary the name stands as it is said.
    const FeedReadings plain = loadFeedReadings({QStringLiteral("f"), dir.filePath(QStringLiteral("f"))}, {});
    ASSERT_NE(plain.find(QStringLiteral("工業団地")), nullptr);
    EXPECT_EQ(plain.find(QStringLiteral("工業団地"))->shown, QStringLiteral("工業団地"));
    EXPECT_EQ(plain.find(QStringLiteral("ない")), nullptr);
}

TEST(FeedReadings, TheFilterFindsANameOrAnyReadingInEitherScript) {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("f/readings.csv")), kReadings);
    const FeedReadings r = loadFeedReadings({QStringLiteral("f"), dir.filePath(QStringLiteral("f"))},
                                            [](const QString&) { return QStringLiteral("コウギョウダンチ"); });
    const auto names = [&](const QString& q) {
        QStringList n;
        for (const int i : r.match(q)) n << r.stops[static_cast<std::size_t>(i)].row.stopName;
        return n;
    };
    struct Case {
        QString query;
        QStringList stops;
    };
    const Case cases[] = {
        {QString(),
         {QStringLiteral("旧駅"), QStringLiteral("工業団地"), QStringLiteral("東町"), QStringLiteral("室蘭駅前")}},
        {QStringLiteral("駅"), {QStringLiteral("旧駅"), QStringLiteral("室蘭駅前")}},
        {QStringLiteral("ムロラン"), {QStringLiteral("室蘭駅前")}},
        {QStringLiteral("こうぎょう"), {QStringLiteral("工業団地")}},  // the dictionary's reading
        {QStringLiteral("とうまち"), {QStringLiteral("東町")}},        // the feed's, behind the user's
        {QStringLiteral("ｴｷﾏｴ"), {QStringLiteral("室蘭駅前")}},
        {QStringLiteral("まちとう"), {}},  // never across two fields
    };
    for (const Case& c : cases) EXPECT_EQ(names(c.query), c.stops) << c.query.toStdString();
}

TEST(FeedReadings, FeedsAreTheFoldersWithReadingsAndADamagedFileIsSaid) {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("b/readings.csv")), kReadings);
    writeFile(dir.filePath(QStringLiteral("a/readings.csv")), "stop,reading\r\n");
    writeFile(dir.filePath(QStringLiteral("c/routes.csv")), "route_number\r\n");  // no readings
    writeFile(dir.filePath(QStringLiteral(".b.new-x/readings.csv")), kReadings);  // an import under way
    const std::vector<LibraryFeed> feeds = feedsWithReadings(dir.path());
    ASSERT_EQ(feeds.size(), 2u);
    EXPECT_EQ(feeds[0], (LibraryFeed{QStringLiteral("a"), dir.filePath(QStringLiteral("a"))}));
    EXPECT_EQ(feeds[1].name, QStringLiteral("b"));
    const FeedReadings bad = loadFeedReadings(feeds[0], {});
    EXPECT_TRUE(bad.error.startsWith(QStringLiteral("readings.csv 1 行目"))) << bad.error.toStdString();
    EXPECT_TRUE(bad.stops.empty());
    EXPECT_TRUE(feedsWithReadings(dir.filePath(QStringLiteral("none"))).empty());
}

}  // namespace
}  // namespace fb::library
