// The program as a whole, started as its user starts it.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The simulator has no command line: not even the toolkit's own options (-platform, -style,
// -stylesheet, -reverse, ...) reach it. An unknown platform named there would end it at once.
TEST(Program, TakesNoCommandLine) {
    QTemporaryDir dir;  // a folder of its own, so that no settings file is read or written
    ASSERT_TRUE(dir.isValid());
    const QString exe = dir.filePath(QStringLiteral("fareboard"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FB_FAREBOARD), exe));
    QProcess p;
    p.setProgram(exe);
    p.setArguments({QStringLiteral("-platform"), QStringLiteral("no-such-platform"), QStringLiteral("-reverse")});
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    ASSERT_TRUE(p.waitForStarted());
    const bool ended = p.waitForFinished(2000);
    EXPECT_FALSE(ended) << "exit " << p.exitCode() << ": " << p.readAll().toStdString();
    if (!ended) {
        p.kill();
        p.waitForFinished();
    }
}

}  // namespace
