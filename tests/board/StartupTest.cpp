// The start-up order as it shows without a settings file.

#include "app/AppRoot.h"
#include "base/Paths.h"
#include "board/BoardWindow.h"
#include "options/OptionsDialog.h"
#include "panel/ControlPanel.h"
#include "route/Hy3Format.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QTemporaryDir>

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include "support/QtPrint.h"

#include <QStringList>

namespace fb {
namespace {

TEST(Startup, WithoutSettingsFileBoardTopLeftPanelBottomRightCellsBlank) {
    AppRoot root;
    QStringList order;
    AppServices& s = root.services();
    s.closeAllSnd = [&] { order << QStringLiteral("closeAllSnd"); };
    s.initTape = [&] { order << QStringLiteral("initTape"); };
    s.loadSettingsFile = [&] {
        order << QStringLiteral("load");
        // The panel is up, the board not yet, and the shape is already applied.
        EXPECT_TRUE(root.panel().isVisible());
        EXPECT_FALSE(root.board().isVisible());
        EXPECT_FALSE(root.board().mask().isEmpty());
    };
    ASSERT_TRUE(root.start());
    EXPECT_EQ(order, (QStringList{"closeAllSnd", "initTape", "load"}));

    board::BoardWindow& b = root.board();
    panel::ControlPanel& p = root.panel();
    EXPECT_TRUE(b.isVisible());
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(b.pos(), QPoint(0, 0));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(p.frameGeometry().right(), screen.width() - 1);
    EXPECT_EQ(p.frameGeometry().bottom(), screen.height() - 1);
    for (int t = 1; t <= kFareCells; ++t) {
        EXPECT_EQ(b.Degit(t)->property("Value"), QVariant(0)) << t;
        EXPECT_EQ(b.Degit(t)->property("ZeroMode").toInt(), 0) << t;  // 0 shows blank
        EXPECT_TRUE(b.lblSeiriNum(t)->isHidden()) << t;
    }
    EXPECT_EQ(b.lblSeiriNum(1)->text(), QStringLiteral("１"));
    EXPECT_EQ(b.picture(), b.imgResPicture(0));
    EXPECT_EQ(b.imgResPicture(1), b.imgResPicture(0));
    EXPECT_EQ(b.imgResPicture(2), b.imgResPicture(0));
    EXPECT_EQ(b.windowTitle(), QStringLiteral("ルクシアソフト - 型番:") + platform::executableBaseName());
    EXPECT_EQ(p.windowTitle(), QStringLiteral("集中操作盤"));
    EXPECT_EQ(root.settings().AutoTicketNumbers, 0);
    EXPECT_EQ(p.backlightIndex(), 0);
}

TEST(Startup, TheOptionsDialogStaysUsableWhileBoardAndPanelAreLocked) {
    AppRoot root;
    ASSERT_TRUE(root.start());
    bool dialogUsable = false;
    bool windowsLocked = false;
    root.services().showOptions = [&] {
        dialogUsable = root.options().isEnabled();
        windowsLocked = !root.board().isEnabled() && !root.panel().isEnabled();
    };
    root.panel().Command4()->click();
    EXPECT_TRUE(dialogUsable);
    EXPECT_TRUE(windowsLocked);
    EXPECT_TRUE(root.panel().isEnabled());
    EXPECT_TRUE(root.board().isEnabled());
    EXPECT_TRUE(root.panel().Command4()->isEnabled());
}

TEST(Startup, ClosingWritesTheSettingsFileAndTheNextStartRestoresPositions) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("fareboard.in4"));
    {
        AppRoot root;
        root.settingsFile().setFilePath(file);
        ASSERT_TRUE(root.start());
        root.board().move(150, 60);
        root.panel().move(150, 200);  // room for the opened preview pane on the test screen
        root.panel().Check4()->click();
        int ended = 0;
        root.panel().hooks.confirmExit = [] { return true; };
        root.panel().hooks.terminate = [&] { ++ended; };
        EXPECT_TRUE(root.panel().close());
        EXPECT_EQ(ended, 1);
        ASSERT_TRUE(QFileInfo::exists(file));
    }
    AppRoot again;
    again.settingsFile().setFilePath(file);
    ASSERT_TRUE(again.start());
    EXPECT_EQ(again.board().pos(), QPoint(150, 60));
    EXPECT_EQ(again.panel().pos(), QPoint(150, 200));
    EXPECT_TRUE(again.panel().Check4()->isChecked());
    EXPECT_EQ(again.panel().Check4()->text(), QStringLiteral("<<"));
}

// Positions written on a larger screen, or on a monitor since unplugged, would leave the panel (the
// only way to end the program) out of reach: both windows come back onto the screen.
TEST(Startup, WindowsTheFilePutOffEveryScreenComeBackOntoIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("fareboard.in4"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        AppRoot root;
        root.settingsFile().setFilePath(file);
        ASSERT_TRUE(root.start());
        root.board().move(screen.right() + 2000, 40);
        root.panel().move(-3000, screen.bottom() + 500);
        root.panel().hooks.confirmExit = [] { return true; };
        root.panel().hooks.terminate = [] {};
        EXPECT_TRUE(root.panel().close());
    }
    AppRoot again;
    again.settingsFile().setFilePath(file);
    ASSERT_TRUE(again.start());
    EXPECT_TRUE(screen.contains(again.board().frameGeometry())) << ::testing::PrintToString(again.board().frameGeometry());
    EXPECT_TRUE(screen.contains(again.panel().frameGeometry())) << ::testing::PrintToString(again.panel().frameGeometry());
    EXPECT_EQ(again.board().frameGeometry().top(), 40);  // brought in the shortest way
    EXPECT_EQ(again.panel().frameGeometry().left(), screen.left());
}

// A user panel that cannot be loaded is one failure at start-up, told once, although the settings
// file applies the backlight twice (with the values, then with all options).
TEST(Startup, ABrokenUserPanelInTheSettingsFileIsReportedOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("fareboard.in4"));
    const QString picture = dir.filePath(QStringLiteral("panel.jpg"));
    {
        QFile f(picture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    {
        AppRoot root;
        root.settingsFile().setFilePath(file);
        root.panel().hooks.showCritical = [](const QString&, const QString&) {};
        ASSERT_TRUE(root.start());
        SettingsRecord& s = root.settings();
        s.select(OptionButton::PanelIndividual);
        s.select(OptionButton::PanelOffUser);
        s.PanelImageOff = picture;
        root.options().SetOptionInfo(s);
        root.panel().hooks.confirmExit = [] { return true; };
        root.panel().hooks.terminate = [] {};
        EXPECT_TRUE(root.panel().close());
    }
    AppRoot again;
    again.settingsFile().setFilePath(file);
    QStringList shown;
    again.panel().hooks.showCritical = [&](const QString& title, const QString& text) { shown << title + text; };
    ASSERT_TRUE(again.start());
    ASSERT_EQ(shown.size(), 1) << ::testing::PrintToString(shown);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("481"))) << shown[0].toStdString();

    // Each later application is an operation of its own and tells the failure again.
    again.panel().Option4(0)->click();
    EXPECT_EQ(shown.size(), 2);
    again.options().SetProp();
    EXPECT_EQ(shown.size(), 3);
}

// The window manager's close request is not held back with the mouse and the keys: the panel puts
// it off itself, so the exit question comes after the 3-second lamp test, not inside it.
TEST(Startup, AClosePressedDuringTheLampTestIsAskedAfterIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        std::vector<hy3::Record> recs(3);
        for (auto& r : recs) r.nameBytes = QByteArray("Stop");
        QFile f(dir.filePath(QStringLiteral("42.hy3")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(hy3::serialize(recs));
    }
    AppRoot root;
    root.settingsFile().setFilePath(dir.filePath(QStringLiteral("fareboard.in4")));
    ASSERT_TRUE(root.start());
    root.settings().FareDataDir = dir.path();
    panel::ControlPanel& p = root.panel();
    int asked = 0;
    QString routeWhenAsked;
    p.hooks.confirmExit = [&] {
        ++asked;
        routeWhenAsked = root.fares().RouteText;
        return false;
    };
    QTimer::singleShot(300, [&] {
        EXPECT_FALSE(p.close());
        EXPECT_FALSE(p.close());  // asked once, not twice
    });
    for (int k : {10, 4, 2}) p.CommandButton1(k)->click();
    p.Command1(1)->click();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(root.fares().RouteText, QStringLiteral("42"));
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(routeWhenAsked, QStringLiteral("42"));
    EXPECT_TRUE(p.isVisible());

    // With nothing waiting the question comes at once.
    EXPECT_FALSE(p.close());
    EXPECT_EQ(asked, 2);
}

}  // namespace
}  // namespace fb
