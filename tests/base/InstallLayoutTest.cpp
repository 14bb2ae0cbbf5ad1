// Installed or portable: where the settings file is and where the data are, from fake layouts.

#include "base/InstallLayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/QtPrint.h"

namespace {

using fb::base::besideOrAsIs;
using fb::base::layoutOf;

class Layouts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char* d : {"usr/bin", "usr/share/fareboard", "opt/fb/bin", "opt/fb/share", "build", "games/bin",
                              "stick/bin", "stick/share", "local/games", "local/share/fareboard"})
            ASSERT_TRUE(QDir(root.path()).mkpath(QString::fromLatin1(d)));
        QFile file(at("stick/share/fareboard"));  // a file of that name is no data folder
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString at(const char* rel) const { return root.filePath(QString::fromLatin1(rel)); }
    QTemporaryDir root;
};

TEST_F(Layouts, InstalledWhereBinSitsBesideShareFareboard) {
    const auto l =
        layoutOf(at("usr/bin"), QStringLiteral("fareboard"), QStringLiteral("/cfg"), QStringLiteral("/home/u"));
    EXPECT_TRUE(l.installed);
    EXPECT_EQ(l.dataDir, at("usr/share/fareboard"));
    EXPECT_EQ(l.seedPath, at("usr/share/fareboard/sample.in4"));
    EXPECT_EQ(l.settingsPath, QStringLiteral("/cfg/fareboard/fareboard.in4"));
    EXPECT_EQ(l.libDir, at("usr/") + QLatin1String(fb::base::kLibFolder));

    // The settings file is named after the executable, as beside it.
    const auto renamed = layoutOf(at("usr/bin/"), QStringLiteral("lx742"), QString(), QStringLiteral("/home/u"));
    EXPECT_TRUE(renamed.installed);
    EXPECT_EQ(renamed.settingsPath, QStringLiteral("/home/u/.config/fareboard/lx742.in4"));
}

TEST_F(Layouts, EveryOtherCopyKeepsItsSettingsBesideTheExecutable) {
    const char* portable[] = {
        "build",        // a build folder
        "opt/fb/bin",   // bin without share/fareboard
        "stick/bin",    // share/fareboard is a file
        "local/games",  // share/fareboard beside a folder that is not bin
        "usr/share",    // no bin at all
    };
    for (const char* dir : portable) {
        const auto l =
            layoutOf(at(dir), QStringLiteral("fareboard"), QStringLiteral("/cfg"), QStringLiteral("/home/u"));
        EXPECT_FALSE(l.installed) << dir;
        EXPECT_EQ(l.settingsPath, at(dir) + QStringLiteral("/fareboard.in4")) << dir;
        EXPECT_TRUE(l.dataDir.isEmpty()) << dir;
        EXPECT_TRUE(l.seedPath.isEmpty()) << dir;
        EXPECT_EQ(l.libDir, at(dir)) << dir;  // modules beside the executable
    }
}

// XDG_CONFIG_HOME when it is an absolute path, else ~/.config; without either there is no file.
TEST_F(Layouts, TheUsersFolderFollowsTheXdgRules) {
    const struct {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/x/cfg", "/home/u", "/x/cfg/fareboard/fareboard.in4"},
        {"/x/cfg/", "", "/x/cfg/fareboard/fareboard.in4"},
        {"", "/home/u", "/home/u/.config/fareboard/fareboard.in4"},
        {"cfg", "/home/u", "/home/u/.config/fareboard/fareboard.in4"},  // relative: ignored
        {"", "/dev/null", "/dev/null/.config/fareboard/fareboard.in4"},
        {"", "", ""},
        {"cfg", "home", ""},
    };
    for (const auto& c : cases) {
        const auto l = layoutOf(at("usr/bin"), QStringLiteral("fareboard"), QString::fromLatin1(c.xdg),
                                QString::fromLatin1(c.home));
        EXPECT_EQ(l.settingsPath, QString::fromLatin1(c.expected)) << c.xdg << " | " << c.home;
    }
}

TEST_F(Layouts, RelativeNamesAreLookedForBesideTheSettingsFileFirst) {
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("cfg/sounds/chime.wav.d")));
    for (const char* f : {"cfg/sounds/chime.wav", "cfg/key.wav", "other.wav"}) {
        QFile file(at(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString cfg = at("cfg");
    const struct {
        QString name;
        QString expected;
    } cases[] = {
        {QStringLiteral("sounds/chime.wav"), at("cfg/sounds/chime.wav")},
        {QStringLiteral("key.wav"), at("cfg/key.wav")},
        {QStringLiteral("../other.wav"), at("cfg/../other.wav")},
        {QStringLiteral("missing.wav"), QStringLiteral("missing.wav")},                // the working folder's
        {QStringLiteral("sounds/chime.wav.d"), QStringLiteral("sounds/chime.wav.d")},  // a folder is no file
        {at("other.wav"), at("other.wav")},
        {QStringLiteral("/no/such.wav"), QStringLiteral("/no/such.wav")},
        {QString(), QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(besideOrAsIs(cfg, c.name), c.expected) << c.name.toStdString();
    EXPECT_EQ(besideOrAsIs(QString(), QStringLiteral("key.wav")), QStringLiteral("key.wav"));
}

}  // namespace
