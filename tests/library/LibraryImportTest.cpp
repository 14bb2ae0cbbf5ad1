/*
 * Feeds are imported into a library folder inside a temporary directory, and the tests then check
 * what is left on disk. The fixture holds the library path and the progress phases, and its run()
 * makes one import and hands back the outcome. The tests compare folder listings before and after,
 * or read the result through scan() and loadReadings(), to show that an import replaces a feed's
 * folder whole or leaves the library untouched. Imports of a real feed need the shared data folder
 * and are left out where it is absent.
 */
#include "library/LibraryImport.h"
#include "library/RouteLibrary.h"
#include "base/Cp932.h"
#include "gtfs/Readings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/TestFiles.h"

namespace fb::library {
namespace {

const QString kFeed = QStringLiteral(FB_SHARED_DIR "/gtfs/donanbus");

using fbtest::writeFile;

// Hidden entries are listed too, so that a working folder with a leading dot left behind by an
// import would show up. Sorting by name makes the result comparable with a fixed list.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class LibraryImport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Only the path is made here. A test that writes nothing first therefore starts its import
        // with no library folder on disk.
        root_ = dir_.filePath(QStringLiteral("routes"));
    }
    ImportOutcome run(const QString& feed, bool cancelled = false) {
        // The flag is set before the import starts, so a cancelled run is already cancelled at its
        // first check. It lives on this stack frame and may be used only until importIntoLibrary()
        // returns.
        std::atomic<bool> cancel{cancelled};
        phases_.clear();
        return importIntoLibrary(feed, root_, [this](double, const QString& p) { phases_ << p; }, cancel);
    }
    QTemporaryDir dir_;
    QString root_;
    QStringList phases_;
};

TEST_F(LibraryImport, ARealFeedBecomesOneFolderAndAReimportReplacesIt) {
    if (!QFileInfo::exists(kFeed)) GTEST_SKIP() << "no shared feed";
    writeFile(root_ + QStringLiteral("/donanbus/stale.hy3"), "old");
    const ImportOutcome o = run(kFeed);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.feedFolder, QDir(root_).filePath(QStringLiteral("donanbus")));
    EXPECT_GT(o.routes, 10);
    EXPECT_FALSE(phases_.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(o.feedFolder + QStringLiteral("/stale.hy3")));  // the old folder went whole
    EXPECT_EQ(entries(root_), QStringList{QStringLiteral("donanbus")});             // and nothing is left beside it
    const ScanResult s = scan(root_);
    EXPECT_EQ(static_cast<int>(s.routes.size()), o.routes);
    EXPECT_FALSE(s.routes.front().stopNames.isEmpty());
}

TEST_F(LibraryImport, TheUsersReadingsSurviveAReimport) {
    if (!QFileInfo::exists(kFeed)) GTEST_SKIP() << "no shared feed";
    const ImportOutcome first = run(kFeed);
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    const gtfs::ReadingChange c = gtfs::changeReading(first.feedFolder, QStringLiteral("市役所前"), QStringLiteral("しやくしょ"));
    ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    ASSERT_FALSE(c.rewritten.isEmpty());
    const ImportOutcome again = run(kFeed);
    ASSERT_TRUE(again.ok) << again.message.toStdString();
    // It stays false when the stop is missing from the reloaded rows, so losing the row fails the
    // test just as losing the reading does.
    bool user = false;
    for (const gtfs::ReadingRow& r : gtfs::loadReadings(again.feedFolder).rows)
        if (r.stopName == QStringLiteral("市役所前")) user = r.source == gtfs::ReadingSource::User && r.reading == QStringLiteral("しやくしょ");
    EXPECT_TRUE(user);
    // The second import writes its files anew. Finding the user's しやくしょ as シヤクショ in the
    // announcement text shows that the reading was applied to the generated file and not merely
    // carried over in the readings list.
    QFile tape(QDir(again.feedFolder).filePath(c.rewritten.front()));
    ASSERT_TRUE(tape.open(QIODevice::ReadOnly));
    EXPECT_TRUE(cp932::decode(tape.readAll()).contains(QStringLiteral("次は、シヤクショです。")));
}

TEST_F(LibraryImport, AFailedOrCancelledImportLeavesTheLibraryAsItWas) {
    // A folder with the name the junk feed would get is already in the library, so a failed import
    // that cleared its target too early would lose routes.csv.
    writeFile(root_ + QStringLiteral("/notafeed/routes.csv"), "route_number\r\n1\r\n");
    const QString junk = dir_.filePath(QStringLiteral("notafeed"));
    writeFile(junk + QStringLiteral("/readme.txt"), "hello");
    const ImportOutcome bad = run(junk);
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(bad.cancelled);
    EXPECT_FALSE(bad.message.isEmpty());
    EXPECT_EQ(entries(root_), QStringList{QStringLiteral("notafeed")});
    EXPECT_EQ(entries(root_ + QStringLiteral("/notafeed")), QStringList{QStringLiteral("routes.csv")});

    // A plain return, not a skip, since the failed import above has already been checked without
    // the shared feed.
    if (!QFileInfo::exists(kFeed)) return;
    const ImportOutcome stopped = run(kFeed, true);
    EXPECT_FALSE(stopped.ok);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(entries(root_), QStringList{QStringLiteral("notafeed")});
}

TEST_F(LibraryImport, ReplaceFolderKeepsTheOldOneWhenTheNewOneCannotBePut) {
    writeFile(root_ + QStringLiteral("/feed/a.hy3"), "old");
    QString error;
    // The source does not exist, so the move must fail with a message. The listings below show the
    // old folder back under its own name with its file, and no set-aside copy next to it.
    EXPECT_FALSE(replaceFolder(root_ + QStringLiteral("/missing"), root_ + QStringLiteral("/feed"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(entries(root_), QStringList{QStringLiteral("feed")});
    EXPECT_EQ(entries(root_ + QStringLiteral("/feed")), QStringList{QStringLiteral("a.hy3")});

    writeFile(root_ + QStringLiteral("/new/b.hy3"), "new");
    EXPECT_TRUE(replaceFolder(root_ + QStringLiteral("/new"), root_ + QStringLiteral("/feed"), &error));
    // After a successful replacement the source name is gone as well: the new folder was moved,
    // not copied.
    EXPECT_EQ(entries(root_), QStringList{QStringLiteral("feed")});
    EXPECT_EQ(entries(root_ + QStringLiteral("/feed")), QStringList{QStringLiteral("b.hy3")});
}

}  // namespace
}  // namespace fb::library
