// The console's settings file: a write that does not reach the disk whole is a failure.

#include "console/ConsoleSettings.h"

#include "support/FileSizeCap.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace fb::console {
namespace {

TEST(ConsoleSettings, AWriteCutShortByAFullDiskFails) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fareboard.conf"));
    ConsoleSettings s(path);
    s.setValue(QStringLiteral("console/open"), true);
    s.setValue(QStringLiteral("library/feedDialogFolder"), QString(2000, u'x'));
    ASSERT_TRUE(s.sync());
#ifdef FB_HAVE_FILE_SIZE_CAP
    s.setValue(QStringLiteral("remote/token"), QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_FALSE(fbtest::underFileSizeCap(1024, [&] { return s.sync(); }));
    EXPECT_TRUE(s.sync());  // with room again
#endif
    ConsoleSettings again(path);
    EXPECT_EQ(again.value(QStringLiteral("remote/token")).toString(),
              QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(again.value(QStringLiteral("library/feedDialogFolder")).toString().size(), 2000);
}

TEST(ConsoleSettings, AFolderThatTakesNoFileFails) {
    // /proc accepts no new folders, even from root, so the file cannot be created.
    ConsoleSettings s(QStringLiteral("/proc/fareboard-console-test/fareboard.conf"));
    s.setValue(QStringLiteral("console/open"), true);
    EXPECT_FALSE(s.sync());
}

// The file holds the remote's token: nobody else may read it, not even for a moment before the
// first write, whatever the umask.
TEST(ConsoleSettings, TheFileAndItsFolderAreTheOwnersAloneFromTheStart) {
    const mode_t previous = ::umask(022);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fareboard/fareboard.conf"));
    auto mode = [](const QString& p) {
        struct stat st {};
        return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    {
        ConsoleSettings s(path);
        EXPECT_EQ(mode(path), 0600);  // before anything is written
        EXPECT_EQ(mode(QFileInfo(path).absolutePath()), 0700);
        s.setValue(QStringLiteral("remote/token"), QStringLiteral("0123456789abcdef0123456789abcdef"));
        ASSERT_TRUE(s.sync());
        EXPECT_EQ(mode(path), 0600);
    }
    // A file left readable by others by an older version is closed when it is opened.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ConsoleSettings again(path);
    EXPECT_EQ(mode(path), 0600);
    EXPECT_EQ(again.value(QStringLiteral("remote/token")).toString(),
              QStringLiteral("0123456789abcdef0123456789abcdef"));
    ::umask(previous);
}

}  // namespace
}  // namespace fb::console
