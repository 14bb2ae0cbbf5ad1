/*
 * Drives importIntoLibrary and replaceFolder over the shared feed, small generated feeds and
 * broken input, then looks at what is left in the library root. A feed owns one folder there, a
 * newer copy of it takes that folder's place whole with the user's readings carried over, and a
 * failed or cancelled import changes nothing. The fixture keeps the library in a routes subfolder
 * of a temporary directory, so that feed zips can be written beside it without showing up as
 * entries. Generated feeds differ only in agency name and number of stops, which is how the tests
 * tell operators and versions apart.
 */
#include "base/Cp932.h"
#include "gtfs/Readings.h"
#include "library/LibraryImport.h"
#include "library/RouteLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "GtfsTestUtil.h"
#include "support/SmallDisk.h"
#include "support/TestFiles.h"

namespace fb::library {
namespace {

// The macro has to be a string literal set by the build, since it is joined to the path at compile
// time. The feed is a folder, not a zip, and may be absent, so the tests that use it check for it
// first.
const QString kFeed = QStringLiteral(FB_SHARED_DIR "/gtfs/donanbus");

using fbtest::writeFile;

// Hidden entries are asked for because staging and set-aside folders have names that begin with a
// dot; without the flag a leftover would go unseen. Sorting by name lets the result be compared
// with a literal list.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A one-route feed of an operator, over stops named from names (or 停留所k).
gtfstest::MiniFeed operatorFeed(const QString& agency, int stops, const QStringList& names = {}) {
    gtfstest::MiniFeed f =
        gtfstest::lineFeed(stops, {QStringLiteral("A,,,,")}, {QStringLiteral("A,180,JPY,0,0")}, names);
    // The id and the address are the same in every generated feed, so two operators differ here by
    // agency name alone.
    f.files[QStringLiteral("agency.txt")] =
        QStringLiteral("agency_id,agency_name,agency_url,agency_timezone\nA,%1,https://example.jp/,Asia/Tokyo\n")
            .arg(agency);
    return f;
}

// The feed written as a zip of that path.
QString writeZip(const gtfstest::MiniFeed& feed, const QString& path) {
    // The path is handed back so that a call can stand directly as the argument of run().
    writeFile(path, feed.zip());
    return path;
}

// Gives "feed:agency" per route in scan's order. A generated feed has one route, so an entry
// stands for a folder, and a lost or doubled folder changes the list.
QStringList feedsOf(const ScanResult& s) {
    QStringList feeds;
    for (const LibraryRoute& r : s.routes) feeds << r.feed + QLatin1Char(':') + r.agency;
    return feeds;
}

// Holds one temporary library per test. root_ is only a path after SetUp: nothing creates the
// folder, so a test that imports at once also shows that the import makes the root itself.
class LibraryImport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.filePath(QStringLiteral("routes"));
    }
    // The flag is set before the import starts, so cancelled = true means a cancel that is already
    // there at the first check. phases_ is emptied first and so holds the phases of the latest run
    // only.
    ImportOutcome run(const QString& feed, bool cancelled = false) {
        std::atomic<bool> cancel{cancelled};
        phases_.clear();
        return importIntoLibrary(
            feed, root_, [this](double, const QString& p) { phases_ << p; }, cancel);
    }
    QTemporaryDir dir_;
    QString root_;
    QStringList phases_;
};

TEST_F(LibraryImport, ARealFeedBecomesOneFolderAndAReimportReplacesIt) {
    if (!QFileInfo::exists(kFeed)) GTEST_SKIP() << "no shared feed";
    // Puts a folder of the feed's name in the way, holding neither routes nor an identity file.
    // The import has to take that name over and not step aside to donanbus-2.
    writeFile(root_ + QStringLiteral("/donanbus/stale.hy3"), "old");
    const ImportOutcome o = run(kFeed);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.feedFolder, QDir(root_).filePath(QStringLiteral("donanbus")));
    // Only a lower bound; the exact number is compared with what scan finds on disk further down.
    EXPECT_GT(o.routes, 10);
    EXPECT_FALSE(phases_.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(o.feedFolder + QStringLiteral("/stale.hy3")));  // the old folder went whole
    EXPECT_EQ(entries(root_), QStringList{QStringLiteral("donanbus")});            // and nothing is left beside it
    const ScanResult s = scan(root_);
    EXPECT_EQ(static_cast<int>(s.routes.size()), o.routes);
    EXPECT_FALSE(s.routes.front().stopNames.isEmpty());
}

TEST_F(LibraryImport, TheUsersReadingsSurviveAReimport) {
    if (!QFileInfo::exists(kFeed)) GTEST_SKIP() << "no shared feed";
    const ImportOutcome first = run(kFeed);
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    // Makes the reading the user's own, and returns the names of the files it rewrote, relative to
    // the feed folder. One of those names is used again after the second import.
    const gtfs::ReadingChange c =
        gtfs::changeReading(first.feedFolder, QStringLiteral("市役所前"), QStringLiteral("しやくしょ"));
    ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    ASSERT_FALSE(c.rewritten.isEmpty());
    const ImportOutcome again = run(kFeed);
    ASSERT_TRUE(again.ok) << again.message.toStdString();
    bool user = false;
    // The last row of that name decides, and both the source and the text must be right: the
    // reading kept but marked as the feed's would not pass.
    for (const gtfs::ReadingRow& r : gtfs::loadReadings(again.feedFolder).rows)
        if (r.stopName == QStringLiteral("市役所前"))
            user = r.source == gtfs::ReadingSource::User && r.reading == QStringLiteral("しやくしょ");
    EXPECT_TRUE(user);
    // Keeping the row in readings.csv is not enough, the new import must also use it in the files
    // it generates. The file is CP932 and says the reading in katakana, so しやくしょ has to appear as
    // シヤクショ.
    QFile tape(QDir(again.feedFolder).filePath(c.rewritten.front()));
    ASSERT_TRUE(tape.open(QIODevice::ReadOnly));
    EXPECT_TRUE(base::cp932::decode(tape.readAll()).contains(QStringLiteral("次は、シヤクショです。")));
}

TEST_F(LibraryImport, AFailedOrCancelledImportLeavesTheLibraryAsItWas) {
    // The library already holds a folder of the name the bad feed would get, so a failure that had
    // touched its target would show in the two listings below.
    writeFile(root_ + QStringLiteral("/notafeed/routes.csv"), "route_number\r\n1\r\n");
    const QString junk = dir_.filePath(QStringLiteral("notafeed"));
    writeFile(junk + QStringLiteral("/readme.txt"), "hello");
    const ImportOutcome bad = run(junk);
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(bad.cancelled);
    EXPECT_FALSE(bad.message.isEmpty());
    EXPECT_EQ(entries(root_), QStringList{QStringLiteral("notafeed")});
    EXPECT_EQ(entries(root_ + QStringLiteral("/notafeed")), QStringList{QStringLiteral("routes.csv")});

    // A plain return and not a skip: the failing half has been checked by now and should still
    // count as passed.
    if (!QFileInfo::exists(kFeed)) return;
    const ImportOutcome stopped = run(kFeed, true);
    EXPECT_FALSE(stopped.ok);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(entries(root_), QStringList{QStringLiteral("notafeed")});
}

TEST_F(LibraryImport, ReplaceFolderKeepsTheOldOneWhenTheNewOneCannotBePut) {
    // The source folder does not exist in the first call. The old folder must then stand under its
    // own name with its file, and no set-aside copy may remain beside it.
    writeFile(root_ + QStringLiteral("/feed/a.hy3"), "old");
    QString error;
    EXPECT_FALSE(replaceFolder(root_ + QStringLiteral("/missing"), root_ + QStringLiteral("/feed"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(entries(root_), QStringList{QStringLiteral("feed")});
    EXPECT_EQ(entries(root_ + QStringLiteral("/feed")), QStringList{QStringLiteral("a.hy3")});

    // The second call has a real source. It is moved and not copied, so "new" is gone from the
    // root and only "feed" is listed, holding b.hy3 without a.hy3.
    writeFile(root_ + QStringLiteral("/new/b.hy3"), "new");
    EXPECT_TRUE(replaceFolder(root_ + QStringLiteral("/new"), root_ + QStringLiteral("/feed"), &error));
    EXPECT_EQ(entries(root_), QStringList{QStringLiteral("feed")});
    EXPECT_EQ(entries(root_ + QStringLiteral("/feed")), QStringList{QStringLiteral("b.hy3")});
}

TEST_F(LibraryImport, AFeedIsKnownByWhatItIsNotByTheNameOfItsFile) {
    // Both zips are called gtfs.zip and differ in their directory, so the file name says nothing
    // about which feed is which.
    const QString a =
        writeZip(operatorFeed(QStringLiteral("路面電車"), 4), dir_.filePath(QStringLiteral("A/gtfs.zip")));
    const QString b =
        writeZip(operatorFeed(QStringLiteral("別のバス"), 3), dir_.filePath(QStringLiteral("B/gtfs.zip")));
    const ImportOutcome first = run(a);
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_FALSE(first.replaced);
    EXPECT_TRUE(first.message.contains(QStringLiteral("フィード「gtfs」として加えました")))
        << first.message.toStdString();
    // Leaves a user's reading in the first folder. It serves two checks: the other operator must
    // not inherit it, and the newer version of this feed must.
    ASSERT_TRUE(
        gtfs::changeReading(first.feedFolder, QStringLiteral("停留所1"), QStringLiteral("いち")).error.isEmpty());

    // Another operator's feed of the same file name goes beside the first, without its readings.
    const ImportOutcome second = run(b);
    ASSERT_TRUE(second.ok) << second.message.toStdString();
    EXPECT_FALSE(second.replaced);
    EXPECT_EQ(second.feedFolder, QDir(root_).filePath(QStringLiteral("gtfs-2")));
    EXPECT_TRUE(second.message.contains(QStringLiteral("「gtfs」とは別のフィードのため、「gtfs-2」として加えました")))
        << second.message.toStdString();
    // The second feed also has a stop 停留所1, so readings carried over by stop name alone would turn
    // up here.
    for (const gtfs::ReadingRow& r : gtfs::loadReadings(second.feedFolder).rows)
        EXPECT_NE(r.source, gtfs::ReadingSource::User);
    EXPECT_EQ(feedsOf(scan(root_)), (QStringList{QStringLiteral("gtfs:路面電車"), QStringLiteral("gtfs-2:別のバス")}));

    // A newer version of the first feed, from anywhere under any name, replaces it, readings kept.
    const QString a2 =
        writeZip(operatorFeed(QStringLiteral("路面電車"), 5), dir_.filePath(QStringLiteral("C/GTFS.zip")));
    const ImportOutcome again = run(a2);
    ASSERT_TRUE(again.ok) << again.message.toStdString();
    EXPECT_TRUE(again.replaced);
    EXPECT_EQ(again.feedFolder, first.feedFolder);
    EXPECT_TRUE(again.message.contains(QStringLiteral("フィード「gtfs」を新しく読み込んだものに置き換えました")))
        << again.message.toStdString();
    const ScanResult s = scan(root_);
    EXPECT_EQ(feedsOf(s), (QStringList{QStringLiteral("gtfs:路面電車"), QStringLiteral("gtfs-2:別のバス")}));
    // Five stops are the newer version's; four would mean that the old folder was still there
    // under a message that says it was replaced.
    EXPECT_EQ(s.routes.front().stops, 5);
    bool kept = false;
    for (const gtfs::ReadingRow& r : gtfs::loadReadings(again.feedFolder).rows)
        kept = kept || (r.stopName == QStringLiteral("停留所1") && r.source == gtfs::ReadingSource::User);
    EXPECT_TRUE(kept);
    EXPECT_EQ(entries(root_), (QStringList{QStringLiteral("gtfs"), QStringLiteral("gtfs-2")}));
}

TEST_F(LibraryImport, AFolderOfAnOlderVersionIsListedAndReplacedByTheSameFeedOnly) {
    const QString a =
        writeZip(operatorFeed(QStringLiteral("路面電車"), 4), dir_.filePath(QStringLiteral("A/gtfs.zip")));
    ASSERT_TRUE(run(a).ok);
    // As an older version left it: no identity file.
    ASSERT_TRUE(QFile::remove(QDir(root_).filePath(QStringLiteral("gtfs/") + kIdentityFile)));
    EXPECT_EQ(feedsOf(scan(root_)), QStringList{QStringLiteral("gtfs:路面電車")});
    // With the identity file gone, gtfs must still be told from this feed by the rest of what it
    // holds; otherwise the other operator's folder would be overwritten.
    const QString b =
        writeZip(operatorFeed(QStringLiteral("別のバス"), 3), dir_.filePath(QStringLiteral("B/gtfs.zip")));
    const ImportOutcome other = run(b);
    ASSERT_TRUE(other.ok) << other.message.toStdString();
    EXPECT_EQ(other.feedFolder, QDir(root_).filePath(QStringLiteral("gtfs-2")));
    const ImportOutcome same = run(a);
    ASSERT_TRUE(same.ok) << same.message.toStdString();
    EXPECT_TRUE(same.replaced);
    EXPECT_EQ(same.feedFolder, QDir(root_).filePath(QStringLiteral("gtfs")));
    // The replacement writes the identity file, so the folder is brought up to date by its first
    // reimport.
    EXPECT_TRUE(QFileInfo::exists(same.feedFolder + QLatin1Char('/') + kIdentityFile));
    EXPECT_EQ(entries(root_), (QStringList{QStringLiteral("gtfs"), QStringLiteral("gtfs-2")}));
}

TEST_F(LibraryImport, AFeedThatYieldsNoRouteFailsAndKeepsTheGoodCopy) {
    const ImportOutcome good =
        run(writeZip(operatorFeed(QStringLiteral("路面電車"), 4), dir_.filePath(QStringLiteral("A/gtfs.zip"))));
    ASSERT_TRUE(good.ok) << good.message.toStdString();
    // Compares file contents and not just names, so a good copy that was rewritten or cut short
    // would also be noticed.
    const QMap<QString, QByteArray> before = gtfstest::snapshot(root_);
    gtfstest::MiniFeed empty = operatorFeed(QStringLiteral("路面電車"), 4);
    // Only the header line is left: the trips have no stop times and no route can be made of them.
    // The agency is unchanged, so this feed would have replaced the good one.
    empty.files[QStringLiteral("stop_times.txt")] =
        QStringLiteral("trip_id,arrival_time,departure_time,stop_id,stop_sequence\n");
    const ImportOutcome bad = run(writeZip(empty, dir_.filePath(QStringLiteral("B/gtfs.zip"))));
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(bad.cancelled);
    EXPECT_TRUE(bad.message.contains(QStringLiteral("系統が 1 つもできないため取り込みません")))
        << bad.message.toStdString();
    EXPECT_FALSE(bad.warnings.isEmpty());
    EXPECT_EQ(gtfstest::snapshot(root_), before);
}

TEST_F(LibraryImport, AReimportSwapsTheFolderWhole) {
    const QString a =
        writeZip(operatorFeed(QStringLiteral("路面電車"), 4), dir_.filePath(QStringLiteral("A/gtfs.zip")));
    ASSERT_TRUE(run(a).ok);
    const QString folder = QDir(root_).filePath(QStringLiteral("gtfs"));
    // A file that no import writes. It would survive if new files were merely written over the old
    // folder, even with the very same zip as here.
    writeFile(folder + QStringLiteral("/mine.txt"), "kept by nobody");
    const QFileInfo before(folder + QStringLiteral("/1.hy3"));
    ASSERT_TRUE(run(a).ok);
    // A new folder took the old one's place: nothing of the old one is left in it.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/mine.txt")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/1.hy3")));
    EXPECT_EQ(entries(root_), QStringList{QStringLiteral("gtfs")});
}

#if defined(FB_HAVE_SMALL_DISK)
TEST_F(LibraryImport, AFullDiskIsSaidAsSuchNamingTheFeedAndKeepsTheLibrary) {
    // The folder must exist before a small file system can be mounted on it.
    QDir().mkpath(root_);
    const fbtest::SmallDisk small(root_, 48);
    // Mounting can be refused by the system the test runs on, which says nothing about the import,
    // hence a skip.
    if (!small.usable()) GTEST_SKIP() << "cannot mount a small disk here";
    const QString a =
        writeZip(operatorFeed(QStringLiteral("路面電車"), 4), dir_.filePath(QStringLiteral("A/gtfs.zip")));
    ASSERT_TRUE(run(a).ok);
    const QMap<QString, QByteArray> before = gtfstest::snapshot(root_);
    // The zip goes to dir_, outside the small disk, so it is the import that runs out of room and
    // not the writing of the feed. The 4-stop feed fitted; 290 stops do not.
    const QString big =
        writeZip(operatorFeed(QStringLiteral("路面電車"), 290), dir_.filePath(QStringLiteral("B/gtfs.zip")));
    const ImportOutcome o = run(big);
    EXPECT_FALSE(o.ok);
    // The message must open with the path the user gave. The staging folder where the write really
    // failed means nothing to them, so its name must not appear.
    EXPECT_TRUE(o.message.startsWith(big + QStringLiteral(": ディスクがいっぱいのため取り込めません")))
        << o.message.toStdString();
    EXPECT_FALSE(o.message.contains(QStringLiteral(".staging"))) << o.message.toStdString();
    EXPECT_EQ(gtfstest::snapshot(root_), before);
}
#endif

}  // namespace
}  // namespace fb::library
