// The output folder replaced all or nothing: a new folder appears whole, older files are replaced
// and the user's own kept, files named to go are taken out in the same step, and a full disk, a
// move or a removal that fails leaves the folder exactly as it was with no staging folder left
// beside it.

#include "GtfsTestUtil.h"
#include "gtfs/ImportJob.h"
#include "gtfs/OutputFolder.h"
#include "support/FileSizeCap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#if defined(__linux__)
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include "support/QtPrint.h"
#include "support/TestFiles.h"

using namespace fb;
using gtfstest::snapshot;

namespace {

using fbtest::writeFile;

// A folder of a user's: an older import's files beside files of their own.
QString usedFolder(const QTemporaryDir& dir) {
    // Nothing creates board or sounds beforehand, so the files are written on the understanding
    // that writeFile makes missing parent folders.
    const QString out = dir.filePath(QStringLiteral("board"));
    writeFile(QDir(out).filePath(QStringLiteral("1.hy3")), "old 1");
    writeFile(QDir(out).filePath(QStringLiteral("routes.csv")), "old index");
    // Named like the import's own files, so a commit that cleared out names by pattern instead of
    // by what was put would lose it and fail the snapshot comparisons.
    writeFile(QDir(out).filePath(QStringLiteral("88.hy3")), "a route of my own");
    writeFile(QDir(out).filePath(QStringLiteral("sounds/chime.wav")), "RIFF");
    return out;
}

TEST(OutputFolder, ANewFolderAppearsWholeWithTheFoldersItNeeds) {
    QTemporaryDir dir;
    // Neither a nor a/b exists yet, so the parents have to be created on the way as well as board
    // itself.
    const QString out = dir.filePath(QStringLiteral("a/b/board"));
    gtfs::OutputFolder f(out);
    ASSERT_TRUE(f.begin()) << f.error().toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));  // nothing there until all is written
    ASSERT_TRUE(f.put(QStringLiteral("1.hy3"), "one"));
    ASSERT_TRUE(f.put(QStringLiteral("routes.csv"), "index"));
    ASSERT_TRUE(f.commit()) << f.error().toStdString();
    EXPECT_EQ(snapshot(out),
              (QMap<QString, QByteArray>{{QStringLiteral("1.hy3"), "one"}, {QStringLiteral("routes.csv"), "index"}}));
    // The parent is listed with Hidden so that a staging folder left beside board would show even
    // under a dot name.
    EXPECT_EQ(
        QDir(dir.filePath(QStringLiteral("a/b"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{QStringLiteral("board")});
}

TEST(OutputFolder, OlderFilesAreReplacedAndTheUsersOwnKept) {
    QTemporaryDir dir;
    const QString out = usedFolder(dir);
    // Taken before begin() and used twice: unchanged to prove that put() does not touch the
    // folder, then with three entries edited to describe it after the commit. 88.hy3 and
    // sounds/chime.wav stay in the map, so losing either one fails the last comparison.
    QMap<QString, QByteArray> expected = snapshot(out);
    gtfs::OutputFolder f(out);
    ASSERT_TRUE(f.begin());
    ASSERT_TRUE(f.put(QStringLiteral("1.hy3"), "new 1"));
    ASSERT_TRUE(f.put(QStringLiteral("2.hy3"), "new 2"));
    ASSERT_TRUE(f.put(QStringLiteral("routes.csv"), "new index"));
    EXPECT_EQ(snapshot(out), expected);  // untouched while staging
    ASSERT_TRUE(f.commit()) << f.error().toStdString();
    expected[QStringLiteral("1.hy3")] = "new 1";
    expected[QStringLiteral("2.hy3")] = "new 2";
    expected[QStringLiteral("routes.csv")] = "new index";
    EXPECT_EQ(snapshot(out), expected);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("board")});
}

TEST(OutputFolder, AFolderGivenByALinkIsWrittenWhereItIs) {
    QTemporaryDir dir;
    const QString real = usedFolder(dir);
    const QString link = dir.filePath(QStringLiteral("elsewhere/board-link"));
    // QFile::link does not create the folder that is to hold the link, so it has to exist first.
    QDir().mkpath(dir.filePath(QStringLiteral("elsewhere")));
    ASSERT_TRUE(QFile::link(real, link));
    gtfs::OutputFolder f(link);
    ASSERT_TRUE(f.begin());
    ASSERT_TRUE(f.put(QStringLiteral("1.hy3"), "new 1"));
    ASSERT_TRUE(f.commit()) << f.error().toStdString();
    // Moving a finished folder onto the given path would put a real folder in the link's place and
    // leave the files behind it old; this check and the next rule out both.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(snapshot(real).value(QStringLiteral("1.hy3")), QByteArray("new 1"));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("elsewhere")))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("board-link")});
    // Staging could have been placed beside the link or beside the real folder, so both parents
    // are checked for leftovers.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("board"), QStringLiteral("elsewhere")}));
}

#ifdef FB_HAVE_FILE_SIZE_CAP
// Runs once over a folder in use and once over a path whose parent is missing too, since undoing
// means something different in each: keeping the old files, or leaving no new ones.
TEST(OutputFolder, AFullDiskLeavesTheFolderAsItWasAndNoStagingBehind) {
    for (const bool existing : {true, false}) {
        QTemporaryDir dir;
        const QString out = existing ? usedFolder(dir) : dir.filePath(QStringLiteral("new/board"));
        const QMap<QString, QByteArray> before = snapshot(dir.path());
        QString error;
        // Starts as true so that an early return from a failed begin() fails the test instead of
        // passing for a refused commit.
        bool committed = true;
        // With a cap of 1000 bytes the two files of 100 fit and the one of 5000 does not. The
        // folder object lives inside the lambda, so it is already destroyed when the snapshot is
        // compared.
        fbtest::underFileSizeCap(1000, [&] {
            gtfs::OutputFolder f(out);
            if (!f.begin()) return;
            f.put(QStringLiteral("1.hy3"), QByteArray(100, 'a'));
            f.put(QStringLiteral("2.hy3"), QByteArray(5000, 'b'));
            // This put comes after the failed one and would fit by itself. The results of put()
            // are ignored here on purpose: the earlier failure has to be remembered until
            // commit(), and the error must still name 2.hy3.
            f.put(QStringLiteral("3.hy3"), QByteArray(100, 'c'));
            committed = f.commit();
            error = f.error();
        });
        EXPECT_FALSE(committed);
        // The message gives the path in the user's folder, not the one in staging where the write
        // really failed.
        EXPECT_TRUE(error.startsWith(QDir(out).filePath(QStringLiteral("2.hy3")) + QStringLiteral(": 書き込めません")))
            << error.toStdString();
        EXPECT_EQ(snapshot(dir.path()), before) << (existing ? "existing" : "new");
    }
}
#endif

TEST(OutputFolder, AMoveThatFailsUndoesTheMovesMade) {
    QTemporaryDir dir;
    const QString out = usedFolder(dir);
    QDir().mkpath(QDir(out).filePath(QStringLiteral("2.hy3")));  // a folder where a file must go
    const QMap<QString, QByteArray> before = snapshot(dir.path());
    gtfs::OutputFolder f(out);
    ASSERT_TRUE(f.begin());
    // The blocked name stands between two that replace older files and one that is new, so undoing
    // has old contents to restore and must not leave 3.hy3 behind.
    for (const char* name : {"1.hy3", "routes.csv", "2.hy3", "3.hy3"})
        ASSERT_TRUE(f.put(QString::fromLatin1(name), "new"));
    EXPECT_FALSE(f.commit());
    EXPECT_TRUE(f.error().contains(QStringLiteral("同じ名前のフォルダーがあるため置けません")))
        << f.error().toStdString();
    // f is still alive here, so commit() itself must have put everything back; it cannot be left
    // to the destructor.
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST(OutputFolder, FilesNamedToGoAreTakenOutWithTheCommitAndNothingElse) {
    QTemporaryDir dir;
    const QString out = usedFolder(dir);
    writeFile(QDir(out).filePath(QStringLiteral("1tp.en.csv")), "old English");
    writeFile(QDir(out).filePath(QStringLiteral("2tp.ko.csv")), "old Korean");
    QDir().mkpath(QDir(out).filePath(QStringLiteral("3tp.en.csv")));  // a folder is never taken
    QMap<QString, QByteArray> expected = snapshot(out);
    gtfs::OutputFolder f(out);
    ASSERT_TRUE(f.begin());
    ASSERT_TRUE(f.put(QStringLiteral("1.hy3"), "new 1"));
    ASSERT_TRUE(f.put(QStringLiteral("2tp.ko.csv"), "new Korean"));
    // Four cases: 1tp.en.csv is a stale file and goes, 2tp.ko.csv was also put and so stays with
    // its new content, 3tp.en.csv is a folder, and 9tp.en.csv does not exist, which must not make
    // the commit fail.
    for (const char* name : {"1tp.en.csv", "2tp.ko.csv", "3tp.en.csv", "9tp.en.csv"})
        f.removeAtCommit(QString::fromLatin1(name));
    EXPECT_EQ(snapshot(out), expected);  // untouched while staging
    ASSERT_TRUE(f.commit()) << f.error().toStdString();
    expected.remove(QStringLiteral("1tp.en.csv"));
    expected[QStringLiteral("1.hy3")] = "new 1";
    expected[QStringLiteral("2tp.ko.csv")] = "new Korean";
    EXPECT_EQ(snapshot(out), expected);
    // Only names really taken out are reported, so the replaced, the folder and the absent one are
    // not in the list.
    EXPECT_EQ(f.removed(), QStringList{QStringLiteral("1tp.en.csv")});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("board")});
}

#if defined(__linux__)
// Sets or clears the flag that keeps even the superuser from renaming a file; false where the file
// system or the process cannot.
bool setImmutable(const QString& path, bool on) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    // FS_IOC_SETFLAGS writes the whole set of flags, so the current ones are read first and only
    // the immutable bit is changed.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        // Setting this bit needs a privilege that ordinary users lack, and some file systems do
        // not support it; both end as false, which the caller takes as a cue to try another way.
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

TEST(OutputFolder, ARemovalThatFailsIsSaidAndUndoesEverything) {
    // The file that must go cannot be moved: kept by its flag, or, for a user who may not set
    // that, by a folder that cannot be written.
    QTemporaryDir dir;
    const QString out = usedFolder(dir);
    const QString stale = QDir(out).filePath(QStringLiteral("1tp.en.csv"));
    writeFile(stale, "old English");
    const bool flagged = setImmutable(stale, true);
    // Renaming a file needs write permission on its folder, so read and execute alone hold it in
    // place. The superuser is not bound by those bits, hence the check of geteuid().
    const bool locked =
        !flagged && ::geteuid() != 0 && QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!flagged && !locked) GTEST_SKIP() << "no way here to keep a file from being moved";
    const QMap<QString, QByteArray> before = snapshot(dir.path());
    QString error;
    bool committed = true;
    {
        // The inner scope destroys f while the file is still held, so its cleanup also runs under
        // the condition being tested.
        gtfs::OutputFolder f(out);
        ASSERT_TRUE(f.begin());
        for (const char* name : {"1.hy3", "routes.csv", "5.hy3"}) ASSERT_TRUE(f.put(QString::fromLatin1(name), "new"));
        f.removeAtCommit(QStringLiteral("1tp.en.csv"));
        committed = f.commit();
        error = f.error();
        EXPECT_TRUE(f.removed().isEmpty());
    }
    // The hold must be lifted before QTemporaryDir goes out of scope, or it could not delete its
    // contents.
    if (flagged) setImmutable(stale, false);
    if (locked) QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(committed);
    // In a locked folder the puts could not be moved in either, yet the error has to name the
    // stale file, so the removal must be reported ahead of them.
    EXPECT_TRUE(error.startsWith(stale + QStringLiteral(": 古いファイルを消せません"))) << error.toStdString();
    EXPECT_EQ(snapshot(dir.path()), before);
}
#endif

TEST(OutputFolder, AFileTakenOutComesBackWhenALaterMoveFails) {
    QTemporaryDir dir;
    const QString out = usedFolder(dir);
    writeFile(QDir(out).filePath(QStringLiteral("1tp.en.csv")), "old English");
    // The removal itself can succeed here; it is the put of 2.hy3 that is blocked, so a file
    // already moved away has to be brought back.
    QDir().mkpath(QDir(out).filePath(QStringLiteral("2.hy3")));  // a folder where a file must go
    const QMap<QString, QByteArray> before = snapshot(dir.path());
    gtfs::OutputFolder f(out);
    ASSERT_TRUE(f.begin());
    for (const char* name : {"1.hy3", "2.hy3"}) ASSERT_TRUE(f.put(QString::fromLatin1(name), "new"));
    f.removeAtCommit(QStringLiteral("1tp.en.csv"));
    EXPECT_FALSE(f.commit());
    // The list must be empty after a rollback, or a caller would report a file as gone that is
    // there again.
    EXPECT_TRUE(f.removed().isEmpty());
    EXPECT_EQ(snapshot(dir.path()), before);
}

#ifdef FB_HAVE_FILE_SIZE_CAP
TEST(OutputFolder, AnImportThatCannotWriteLeavesTheFolderAsItWas) {
    QTemporaryDir dir;
    const QString out = usedFolder(dir);
    // The feed is written before the cap applies, so only the import's own output can run into it.
    gtfstest::lineFeed(30, {QStringLiteral("A,R1,,,")}, {QStringLiteral("A,200,JPY,0,0")})
        .write(dir.filePath(QStringLiteral("feed")));
    const QMap<QString, QByteArray> before = snapshot(out);
    // The fare data of 30 rows is over 9 KB; the small files fit.
    const gtfs::ImportResult r = fbtest::underFileSizeCap(4000, [&] {
        return gtfs::runImport({dir.filePath(QStringLiteral("feed")), out, {}});
    });
    EXPECT_TRUE(r.error.contains(QStringLiteral("書き込めません"))) << r.error.toStdString();
    // A failed write must not leave a result that still lists routes, as none of them reached the
    // folder.
    EXPECT_TRUE(r.routes.empty());
    EXPECT_EQ(snapshot(out), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("board"), QStringLiteral("feed")}));
}
#endif

}  // namespace
