// The output folder replaced all or nothing: a new folder appears whole, older files are replaced
// and the user's own kept, and a full disk or a move that fails leaves the folder exactly as it was
// with no staging folder left beside it.

#include "GtfsTestUtil.h"
#include "gtfs/ImportJob.h"
#include "gtfs/OutputFolder.h"
#include "support/FileSizeCap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/QtPrint.h"
#include "support/TestFiles.h"

using namespace fb;
using gtfstest::snapshot;

namespace {

using fbtest::writeFile;

// A folder of a user's: an older import's files beside files of their own.
QString usedFolder(const QTemporaryDir& dir) {
    const QString out = dir.filePath(QStringLiteral("board"));
    writeFile(QDir(out).filePath(QStringLiteral("1.hy3")), "old 1");
    writeFile(QDir(out).filePath(QStringLiteral("routes.csv")), "old index");
    writeFile(QDir(out).filePath(QStringLiteral("88.hy3")), "a route of my own");
    writeFile(QDir(out).filePath(QStringLiteral("sounds/chime.wav")), "RIFF");
    return out;
}

TEST(OutputFolder, ANewFolderAppearsWholeWithTheFoldersItNeeds) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("a/b/board"));
    gtfs::OutputFolder f(out);
    ASSERT_TRUE(f.begin()) << f.error().toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));  // nothing there until all is written
    ASSERT_TRUE(f.put(QStringLiteral("1.hy3"), "one"));
    ASSERT_TRUE(f.put(QStringLiteral("routes.csv"), "index"));
    ASSERT_TRUE(f.commit()) << f.error().toStdString();
    EXPECT_EQ(snapshot(out),
              (QMap<QString, QByteArray>{{QStringLiteral("1.hy3"), "one"}, {QStringLiteral("routes.csv"), "index"}}));
    EXPECT_EQ(
        QDir(dir.filePath(QStringLiteral("a/b"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{QStringLiteral("board")});
}

TEST(OutputFolder, OlderFilesAreReplacedAndTheUsersOwnKept) {
    QTemporaryDir dir;
    const QString out = usedFolder(dir);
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
    QDir().mkpath(dir.filePath(QStringLiteral("elsewhere")));
    ASSERT_TRUE(QFile::link(real, link));
    gtfs::OutputFolder f(link);
    ASSERT_TRUE(f.begin());
    ASSERT_TRUE(f.put(QStringLiteral("1.hy3"), "new 1"));
    ASSERT_TRUE(f.commit()) << f.error().toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(snapshot(real).value(QStringLiteral("1.hy3")), QByteArray("new 1"));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("elsewhere")))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("board-link")});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("board"), QStringLiteral("elsewhere")}));
}

#ifdef FB_HAVE_FILE_SIZE_CAP
TEST(OutputFolder, AFullDiskLeavesTheFolderAsItWasAndNoStagingBehind) {
    for (const bool existing : {true, false}) {
        QTemporaryDir dir;
        const QString out = existing ? usedFolder(dir) : dir.filePath(QStringLiteral("new/board"));
        const QMap<QString, QByteArray> before = snapshot(dir.path());
        QString error;
        bool committed = true;
        fbtest::underFileSizeCap(1000, [&] {
            gtfs::OutputFolder f(out);
            if (!f.begin()) return;
            f.put(QStringLiteral("1.hy3"), QByteArray(100, 'a'));
            f.put(QStringLiteral("2.hy3"), QByteArray(5000, 'b'));
            f.put(QStringLiteral("3.hy3"), QByteArray(100, 'c'));
            committed = f.commit();
            error = f.error();
        });
        EXPECT_FALSE(committed);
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
    for (const char* name : {"1.hy3", "routes.csv", "2.hy3", "3.hy3"})
        ASSERT_TRUE(f.put(QString::fromLatin1(name), "new"));
    EXPECT_FALSE(f.commit());
    EXPECT_TRUE(f.error().contains(QStringLiteral("同じ名前のフォルダーがあるため置けません")))
        << f.error().toStdString();
    EXPECT_EQ(snapshot(dir.path()), before);
}

#ifdef FB_HAVE_FILE_SIZE_CAP
TEST(OutputFolder, AnImportThatCannotWriteLeavesTheFolderAsItWas) {
    QTemporaryDir dir;
    const QString out = usedFolder(dir);
    gtfstest::lineFeed(30, {QStringLiteral("A,R1,,,")}, {QStringLiteral("A,200,JPY,0,0")})
        .write(dir.filePath(QStringLiteral("feed")));
    const QMap<QString, QByteArray> before = snapshot(out);
    // The fare data of 30 rows is over 9 KB; the small files fit.
    const gtfs::ImportResult r = fbtest::underFileSizeCap(4000, [&] {
        return gtfs::runImport({dir.filePath(QStringLiteral("feed")), out, {}});
    });
    EXPECT_TRUE(r.error.contains(QStringLiteral("書き込めません"))) << r.error.toStdString();
    EXPECT_TRUE(r.routes.empty());
    EXPECT_EQ(snapshot(out), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("board"), QStringLiteral("feed")}));
}
#endif

}  // namespace
