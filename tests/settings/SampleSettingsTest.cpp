#include "SampleSettings.h"

#include "settings/SettingsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/QtPrint.h"

#include <unistd.h>

namespace {

using namespace fb;

TEST(SampleSettings, ShowTheSampleOff) {
    const settings::settingsfile::Contents c =
        sampleini::sampleSettings(QStringLiteral("/tmp/b/fareboard.in4"), QStringLiteral("/tmp/b/x/../samples"));
    const settings::SettingsRecord& s = c.settings;
    EXPECT_EQ(s.FareDataDir, QStringLiteral("/tmp/b/samples"));
    EXPECT_EQ(s.AnnounceDataDir, s.FareDataDir);
    EXPECT_EQ(s.AutoTicketNumbers, 1);
    EXPECT_GT(s.NextIsMode, 0);
    EXPECT_TRUE(s.isSelected(settings::OptionButton::StepSoundByColumn));
    EXPECT_EQ(s.StepSoundColumn, 59);
    EXPECT_EQ(s.UseTicketPreview, 1);
    EXPECT_EQ(s.TicketPluginPath, QStringLiteral("/tmp/b/samples/nagisa-barcode.4SP"));
    // The sounds are found from the settings file's folder wherever the program is started.
    for (const QString* p : {&s.RouteSetSound, &s.ResetSound, &s.StepSound, &s.StepSound1, &s.StepSound2, &s.StepSound3,
                             &s.PreAnnounceSound, &s.PreAnnounceSound1, &s.PreAnnounceSound2, &s.PreAnnounceSound3}) {
        EXPECT_TRUE(p->endsWith(QStringLiteral(".wav")));
        EXPECT_TRUE(p->startsWith(QStringLiteral("samples/"))) << p->toStdString();
    }
    // Every group keeps exactly one selected button.
    const settings::SettingsRecord defaults;
    EXPECT_EQ(s.PanelAuto, defaults.PanelAuto);
    EXPECT_EQ(s.StepSoundAlways + s.StepSoundByColumn, -1);
    EXPECT_EQ(settings::settingsfile::decode(settings::settingsfile::encode(c)).contents.settings, s);
}

TEST(SampleSettings, PanelInTheBottomRightCornerOfTheScreen) {
    const QString file = QStringLiteral("/tmp/fareboard.in4");
    const auto c = sampleini::sampleSettings(file, QStringLiteral("/tmp"), sampleini::SampleNames::InPlace,
                                             QRect(0, 0, 1280, 1024));
    // The panel's outer width and client height in twips, ending at the screen's edges.
    EXPECT_EQ(c.ctrl.PanelLeft, 1280 * 15 - 5385);
    EXPECT_EQ(c.ctrl.PanelTop, 1024 * 15 - 2595);
    EXPECT_EQ(c.form.BoardLeft, 0);
    const auto beside = sampleini::sampleSettings(file, QStringLiteral("/tmp"));
    EXPECT_GE(beside.ctrl.PanelLeft, 612 * 15);
}

// A folder CP932 cannot hold would be saved as "?": the folders are then named from the sample
// folder, in which the program is started. Japanese folder names are held as they are. The sounds
// are named from the settings file's folder; a seed names everything from its own folder.
TEST(SampleSettings, NamesTheSampleFolderAsTheSettingsFileCanHoldIt) {
    using sampleini::SampleNames;
    const struct {
        const char* file;
        const char* dir;
        SampleNames names;
        const char* folder;
        const char* sounds;
    } cases[] = {
        {"/home/山田/fb/build/fareboard.in4", "/home/山田/fb/build/samples", SampleNames::InPlace,
         "/home/山田/fb/build/samples", "samples"},
        {"/home/müller/fb/build/fareboard.in4", "/home/müller/fb/build/samples", SampleNames::InPlace, ".", "samples"},
        {"/tmp/🚌/fareboard.in4", "/tmp/🚌/samples", SampleNames::InPlace, ".", "samples"},
        {"/tmp/s/fareboard.in4", "/tmp/s", SampleNames::InPlace, "/tmp/s", "."},
        {"/tmp/b/fareboard.in4", "/tmp/samples", SampleNames::InPlace, "/tmp/samples", "../samples"},
        {"/usr/share/fareboard/sample.in4", "/usr/share/fareboard/samples", SampleNames::Seed, "samples", "samples"},
    };
    for (const auto& c : cases) {
        const settings::SettingsRecord s =
            sampleini::sampleSettings(QString::fromUtf8(c.file), QString::fromUtf8(c.dir), c.names).settings;
        const QString folder = QString::fromUtf8(c.folder);
        EXPECT_EQ(s.FareDataDir, folder) << c.file;
        EXPECT_EQ(s.AnnounceDataDir, folder) << c.file;
        EXPECT_EQ(s.TicketPluginPath, folder + QStringLiteral("/nagisa-barcode.4SP")) << c.file;
        EXPECT_EQ(s.StepSound1, QString::fromUtf8(c.sounds) + QStringLiteral("/step1.wav")) << c.file;
    }
}

// The tool writes its file also where the display named in the environment cannot be reached
// (an empty or stale DISPLAY): the panel then sits beside the board.
TEST(SampleSettingsTool, WritesTheFileWithoutAReachableDisplay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A display number no X server on this machine holds (its lock file, its socket file or, on
    // Linux, its abstract socket).
    QByteArray sockets;
    {
        QFile unix(QStringLiteral("/proc/net/unix"));
        if (unix.open(QIODevice::ReadOnly)) sockets = unix.readAll();
    }
    const auto held = [&](int n) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        return QFileInfo::exists(socket) || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
               sockets.contains((socket + QLatin1Char('\n')).toLatin1());
    };
    int unused = 4711;
    while (held(unused)) ++unused;
    const QByteArray stale = ":" + QByteArray::number(unused);
    for (const char* display : {"", stale.constData()}) {
        const QString out = dir.filePath(QStringLiteral("fareboard.in4"));
        QFile::remove(out);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(FB_SAMPLEINI), {out, dir.path()});
        ASSERT_TRUE(tool.waitForFinished(30000)) << display;
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit) << "DISPLAY=" << display;
        EXPECT_EQ(tool.exitCode(), 0) << "DISPLAY=" << display;
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "DISPLAY=" << display;
        const settings::settingsfile::Contents c = settings::settingsfile::decode(f.readAll()).contents;
        EXPECT_EQ(c.settings.TicketPluginPath, dir.path() + QStringLiteral("/nagisa-barcode.4SP"));
        EXPECT_EQ(c.ctrl.PanelLeft, sampleini::sampleSettings(out, dir.path()).ctrl.PanelLeft) << "DISPLAY=" << display;
    }
}

// A settings file the user may write, in a folder where the user may not create files (an
// installer's doing): saving rewrites the file in place, as there is no room for a new one beside it.
TEST(SampleSettingsTool, RewritesAWritableFileInAFolderWithoutRoomForANewOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("fareboard.in4"));
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const auto rw = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                    QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    ASSERT_TRUE(QFile::setPermissions(out, rw));
    const auto readOnlyFolder = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    const bool root = ::geteuid() == 0;
    // The superuser may write anywhere: the tool then runs as an ordinary user.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), root ? readOnlyFolder | QFileDevice::WriteOwner : readOnlyFolder));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess tool;
    tool.setProcessEnvironment(env);
    if (root) {
        tool.setChildProcessModifier([] {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
        });
    }
    tool.start(QStringLiteral(FB_SAMPLEINI), {out, dir.path()});
    const bool started = tool.waitForStarted(30000);
    const bool finished = started && tool.waitForFinished(30000);
    QFile::setPermissions(dir.path(), readOnlyFolder | QFileDevice::WriteOwner);
    // An ordinary user may be unable to switch to, or to reach the build folder.
    if (root && (!started || tool.exitCode() == 99)) GTEST_SKIP() << "cannot run the tool as an ordinary user here";
    ASSERT_TRUE(finished);
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const settings::settingsfile::Contents c = settings::settingsfile::decode(f.readAll()).contents;
    EXPECT_EQ(c.settings.TicketPluginPath, dir.path() + QStringLiteral("/nagisa-barcode.4SP"));
}

}  // namespace
