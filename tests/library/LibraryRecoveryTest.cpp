// What an import killed at the worst moments leaves, and what start-up makes of it: the library holds
// the feed, old or new, and no staging folder.

#include "library/LibraryImport.h"
#include "library/RouteLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "GtfsTestUtil.h"
#include "support/TestFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fb::library {
namespace {

using fbtest::writeFile;

QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

gtfstest::MiniFeed tramFeed(int stops) {
    gtfstest::MiniFeed f = gtfstest::lineFeed(stops, {QStringLiteral("A,,,,")}, {QStringLiteral("A,180,JPY,0,0")});
    f.files[QStringLiteral("agency.txt")] =
        QStringLiteral("agency_id,agency_name,agency_url,agency_timezone\nA,路面電車,https://example.jp/,Asia/Tokyo\n");
    return f;
}

QDateTime now() { return QDateTime::currentDateTimeUtc().addSecs(1); }

struct Kill {
    const char* step;
    bool twoRenames;
    bool oldFeed;    // the library holds the feed before
    int stopsAfter;  // what the library holds after the restart: 4 the old, 5 the new, 0 nothing
};

void PrintTo(const Kill& k, std::ostream* os) {
    *os << k.step << (k.twoRenames ? " (two renames)" : "") << (k.oldFeed ? " over the old feed" : " of a new feed");
}

class KilledImport : public ::testing::TestWithParam<Kill> {};

TEST_P(KilledImport, LeavesTheFeedOldOrNewAndNoStagingAfterARestart) {
    const Kill& k = GetParam();
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("routes"));
    const QString older = dir.filePath(QStringLiteral("old/gtfs.zip"));
    const QString newer = dir.filePath(QStringLiteral("new/gtfs.zip"));
    writeFile(older, tramFeed(4).zip());
    writeFile(newer, tramFeed(5).zip());
    if (k.oldFeed) {
        std::atomic<bool> cancel{false};
        ASSERT_TRUE(importIntoLibrary(older, root, {}, cancel).ok);
    }
    QProcess p;
    QStringList args{root, newer, QString::fromLatin1(k.step)};
    if (k.twoRenames) args << QStringLiteral("two-renames");
    p.start(QStringLiteral(FB_IMPORT_KILL_HELPER), args);
    QByteArray said;
    while (!said.contains('\n') && p.waitForReadyRead(30000)) said += p.readAllStandardOutput();
    ASSERT_EQ(said.trimmed(), QByteArray("at ") + k.step);
    p.kill();  // SIGKILL
    ASSERT_TRUE(p.waitForFinished(10000));
    if (std::string_view(k.step) == "between-renames") {
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/gtfs")));  // the worst moment: only the aside copy
    }

    // The restart.
    const QStringList notes = recoverLibrary(root, now());
    const ScanResult s = scan(root);
    if (k.stopsAfter == 0) {
        EXPECT_TRUE(entries(root).isEmpty()) << entries(root).join(' ').toStdString();
        return;
    }
    EXPECT_EQ(entries(root), QStringList{QStringLiteral("gtfs")});
    ASSERT_EQ(s.routes.size(), 1u) << s.problems.join('\n').toStdString();
    EXPECT_EQ(s.routes.front().stops, k.stopsAfter);
    EXPECT_TRUE(s.problems.isEmpty()) << s.problems.join('\n').toStdString();
    if (std::string_view(k.step) == "between-renames") {
        ASSERT_EQ(notes.size(), 1);
        EXPECT_TRUE(notes.front().contains(QStringLiteral("前のフィードに戻しました"))) << notes.front().toStdString();
    }
    // And the next import goes through as if nothing had happened.
    std::atomic<bool> cancel{false};
    const ImportOutcome again = importIntoLibrary(newer, root, {}, cancel);
    EXPECT_TRUE(again.ok && again.replaced) << again.message.toStdString();
    EXPECT_EQ(entries(root), QStringList{QStringLiteral("gtfs")});
}

INSTANTIATE_TEST_SUITE_P(Steps, KilledImport,
                         ::testing::Values(Kill{"staged", false, true, 4}, Kill{"importing", false, true, 4},
                                           Kill{"imported", false, true, 4}, Kill{"swapping", false, true, 4},
                                           Kill{"swapped", false, true, 5}, Kill{"between-renames", true, true, 4},
                                           Kill{"swapped", true, true, 5}, Kill{"importing", false, false, 0},
                                           Kill{"swapping", false, false, 5}),
                         [](const ::testing::TestParamInfo<Kill>& tc) {
                             QString n = QString::fromLatin1(tc.param.step).remove(QLatin1Char('-'));
                             return QStringLiteral("%1_%2").arg(n).arg(tc.index).toStdString();
                         });

TEST(LibraryRecovery, PutsBackWhatAnOlderVersionLeftAndRemovesItsStaging) {
    QTemporaryDir dir;
    const QString root = dir.path();
    // Killed between the two renames: the feed is only in its aside copy.
    writeFile(root + QStringLiteral("/.gtfs.old0/routes.csv"), "route_number\r\n1\r\n");
    // A finished swap's leftover beside a feed that stands.
    writeFile(root + QStringLiteral("/donan/routes.csv"), "route_number\r\n2\r\n");
    writeFile(root + QStringLiteral("/.donan.old0/routes.csv"), "route_number\r\n1\r\n");
    writeFile(root + QStringLiteral("/.donan.new-a1B2c3/1.hy3"), "x");
    writeFile(root + QStringLiteral("/..donan.new-a1B2c3.import-Zz9yX8/1.hy3"), "x");
    writeFile(root + QStringLiteral("/.mine/notes.txt"), "not the library's");  // a hidden folder of the user's
    const QStringList notes = recoverLibrary(root, now());
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.front().startsWith(QStringLiteral("「gtfs」"))) << notes.front().toStdString();
    EXPECT_EQ(entries(root), (QStringList{QStringLiteral(".mine"), QStringLiteral("donan"), QStringLiteral("gtfs")}));
    EXPECT_EQ(scan(root).routes.size(), 2u);
}

TEST(LibraryRecovery, LeavesWhatARunningImportUses) {
    QTemporaryDir dir;
    const QString root = dir.path();
    // Staging of an older version made after this program started: maybe another one's, still running.
    writeFile(root + QStringLiteral("/.donan.new-a1B2c3/1.hy3"), "x");
    // A staging folder whose import holds its lock.
    const QString held = root + QStringLiteral("/.staging-AbC123");
    writeFile(held + QStringLiteral("/lock"), "");
    writeFile(held + QStringLiteral("/feed/1.hy3"), "x");
    const int fd = ::open(QFile::encodeName(held + QStringLiteral("/lock")).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // One not locked yet, just made.
    writeFile(root + QStringLiteral("/.staging-new123/feed/1.hy3"), "x");
    const QDateTime startedBefore = QDateTime::currentDateTimeUtc().addSecs(-60);
    EXPECT_TRUE(recoverLibrary(root, startedBefore).isEmpty());
    EXPECT_EQ(entries(root), (QStringList{QStringLiteral(".donan.new-a1B2c3"), QStringLiteral(".staging-AbC123"),
                                          QStringLiteral(".staging-new123")}));
    ::close(fd);
    recoverLibrary(root, now());
    EXPECT_TRUE(entries(root).isEmpty()) << entries(root).join(' ').toStdString();
}

}  // namespace
}  // namespace fb::library
