// Where the running program keeps its settings: an installed copy's first start begins the user's
// file from the installed seed; relative sound names are found beside the settings file.

#include "app/AppRoot.h"
#include "board/BoardWindow.h"
#include "panel/ControlPanel.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsFileIo.h"
#include "sound/SoundSystem.h"
#include "ui/Dialogs.h"
#include "views/SettingsStore.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/QtPrint.h"
#include "support/TestFiles.h"

namespace fb::app {
namespace {

void clickKey(panel::ControlPanel& p, const char* name) {
    auto* b = p.findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

using fbtest::readFile;

bool copyFile(const QString& from, const QString& to) {
    return QDir().mkpath(QFileInfo(to).absolutePath()) && QFile::copy(from, to);
}

// A prefix with the built seed and samples under share/fareboard, in a folder whose name has
// blanks and Japanese in it, and the user's configuration folder beside it.
class InstalledCopy : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        prefix = root.filePath(QStringLiteral("opt/路線 バス"));
        ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/bin")));
        data = prefix + QStringLiteral("/share/fareboard");
        ASSERT_TRUE(
            copyFile(QStringLiteral(FB_BINARY_DIR "/packaging/sample.in4"), data + QStringLiteral("/sample.in4")));
        for (const char* f : {"35.hy3", "35tp.csv", "key.wav", "route-set.wav", "nagisa-barcode.4SP"})
            ASSERT_TRUE(copyFile(QStringLiteral(FB_BINARY_DIR "/samples/") + QLatin1String(f),
                                 data + QStringLiteral("/samples/") + QLatin1String(f)));
        config = root.filePath(QStringLiteral("cfg"));
        userFile = config + QStringLiteral("/fareboard/fareboard.in4");
    }
    base::InstallLayout layout() const {
        return base::layoutOf(prefix + QStringLiteral("/bin"), QStringLiteral("fareboard"), config, QString());
    }

    QTemporaryDir root;
    QString prefix, data, config, userFile;
};

TEST_F(InstalledCopy, TheFirstStartBeginsTheUsersFileFromTheSeed) {
    app::AppRoot app(layout());
    ASSERT_TRUE(app.layout().installed);
    EXPECT_EQ(app.settingsFile().filePath(), userFile);
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(QFileInfo::exists(userFile));

    // The samples under this prefix, named absolutely, and applied to this start.
    const QString samples = data + QStringLiteral("/samples");
    const settings::settingsfile::Contents c = settings::settingsfile::decode(readFile(userFile)).contents;
    EXPECT_EQ(c.settings.FareDataDir, samples);
    EXPECT_EQ(c.settings.RouteSetSound, samples + QStringLiteral("/route-set.wav"));
    EXPECT_EQ(app.settings().FareDataDir, samples);
    EXPECT_EQ(app.settings().TicketPluginPath, samples + QStringLiteral("/nagisa-barcode.4SP"));
    // The windows stay where a start without a file puts them.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(app.board().pos(), QPoint(0, 0));
    EXPECT_EQ(app.panel().frameGeometry().bottomRight(), screen.bottomRight());

    clickKey(app.panel(), "CommandButton1_1");
    EXPECT_EQ(app.sound().openFile(QStringLiteral("S1")), samples + QStringLiteral("/key.wav"));

    // The close writes the user's file, and nothing beside the executable.
    ui::ScopedDialogAnswer yes([](QDialog& d) {
        if (auto* box = qobject_cast<QMessageBox*>(&d)) box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(app.panel().close());
    EXPECT_TRUE(QDir(prefix + QStringLiteral("/bin")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_EQ(settings::settingsfile::decode(readFile(userFile)).contents.settings.FareDataDir, samples);
}

TEST_F(InstalledCopy, AUsersOwnFileIsReadAsItIs) {
    settings::settingsfile::Contents mine;
    mine.settings.FareDataDir = QStringLiteral("/srv/routes");
    const QByteArray bytes = settings::settingsfile::encode(mine);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(userFile).absolutePath()));
    ASSERT_TRUE(settings::writeSettingsBytes(userFile, bytes, nullptr));
    app::AppRoot app(layout());
    ASSERT_TRUE(app.start());
    EXPECT_EQ(app.settings().FareDataDir, QStringLiteral("/srv/routes"));
    EXPECT_EQ(readFile(userFile), bytes);
}

// Without a seed, or where the user's folder cannot be made, the start goes on with the defaults
// and shows nothing; the save at the end is the one to report a folder it cannot write.
TEST_F(InstalledCopy, WithoutASeedOrAWritableFolderTheStartGoesOnWithTheDefaults) {
    QFile blocker(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString noSeed = root.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(noSeed + QStringLiteral("/bin")) &&
                QDir().mkpath(noSeed + QStringLiteral("/share/fareboard")));
    const struct {
        QString bin;
        QString config;
    } cases[] = {
        {noSeed + QStringLiteral("/bin"), config},
        {prefix + QStringLiteral("/bin"), root.filePath(QStringLiteral("file/cfg"))},
    };
    for (const auto& c : cases) {
        app::AppRoot app(base::layoutOf(c.bin, QStringLiteral("fareboard"), c.config, QString()));
        ASSERT_TRUE(app.layout().installed);
        ASSERT_TRUE(app.start());
        EXPECT_FALSE(QFileInfo::exists(app.settingsFile().filePath())) << c.bin.toStdString();
        EXPECT_EQ(app.settings().FareDataDir, QString());
        EXPECT_EQ(app.settings().AutoTicketNumbers, 0);
    }
}

// A relative sound name of the settings names a file beside the settings file first and one of the
// working folder second, so that the program may be started from anywhere.
TEST(SoundNames, RelativeNamesAreFoundBesideTheSettingsFileThenInTheWorkingFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wav = QStringLiteral(FB_BINARY_DIR "/samples/key.wav");
    const QString settingsDir = dir.filePath(QStringLiteral("settings"));
    const QString work = dir.filePath(QStringLiteral("work"));
    for (const QString& f : {settingsDir + QStringLiteral("/snd/key.wav"), work + QStringLiteral("/snd/key.wav"),
                             work + QStringLiteral("/only.wav")})
        ASSERT_TRUE(copyFile(wav, f));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work));
    struct Restore {
        QString dir;
        ~Restore() { QDir::setCurrent(dir); }
    } restore{before};

    app::AppRoot app;
    app.settingsFile().setFilePath(settingsDir + QStringLiteral("/fareboard.in4"));
    ASSERT_TRUE(app.start());
    const struct {
        QString name;
        QString plays;
    } cases[] = {
        {QStringLiteral("snd/key.wav"), settingsDir + QStringLiteral("/snd/key.wav")},
        {QStringLiteral("only.wav"), QStringLiteral("only.wav")},
        {work + QStringLiteral("/snd/key.wav"), work + QStringLiteral("/snd/key.wav")},
        {QStringLiteral("missing.wav"), QString()},
    };
    for (const auto& c : cases) {
        app.sound().CloseAllSnd();
        app.settings().ResetSound = c.name;
        clickKey(app.panel(), "CommandButton1_1");
        EXPECT_EQ(app.sound().openFile(QStringLiteral("S1")), c.plays) << c.name.toStdString();
    }
}

}  // namespace
}  // namespace fb::app
