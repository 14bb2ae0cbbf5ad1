// The start-up order as it shows without a settings file.

#include "announce/AnnouncementTape.h"
#include "app/AppRoot.h"
#include "app/ProgramIcon.h"
#include "base/Paths.h"
#include "board/BoardWindow.h"
#include "options/OptionsDialog.h"
#include "panel/ControlPanel.h"
#include "route/Hy3Format.h"
#include "ui/Dialogs.h"
#include "views/SettingsStore.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/BoardProbes.h"
#include "support/QtPrint.h"
#include "support/WindowParts.h"

namespace fb {
namespace {

using fbtest::button;

// Answers the exit question with Yes, and any other message with OK.
void answerYes(QDialog& d) {
    auto* box = qobject_cast<QMessageBox*>(&d);
    ASSERT_NE(box, nullptr);
    if (QAbstractButton* yes = box->button(QMessageBox::Yes))
        yes->click();
    else
        d.accept();
}

TEST(Startup, WithoutSettingsFileBoardTopLeftPanelBottomRightCellsBlank) {
    app::AppRoot root;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    root.settingsFile().setFilePath(dir.filePath(QStringLiteral("fareboard.in4")));
    ASSERT_TRUE(root.start());
    // The panel's Load ran: its keys are shaped.
    EXPECT_FALSE(fbtest::key(root.panel(), 0)->mask().isEmpty());

    board::BoardWindow& b = root.board();
    panel::ControlPanel& p = root.panel();
    EXPECT_TRUE(b.isVisible());
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(b.pos(), QPoint(0, 0));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(p.frameGeometry().right(), screen.width() - 1);
    EXPECT_EQ(p.frameGeometry().bottom(), screen.height() - 1);
    for (int t = 1; t <= settings::kFareCells; ++t) {
        EXPECT_EQ(fbtest::cell(b, t)->property("Value"), QVariant(0)) << t;
        EXPECT_EQ(fbtest::cell(b, t)->property("ZeroMode").toInt(), 0) << t;  // 0 shows blank
        EXPECT_TRUE(fbtest::caption(b, t)->isHidden()) << t;
    }
    EXPECT_FALSE(b.mask().isEmpty());
    EXPECT_EQ(fbtest::caption(b, 1)->text(), QStringLiteral("１"));
    EXPECT_EQ(b.picture(), b.imgResPicture(0));
    EXPECT_EQ(b.imgResPicture(1), b.imgResPicture(0));
    EXPECT_EQ(b.imgResPicture(2), b.imgResPicture(0));
    EXPECT_EQ(b.windowTitle(), QStringLiteral("ルクシアソフト - 型番:") + base::executableBaseName());
    EXPECT_EQ(p.windowTitle(), QStringLiteral("集中操作盤"));
    EXPECT_EQ(root.settings().AutoTicketNumbers, 0);
    EXPECT_EQ(p.backlightIndex(), 0);
}

// 「設定...」: both windows locked while the dialog is open and the dialog itself usable; after OK the
// stop name restarts (blank before any route is set).
TEST(Startup, TheOptionsDialogStaysUsableWhileBoardAndPanelAreLocked) {
    app::AppRoot root;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    root.settingsFile().setFilePath(dir.filePath(QStringLiteral("fareboard.in4")));
    ASSERT_TRUE(root.start());
    root.board().showStopName(QStringLiteral("県庁前"));
    ASSERT_TRUE(fbtest::showsDots(fbtest::chimei(root.board())));
    bool dialogUsable = false;
    bool windowsLocked = false;
    QObject* shown = nullptr;
    {
        ui::ScopedDialogAnswer answer([&](QDialog& d) {
            shown = &d;
            dialogUsable = d.isEnabled();
            windowsLocked = !root.board().isEnabled() && !root.panel().isEnabled();
            button(d, "Command4")->click();  // OK
        });
        button(root.panel(), "Command4")->click();
    }
    EXPECT_EQ(shown, &root.options());
    EXPECT_TRUE(dialogUsable);
    EXPECT_TRUE(windowsLocked);
    EXPECT_TRUE(root.panel().isEnabled());
    EXPECT_TRUE(root.board().isEnabled());
    EXPECT_TRUE(button(root.panel(), "Command4")->isEnabled());
    EXPECT_FALSE(fbtest::showsDots(fbtest::chimei(root.board())));
    EXPECT_TRUE(root.board().reading().stopName.isEmpty());
}

// 「ﾊﾞｰｼﾞｮﾝ」: the version text in the library's dialog over the panel, the board locked meanwhile.
TEST(Startup, VersionButtonShowsTheTextWithTheBoardDisabled) {
    app::AppRoot root;
    QString text;
    QWidget* owner = nullptr;
    bool boardEnabledMeanwhile = true;
    {
        ui::ScopedDialogAnswer answer([&](QDialog& d) {
            owner = d.parentWidget();
            for (QLabel* l : d.findChildren<QLabel*>())
                if (l->text().startsWith(QStringLiteral("機種："))) text = l->text();
            boardEnabledMeanwhile = root.board().isEnabled();
            d.accept();
        });
        button(root.panel(), "Command8")->click();
    }
    EXPECT_EQ(owner, &root.panel());
    EXPECT_EQ(text, panel::versionText(base::executableBaseName(), QDate::currentDate().year()));
    EXPECT_FALSE(boardEnabledMeanwhile);
    EXPECT_TRUE(root.board().isEnabled());
}

// Yes to the exit question: the stop name blanked and the board's regions deleted before the
// settings file is written, the speech engine released, then the program told to end.
TEST(Startup, TheShutDownAfterYes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("fareboard.in4"));
    app::AppRoot root;
    root.settingsFile().setFilePath(file);
    ASSERT_TRUE(root.start());
    root.board().showStopName(QStringLiteral("市役所前"));
    QSignalSpy finished(&root, &app::AppRoot::finished);
    {
        ui::ScopedDialogAnswer answer(answerYes);
        EXPECT_TRUE(root.panel().close());
    }
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(root.board().hasPartRegions());
    EXPECT_FALSE(fbtest::showsDots(fbtest::chimei(root.board())));
    EXPECT_EQ(root.tape().engine(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST(Startup, ClosingWritesTheSettingsFileAndTheNextStartRestoresPositions) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("fareboard.in4"));
    {
        app::AppRoot root;
        root.settingsFile().setFilePath(file);
        ASSERT_TRUE(root.start());
        root.board().move(150, 60);
        root.panel().move(150, 200);  // room for the opened preview pane on the test screen
        button(root.panel(), "Check4")->click();
        QSignalSpy ended(&root, &app::AppRoot::finished);
        ui::ScopedDialogAnswer answer(answerYes);
        EXPECT_TRUE(root.panel().close());
        EXPECT_EQ(ended.count(), 1);
        ASSERT_TRUE(QFileInfo::exists(file));
    }
    app::AppRoot again;
    again.settingsFile().setFilePath(file);
    ASSERT_TRUE(again.start());
    EXPECT_EQ(again.board().pos(), QPoint(150, 60));
    EXPECT_EQ(again.panel().pos(), QPoint(150, 200));
    EXPECT_TRUE(button(again.panel(), "Check4")->isChecked());
    EXPECT_EQ(button(again.panel(), "Check4")->text(), QStringLiteral("<<"));
}

// Positions written on a larger screen, or on a monitor since unplugged, would leave the panel (the
// only way to end the program) out of reach: both windows come back onto the screen.
TEST(Startup, WindowsTheFilePutOffEveryScreenComeBackOntoIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("fareboard.in4"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        app::AppRoot root;
        root.settingsFile().setFilePath(file);
        ASSERT_TRUE(root.start());
        root.board().move(screen.right() + 2000, 40);
        root.panel().move(-3000, screen.bottom() + 500);
        ui::ScopedDialogAnswer answer(answerYes);
        EXPECT_TRUE(root.panel().close());
    }
    app::AppRoot again;
    again.settingsFile().setFilePath(file);
    ASSERT_TRUE(again.start());
    EXPECT_TRUE(screen.contains(again.board().frameGeometry()))
        << ::testing::PrintToString(again.board().frameGeometry());
    EXPECT_TRUE(screen.contains(again.panel().frameGeometry()))
        << ::testing::PrintToString(again.panel().frameGeometry());
    EXPECT_EQ(again.board().frameGeometry().top(), 40);  // brought in the shortest way
    EXPECT_EQ(again.panel().frameGeometry().left(), screen.left());
}

// The program's own icon on the application, on both windows and for the tray, whether or not an
// icon theme is installed: every size drawn from the SVG, and a picture rather than a blank.
TEST(Startup, TheApplicationAndBothWindowsShowTheProgramsIcon) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    app::AppRoot root;
    root.settingsFile().setFilePath(dir.filePath(QStringLiteral("fareboard.in4")));
    ASSERT_TRUE(root.start());
    const QIcon icon = app::programIcon();
    EXPECT_EQ(icon.availableSizes(),
              (QList<QSize>{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
    const QImage drawn = icon.pixmap(QSize(32, 32)).toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) colours.insert(drawn.pixel(x, y));
    EXPECT_GT(colours.size(), 16);
    EXPECT_EQ(QGuiApplication::windowIcon().availableSizes(), icon.availableSizes());
    for (QWidget* w : {static_cast<QWidget*>(&root.board()), static_cast<QWidget*>(&root.panel())})
        EXPECT_EQ(w->windowIcon().pixmap(QSize(32, 32)).toImage(), drawn) << w->objectName().toStdString();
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
        app::AppRoot root;
        root.settingsFile().setFilePath(file);
        ui::ScopedDialogAnswer answer(answerYes);  // the message boxes, then the exit question
        ASSERT_TRUE(root.start());
        settings::SettingsRecord& s = root.settings();
        s.select(settings::OptionButton::PanelIndividual);
        s.select(settings::OptionButton::PanelOffUser);
        s.PanelImageOff = picture;
        root.options().SetOptionInfo(s);
        EXPECT_TRUE(root.panel().close());
    }
    app::AppRoot again;
    again.settingsFile().setFilePath(file);
    QStringList shown;
    ui::ScopedDialogAnswer answer([&](QDialog& d) {
        auto* box = qobject_cast<QMessageBox*>(&d);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        shown << box->windowTitle() + box->text();
        d.accept();
    });
    ASSERT_TRUE(again.start());
    ASSERT_EQ(shown.size(), 1) << ::testing::PrintToString(shown);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("エラーエラーです。"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("481"))) << shown[0].toStdString();

    // Each later application is an operation of its own and tells the failure again: the OFF
    // button, then the options.
    button(again.panel(), "Option4_0")->click();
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
        std::vector<route::hy3::Record> recs(3);
        for (auto& r : recs) r.nameBytes = QByteArray("Stop");
        QFile f(dir.filePath(QStringLiteral("42.hy3")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(route::hy3::serialize(recs));
    }
    app::AppRoot root;
    root.settingsFile().setFilePath(dir.filePath(QStringLiteral("fareboard.in4")));
    ASSERT_TRUE(root.start());
    root.settings().FareDataDir = dir.path();
    panel::ControlPanel& p = root.panel();
    int asked = 0;
    QString routeWhenAsked;
    ui::ScopedDialogAnswer answer([&](QDialog& d) {
        ++asked;
        routeWhenAsked = root.fares().RouteText;
        qobject_cast<QMessageBox*>(&d)->button(QMessageBox::No)->click();
    });
    QTimer::singleShot(300, [&] {
        EXPECT_FALSE(p.close());
        EXPECT_FALSE(p.close());  // asked once, not twice
    });
    for (int k : {10, 4, 2}) fbtest::key(p, k)->click();
    button(p, "Command1_1")->click();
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
