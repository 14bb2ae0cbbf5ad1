// The console's settings file: a write that does not reach the disk whole is a failure.

#include "console/ConsoleSettings.h"

#include "support/FileSizeCap.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fb::console {
namespace {

// Checks that sync() reports whether the settings really reached the file, both when a write is
// cut short and when the file cannot be created.
TEST(ConsoleSettings, AWriteCutShortByAFullDiskFails) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fareboard.conf"));
    ConsoleSettings s(path);
    s.setValue(QStringLiteral("console/open"), true);
    // Two thousand characters push the file past the 1024-byte cap used below.
    s.setValue(QStringLiteral("library/feedDialogFolder"), QString(2000, u'x'));
    ASSERT_TRUE(s.sync());
#ifdef FB_HAVE_FILE_SIZE_CAP
    s.setValue(QStringLiteral("remote/token"), QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_FALSE(fbtest::underFileSizeCap(1024, [&] { return s.sync(); }));
    // The value set before the failed sync must still be written now.
    EXPECT_TRUE(s.sync());  // with room again
#endif
    ConsoleSettings again(path);
    EXPECT_EQ(again.value(QStringLiteral("remote/token")).toString(), QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(again.value(QStringLiteral("library/feedDialogFolder")).toString().size(), 2000);
}

TEST(ConsoleSettings, AFolderThatTakesNoFileFails) {
    // /proc accepts no new folders, even from root, so the file cannot be created.
    ConsoleSettings s(QStringLiteral("/proc/fareboard-console-test/fareboard.conf"));
    s.setValue(QStringLiteral("console/open"), true);
    EXPECT_FALSE(s.sync());
}

}  // namespace
}  // namespace fb::console
