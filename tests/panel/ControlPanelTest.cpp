// The control panel: its controls, the exit question, version text, preview pane and copy menu.

#include "base/Paths.h"
#include "base/Wait.h"
#include "board/BoardLayout.h"
#include "board/BoardWindow.h"
#include "panel/ControlPanel.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QMenu>
#include <QMessageBox>
#include <QSet>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include "support/QtPrint.h"
#include "support/WindowParts.h"

namespace fb::panel {
namespace {

using board::twipsRect;
using fbtest::button;
using fbtest::key;
using fbtest::part;
using fbtest::scrollBar;

// Builds a real control panel for each test, works it through widgets found by object name, and
// reads the outcome from the widgets, the signals and the record that GetCtrlDataInfo returns.
// Expected places are written in twips and converted to pixels before they are compared. Presses
// go through the same signals that the program listens to, so their order can be checked as well.
// The wait gate is declared before the panel that takes it, so it is built first and destroyed
// last. Tests that depend on a shown window call show themselves.
class PanelFixture : public ::testing::Test {
protected:
    QAbstractButton* check4() const { return button(panel, "Check4"); }
    base::WaitGate waits;
    ControlPanel panel{waits};
};

// One expected control. The rectangle counts from the parent, so the parent's name is checked too;
// otherwise a control in the wrong frame could pass with the right numbers.
struct ControlCase {
    const char* name;
    QRect twips;  // left, top, width, height within the parent
    const char* parent;
    const char* caption;  // nullptr: not checked
    bool enabled;
};

TEST_F(PanelFixture, EveryControlAtItsPlaceWithCaptionAndState) {
    // Frame1_0 and Frame1_1 have the same rectangle on purpose of the checks below: one covers the
    // other, and their stacking order decides which entry panel the operator sees.
    const ControlCase cases[] = {
        {"Frame1_0", {30, -60, 1995, 2625}, "frmCtl", nullptr, true},
        {"Label5", {225, 255, 1530, 375}, "Frame1_0", "系統設定", true},
        {"Label6", {240, 705, 705, 240}, "Frame1_0", "系　統", true},
        {"Label7", {1425, 705, 360, 240}, "Frame1_0", "区間", true},
        {"List2_0", {90, 915, 465, 315}, "Frame1_0", nullptr, true},
        {"List2_4", {870, 915, 465, 315}, "Frame1_0", nullptr, true},
        {"List3_0", {1230, 915, 225, 315}, "Frame1_0", nullptr, true},
        {"List3_2", {1710, 915, 225, 315}, "Frame1_0", nullptr, true},
        {"Command1_0", {105, 1455, 1845, 315}, "Frame1_0", "リセット", true},
        {"Frame1_1", {30, -60, 1995, 2625}, "frmCtl", nullptr, true},
        {"Label2_0", {225, 180, 810, 315}, "Frame1_1", "", true},
        {"Label2_1", {1125, 180, 150, 150}, "Frame1_1", "-", true},
        {"Label2_2", {1290, 180, 465, 270}, "Frame1_1", "", true},
        {"CommandButton1_7", {330, 570, 450, 390}, "Frame1_1", "7", true},
        {"CommandButton1_9", {1290, 570, 450, 390}, "Frame1_1", "9", true},
        {"CommandButton1_5", {810, 975, 450, 390}, "Frame1_1", "5", true},
        {"CommandButton1_1", {330, 1395, 450, 390}, "Frame1_1", "1", true},
        {"CommandButton1_0", {330, 1815, 450, 405}, "Frame1_1", "0", true},
        {"CommandButton1_10", {810, 1815, 450, 390}, "Frame1_1", "系統", true},
        {"CommandButton1_11", {1290, 1815, 450, 390}, "Frame1_1", "区間", true},
        {"Command1_1", {330, 2250, 1380, 315}, "Frame1_1", "リセット", true},
        {"Command2_0", {2070, 495, 645, 750}, "frmCtl", "データ戻し", false},
        {"Command2_1", {2730, 495, 690, 750}, "frmCtl", "データ送り", false},
        {"Check1", {2130, 75, 1275, 375}, "frmCtl", "表示消去", false},
        {"grpM_Tape", {2085, 1260, 1290, 1275}, "frmCtl", nullptr, false},
        {"cmdTapeBack", {75, 225, 585, 690}, "grpM_Tape", "戻し", false},
        {"cmdTapeNext", {660, 225, 570, 690}, "grpM_Tape", "送り", false},
        {"cmdTapeStop", {75, 930, 585, 300}, "grpM_Tape", "■", false},
        {"cmdTapeSet", {660, 930, 570, 300}, "grpM_Tape", "調整", false},
        {"Frame2", {3465, 60, 1695, 720}, "frmCtl", nullptr, true},
        {"Option4_0", {75, 330, 510, 330}, "Frame2", "OFF", true},
        {"Option4_1", {615, 330, 510, 330}, "Frame2", "ON1", true},
        {"Option4_2", {1140, 330, 510, 330}, "Frame2", "ON2", true},
        {"Frame6", {3450, 780, 1725, 1410}, "frmCtl", nullptr, true},
        {"Label3_0", {60, 150, 975, 210}, "Frame6", "ｽｸﾛｰﾙ速度", true},
        {"Label3_1", {60, 645, 960, 210}, "Frame6", "ｽｸﾛｰﾙ間隔", true},
        {"HScroll1_0", {120, 405, 1440, 180}, "Frame6", nullptr, true},
        {"HScroll1_1", {135, 900, 1410, 180}, "Frame6", nullptr, true},
        {"Label1_0", {1050, 135, 570, 240}, "Frame6", "1", true},
        {"Label1_1", {1050, 615, 570, 240}, "Frame6", "0", true},
        {"Check2", {105, 1125, 1515, 270}, "Frame6", "深夜料金", true},
        {"Command4", {3450, 2250, 840, 300}, "frmCtl", "設定...", true},
        {"Command8", {4290, 2250, 870, 300}, "frmCtl", "ﾊﾞｰｼﾞｮﾝ", true},
        {"Check4", {4935, 45, 330, 300}, "frmCtl", ">>", true},
        {"Label4", {5370, 135, 1350, 225}, "frmCtl", "整理券プレビュー", true},
        {"Combo1", {5430, 2160, 3000, 300}, "frmCtl", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* w = panel.findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), twipsRect(c.twips.x(), c.twips.y(), c.twips.width(), c.twips.height()));
        EXPECT_EQ(w->parentWidget()->objectName(), QString::fromLatin1(c.parent));
        // isEnabled is also false for a child of a disabled parent, so the four tape buttons read
        // as disabled while grpM_Tape is, whatever their own flag says.
        EXPECT_EQ(w->isEnabled(), c.enabled);
        // An empty caption is still compared, as for Label2_0; nullptr alone skips the check.
        // Buttons and labels keep their text in unrelated classes, so each needs its own cast.
        if (c.caption) {
            const QString want = QString::fromUtf8(c.caption);
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                EXPECT_EQ(b->text(), want);
            }
            if (auto* l = qobject_cast<QLabel*>(w)) {
                EXPECT_EQ(l->text(), want);
            }
        }
    }
    // Group boxes are neither buttons nor labels, so the loop above does not see their titles.
    EXPECT_EQ(part<QGroupBox>(panel, "grpM_Tape")->title(), QStringLiteral("音合使用不可"));
    EXPECT_EQ(part<QGroupBox>(panel, "Frame2")->title(), QStringLiteral("バックライト"));
    EXPECT_EQ(part(panel, "picSeirikenPrev")->pos(), QPoint(board::px(5415), board::px(390)));
    EXPECT_EQ(check4()->toolTip(), QStringLiteral("整理券プレビューを開きます"));
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("集中操作盤"));
    // The closed panel is 5295 twips wide. Label4 starts at 5370, the preview at 5415 and Combo1
    // at 5430, so they lie beyond the right edge until the pane is opened.
    EXPECT_EQ(panel.size(), QSize(board::px(5295), board::px(2595)));
    EXPECT_EQ(panel.backlightIndex(), 0);
    EXPECT_FALSE(button(panel, "Check1")->isChecked());
    EXPECT_FALSE(check4()->isChecked());
    EXPECT_EQ(part<QComboBox>(panel, "Combo1")->count(), 0);
    EXPECT_EQ(part<QAction>(panel, "MnuHideCopy")->text(), QStringLiteral("コピー(&C)"));
}

// The faces the layout names, and the panel's own face for every control it names none for,
// also inside the framed groups (whose styling must not cut them off from the panel's font).
TEST_F(PanelFixture, ControlsShowTheFacesOfTheLayout) {
    const QFont own = panel.font();
    const struct {
        const char* name;
        const char* face;  // nullptr: the panel's own face
        double points;
        bool bold;
    } cases[] = {
        {"Label5", ui::kFacePGothic, 14.25, false},
        {"List2_0", ui::kFaceGothic, 12.75, false},
        {"List3_2", ui::kFaceGothic, 12.75, false},
        {"Label2_0", ui::kFaceGothic, 14.25, false},
        {"Label2_1", ui::kFaceGothic, 14.25, false},
        {"CommandButton1_7", ui::kFacePGothic, 15.75, true},
        {"CommandButton1_10", ui::kFacePGothic, 8.25, true},
        {"Label6", nullptr, 0, false},
        {"Command1_1", nullptr, 0, false},
        {"Command2_1", nullptr, 0, false},
        {"cmdTapeBack", nullptr, 0, false},
        {"cmdTapeNext", nullptr, 0, false},
        {"cmdTapeStop", nullptr, 0, false},
        {"cmdTapeSet", nullptr, 0, false},
        {"Option4_0", nullptr, 0, false},
        {"Option4_2", nullptr, 0, false},
        {"Label3_1", nullptr, 0, false},
        {"Check2", nullptr, 0, false},
        {"Command8", nullptr, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* w = panel.findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr);
        // Points become pixels at 96 dots per inch, rounded to the nearest: 14.25 gives 19, 12.75
        // gives 17, 15.75 gives 21 and 8.25 gives 11. For a row without a face, the points and the
        // bold flag are not used.
        const QFont want = c.face ? ui::fontFor(QString::fromUtf8(c.face), int(c.points * 96 / 72 + 0.5), c.bold) : own;
        EXPECT_EQ(w->font().family(), want.family());
        EXPECT_EQ(w->font().pixelSize(), want.pixelSize());
        EXPECT_EQ(w->font().bold(), want.bold());
    }
    board::BoardWindow board;
    const QFont caption = fbtest::caption(board, 1)->font();
    EXPECT_EQ(caption.family(), ui::familyFor(QString::fromUtf8(ui::kFacePGothic)));
    EXPECT_EQ(caption.pixelSize(), 16);  // 12 pt
    EXPECT_TRUE(caption.bold());
}

TEST_F(PanelFixture, ScrollBarsRunFromTheirLargestValueAtTheLeft) {
    EXPECT_EQ(scrollBar(panel, 0)->minimum(), 1);
    EXPECT_EQ(scrollBar(panel, 0)->maximum(), 2000);
    EXPECT_EQ(scrollBar(panel, 0)->value(), 1);
    EXPECT_EQ(scrollBar(panel, 1)->minimum(), 0);
    EXPECT_EQ(scrollBar(panel, 1)->maximum(), 3000);
    EXPECT_EQ(scrollBar(panel, 1)->value(), 0);
    // The inverted appearance changes the drawing alone: the largest value is shown at the left,
    // while minimum and maximum keep their usual order.
    EXPECT_TRUE(scrollBar(panel, 0)->invertedAppearance());
}

TEST_F(PanelFixture, DigitListsStartEmptyAndTurnLikeThumbwheels) {
    // Puts the object name together from the name of the row of lists and an index, so List2 and 4
    // give List2_4.
    auto list = [this](const char* name, int i) {
        return part<ThumbwheelList>(panel, QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
    };
    for (int i = 0; i < 5; ++i) {
        ThumbwheelList* l = list("List2", i);
        // Fatal, because item(9) on the next line is null in a shorter list.
        ASSERT_EQ(l->count(), 10);
        EXPECT_EQ(l->item(9)->text(), QStringLiteral("9"));
        EXPECT_EQ(l->ListIndex(), -1) << i;
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list("List3", i)->ListIndex(), -1);
    ThumbwheelList* l = list("List3", 1);
    // One notch of a wheel is 120 units, and a negative angle moves the list on by one. The event
    // goes to the viewport, the child widget that receives wheel input in a Qt scroll area.
    auto wheel = [&](int dy) {
        QWheelEvent e(QPointF(5, 5), l->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(l->viewport(), &e);
    };
    // From -1, nothing chosen, the first notch leads to 0 and does not skip it.
    wheel(-120);
    EXPECT_EQ(l->ListIndex(), 0);
    wheel(-120);
    wheel(-120);
    EXPECT_EQ(l->ListIndex(), 2);
    wheel(120);
    EXPECT_EQ(l->ListIndex(), 1);
    // Twelve notches from 1 would lead to 13. The list stops at 9 and does not start again at 0.
    for (int k = 0; k < 12; ++k) wheel(-120);
    EXPECT_EQ(l->ListIndex(), 9);
}

TEST_F(PanelFixture, LoadShapesTheKeys) {
    panel.shapeKeypad();
    for (int i = 0; i < 12; ++i) {
        // Points outside the mask belong to no part of the key. The pair 27 and 28 fixes the right
        // edge to the pixel, and the point (2, 2) shows that the corner is cut away. All twelve
        // keys are held to the same points.
        const QRegion m = key(panel, i)->mask();
        EXPECT_TRUE(m.contains(QPoint(15, 12))) << i;
        EXPECT_FALSE(m.contains(QPoint(1, 12))) << i;
        EXPECT_FALSE(m.contains(QPoint(2, 2))) << i;
        EXPECT_FALSE(m.contains(QPoint(28, 12))) << i;
        EXPECT_TRUE(m.contains(QPoint(27, 12))) << i;
    }
}

// The exit question as the operator answers it: No leaves the panel up and asks for nothing;
// Yes asks the program to shut down, once. (What the shut-down does is the program's, see the
// start-up tests.)
TEST_F(PanelFixture, TheExitQuestionAndItsAnswers) {
    panel.show();
    QSignalSpy exit(&panel, &ControlPanel::exitConfirmed);
    // No has to come first, because Yes closes the panel. The spy counts across both passes, so it
    // stands at 0 after the first and at 1 after the second.
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        QStringList asked;
        // The hook lives for one pass, so each question gets the answer of its own pass.
        ui::ScopedDialogAnswer answering([&](QDialog& d) {
            auto* box = qobject_cast<QMessageBox*>(&d);
            ASSERT_NE(box, nullptr);
            asked << box->windowTitle() + QLatin1Char('|') + box->text();
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            box->button(answer)->click();
        });
        const bool closed = panel.close();
        // Comparing the whole list also shows that one close asks exactly one question.
        EXPECT_EQ(asked, QStringList{QStringLiteral("ルクシアの終了確認|ルクシアを終了しますか？")});
        EXPECT_EQ(closed, answer == QMessageBox::Yes);
        EXPECT_EQ(panel.isVisible(), answer == QMessageBox::No);
        EXPECT_EQ(exit.count(), answer == QMessageBox::Yes ? 1 : 0);
    }
}

TEST(VersionText, LinesOfTheVersionDialog) {
    // The year handed in ends the range in the last line, so 2031 gives 2003-2031. Lines end in
    // carriage return and line feed, and an empty line parts the two blocks.
    EXPECT_EQ(versionText(QStringLiteral("fareboard"), 2031),
              QStringLiteral("機種：fareboard\r\nバージョン：4.0.0  ServiceRelease 1\r\n\r\n"
                             "頒布：fareboard プロジェクト\r\n開発：fareboard 開発チーム　(C) 2003-2031\r\n"));
}

// What the panel's own buttons ask of the program: each press is told by its control's name
// first, then as what it asks for.
TEST_F(PanelFixture, ButtonsSayWhatTheyAskFor) {
    QStringList said;
    // All the handlers write to one list, so the order between different signals is tested and not
    // just their number.
    QObject::connect(&panel, &ControlPanel::operatorPressed, [&](const QString& c) { said << c; });
    QObject::connect(&panel, &ControlPanel::optionsRequested, [&] { said << QStringLiteral("options"); });
    QObject::connect(&panel, &ControlPanel::versionRequested, [&] { said << QStringLiteral("version"); });
    QObject::connect(&panel, &ControlPanel::backlightPressed,
                     [&](int s) { said << QStringLiteral("backlight %1").arg(s); });
    QObject::connect(&panel, &ControlPanel::keypadKeyPressed, [&](int k) { said << QStringLiteral("key %1").arg(k); });
    QObject::connect(&panel, &ControlPanel::routeEntered,
                     [&](const QString& r, const QString& s) { said << QStringLiteral("route %1-%2").arg(r, s); });
    button(panel, "Command4")->click();
    button(panel, "Command8")->click();
    button(panel, "Option4_2")->click();
    key(panel, 10)->click();
    // Showing an entry signals nothing by itself, as the expected list shows. The press of
    // Command1_1 then sends the entry on display as route 35 and section 2.
    panel.showKeypadEntry(QStringLiteral("35"), QStringLiteral("2"));
    button(panel, "Command1_1")->click();
    EXPECT_EQ(said, (QStringList{"Command4", "options", "Command8", "version", "Option4_2", "backlight 2",
                                 "CommandButton1_10", "key 10", "Command1_1", "route 35-2"}));
    EXPECT_EQ(panel.backlightIndex(), 2);
}

// The press vocabulary: each control names exactly one pressable widget of the panel, each name
// belongs to one control, and names that are no pressable control have none.
TEST_F(PanelFixture, EveryControlOfTheVocabularyIsOneWidgetOfThePanel) {
    QSet<QString> names;
    // Walks the controls by number, so their values have to run from 0 to kPanelControlCount - 1
    // without a gap. A new control needs a name and a widget of that name to pass.
    for (int i = 0; i < kPanelControlCount; ++i) {
        const auto c = static_cast<PanelControl>(i);
        const QString name = controlName(c);
        SCOPED_TRACE(name.toStdString());
        ASSERT_FALSE(name.isEmpty());
        EXPECT_FALSE(names.contains(name));
        names.insert(name);
        // The two lookups must undo each other, or a press told by name could not be traced back
        // to its control.
        EXPECT_EQ(controlNamed(name), c);
        const QList<QWidget*> widgets = panel.findChildren<QWidget*>(name);
        // The search covers nested widgets too. With two widgets of one name, a lookup by name
        // could find the wrong one.
        ASSERT_EQ(widgets.size(), 1);
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(widgets[0]) || qobject_cast<ThumbwheelList*>(widgets[0]));
    }
    // Some of these are widgets of the panel that cannot be pressed, and others are near misses:
    // command2_1 differs only in case, and List2_5 and CommandButton1_12 are one past the last
    // index.
    for (const char* other : {"", "frmCtl", "Frame1_0", "Label2_0", "HScroll1_0", "Combo1", "Command2_2", "command2_1",
                              "CommandButton1_12", "List2_5", "Check3"})
        EXPECT_FALSE(controlNamed(QString::fromLatin1(other)).has_value()) << other;

    // The numbered helpers turn an index into a control whose name ends in that index, so
    // keypadKey(10) leads to CommandButton1_10. The first and last index of a group are the
    // likeliest to slip.
    const std::pair<std::optional<PanelControl>, const char*> numbered[] = {
        {keypadKey(0), "CommandButton1_0"},   {keypadKey(9), "CommandButton1_9"}, {keypadKey(10), "CommandButton1_10"},
        {keypadKey(11), "CommandButton1_11"}, {routeDigit(0), "List2_0"},         {routeDigit(4), "List2_4"},
        {sectionDigit(2), "List3_2"},         {backlight(0), "Option4_0"},        {backlight(2), "Option4_2"},
    };
    for (const auto& [c, name] : numbered) {
        ASSERT_TRUE(c.has_value()) << name;
        EXPECT_EQ(controlName(*c), QString::fromLatin1(name));
    }
    // An index outside its group gives an empty optional. The keypad ends at 11, the route digits
    // at 4, and the section digits and the backlight at 2, so each number here is one step too
    // far.
    for (auto none : {keypadKey(-1), keypadKey(12), routeDigit(5), sectionDigit(3), sectionDigit(-1), backlight(3)})
        EXPECT_FALSE(none.has_value());
}

// Every press tells its control, just before the name of the same control.
TEST_F(PanelFixture, EveryPressTellsItsControlThenItsName) {
    QStringList said;
    // Both signals lead to the same name, so the equals sign marks the one that carries the
    // control: a press of Command4 must leave =Command4 and then Command4.
    QObject::connect(&panel, &ControlPanel::pressed,
                     [&](PanelControl c) { said << QStringLiteral("=") + controlName(c); });
    QObject::connect(&panel, &ControlPanel::operatorPressed, [&](const QString& c) { said << c; });
    part<QWidget>(panel, "grpM_Tape")->setEnabled(true);  // the tape's buttons, usable with a tape
    QStringList expected;
    for (int i = 0; i < kPanelControlCount; ++i) {
        const QString name = controlName(static_cast<PanelControl>(i));
        if (auto* b = panel.findChild<QAbstractButton*>(name)) {
            // click() does nothing on a disabled button, and several start out disabled. For the
            // tape's buttons this line is not enough by itself, which is why their group was
            // enabled before the loop.
            b->setEnabled(true);
            b->click();
        } else {
            auto* l = panel.findChild<ThumbwheelList*>(name);
            ASSERT_NE(l, nullptr) << name.toStdString();
            // A list has no click() to call, so the test emits the signal that a click on its
            // first entry would send.
            emit l->itemClicked(l->item(0));
        }
        expected << QStringLiteral("=") + name << name;
    }
    // One comparison of the whole list also catches a press that speaks for a second control or
    // tells its name twice.
    EXPECT_EQ(said, expected);
}

TEST_F(PanelFixture, PreviewToggleTwiceRestoresWidthCaptionAndToolTip) {
    const QSize closed = panel.size();
    check4()->click();
    // Open, the panel is 9000 - 90 = 8910 twips wide, which takes in Combo1 with its right edge at
    // 5430 + 3000 = 8430.
    EXPECT_EQ(panel.width(), board::px(9000 - 90));
    EXPECT_EQ(check4()->text(), QStringLiteral("<<"));
    EXPECT_EQ(check4()->toolTip(), QStringLiteral("整理券プレビューを隠します"));
    check4()->click();
    EXPECT_EQ(panel.size(), closed);
    EXPECT_EQ(check4()->text(), QStringLiteral(">>"));
    EXPECT_EQ(check4()->toolTip(), QStringLiteral("整理券プレビューを開きます"));
}

// From the bottom-right corner the widened panel would put the preview off screen.
TEST_F(PanelFixture, PreviewPaneOpensOnScreenFromTheCornerAndTheCornerComesBack) {
    const QRect avail = panel.screen()->availableGeometry();
    // QRect::right() is the last pixel inside, hence the + 1. With right() at 799 and a panel 353
    // wide, the left edge becomes 447, and the panel's last pixel is again 799.
    const QPoint corner(avail.right() + 1 - panel.frameGeometry().width(),
                        avail.bottom() + 1 - panel.frameGeometry().height());
    panel.move(corner);
    check4()->click();
    // Opening makes the panel wider to the right, so from the corner it has to move left to stay
    // on the screen, though not past the left edge.
    EXPECT_LE(panel.frameGeometry().right(), avail.right());
    EXPECT_GE(panel.frameGeometry().left(), avail.left());
    check4()->click();
    // Closing must give back the exact starting point; otherwise the panel would wander a little
    // with every opening.
    EXPECT_EQ(panel.pos(), corner);

    const QPoint left(avail.left() + 10, avail.top() + 10);  // room enough: nothing moves
    panel.move(left);
    check4()->click();
    EXPECT_EQ(panel.pos(), left);
    check4()->click();
    EXPECT_EQ(panel.pos(), left);
}

// The settings file keeps where the narrow panel stands, not where the opened pane pushed it: after
// a restart with the pane open, closing it brings the panel back to its corner.
TEST_F(PanelFixture, ThePositionKeptIsTheCornerAlsoWithThePaneOpen) {
    const QRect avail = panel.screen()->availableGeometry();
    const QPoint corner(avail.right() + 1 - panel.frameGeometry().width(),
                        avail.bottom() + 1 - panel.frameGeometry().height());
    panel.move(corner);
    check4()->click();
    // If opening had not moved the panel, the corner found in the record would prove nothing.
    ASSERT_NE(panel.pos(), corner);
    const settings::CtrlDataRecord kept = panel.GetCtrlDataInfo();
    // The record holds twips, 15 to the pixel, so a left edge at 100 pixels is stored as 1500.
    EXPECT_EQ(kept.PanelLeft, corner.x() * 15);
    EXPECT_EQ(kept.PanelTop, corner.y() * 15);
    EXPECT_EQ(kept.PreviewOpen, 1);

    // Plays the program after a restart. It gets the narrow panel's place together with the open
    // flag, so it has to work out the shift to the left again.
    ControlPanel next{waits};
    next.SetCtrlDataInfo(kept);
    EXPECT_EQ(next.pos(), panel.pos());  // opened again as far left as before
    button(next, "Check4")->click();
    EXPECT_EQ(next.pos(), corner);
    EXPECT_EQ(next.GetCtrlDataInfo().PanelLeft, corner.x() * 15);
}

// While a window manager settles the panel after a start, the window may report places asked for
// earlier (or none yet): the place kept is the one given, pane open or not. Once settled, a place
// the program never asked for is the operator's, and is kept (as the narrow panel's).
TEST_F(PanelFixture, ThePlaceKeptWhileSettlingIsTheOneGiven) {
    const QRect avail = panel.screen()->availableGeometry();
    settings::CtrlDataRecord d;
    d.PreviewOpen = 1;
    const QPoint given(avail.right() - 200, avail.top() + 100);  // the open pane passes the right edge
    d.PanelLeft = given.x() * 15;
    d.PanelTop = given.y() * 15;
    panel.show();  // framed, offscreen too: the client corner is not pos()
    const auto client = [&] { return panel.geometry().topLeft(); };
    panel.setPlaceSettling(true);
    const QPoint before(avail.right() + 1 - panel.width(), avail.bottom() + 1 - panel.height());
    // This makes the earlier place one that the panel itself has asked for. Such a place can still
    // be reported later, and it must not pass for a drag.
    panel.placeHome(before);  // where a start puts it before the file is read
    panel.SetCtrlDataInfo(d);
    const QPoint shifted = client();
    // The rest of the test needs a real shift between the place given and the place shown, so it
    // stops here if there is none.
    ASSERT_LT(shifted.x(), given.x());
    // Turns the stored twips back into pixels, so that the kept place can be compared with the
    // points used here.
    const auto kept = [&] {
        return QPoint(panel.GetCtrlDataInfo().PanelLeft / 15, panel.GetCtrlDataInfo().PanelTop / 15);
    };
    EXPECT_EQ(kept(), given);

    // What a window manager's late answer reports comes through the window system.
    const auto reported = [&](QPoint at) {
        // Moves the window below the widget, without QWidget::move, so the panel learns of it as a
        // report and not as a request of its own. The events are processed so that the widget has
        // taken the place before it is checked.
        panel.windowHandle()->setGeometry(QRect(at, panel.size()));
        QCoreApplication::processEvents();
        ASSERT_EQ(client(), at);
    };
    // Three kinds of report: a place asked for earlier, one never asked for, and one a few pixels
    // away from where the panel was put.
    for (const QPoint late : {before, QPoint(100, 100), shifted + QPoint(7, 20)}) {
        reported(late);
        EXPECT_EQ(kept(), given) << late.x() << "," << late.y();
        // homePlace still gives the wanted place after a stray report, so putting the panel there
        // again leads to the same shifted position.
        panel.placeHome(panel.homePlace());  // fitted again: back where it was put
        EXPECT_EQ(client(), shifted);
    }

    panel.setPlaceSettling(false);
    reported(before);  // a place asked for during the start, reported late
    EXPECT_EQ(kept(), given);
    // The shifted place was also set by the panel itself, so even after settling it is no drag and
    // the given place stays.
    reported(shifted);
    EXPECT_EQ(kept(), given);
    const QPoint dragged(avail.left() + 30, avail.top() + 40);
    reported(dragged);  // the operator's drag
    // The shift is added back, because the record speaks for the narrow panel. If the pane pushed
    // it from x = 600 to 300, a drag to 30 is kept as 330.
    EXPECT_EQ(kept(), dragged + (given - shifted));
    panel.setPlaceSettling(true);
    const QPoint moved(avail.left() + 50, avail.top() + 60);
    panel.move(moved);  // by code: meant, even while settling
    // move places the frame while the kept place counts from the client corner, so the expected
    // value is read from the window and not from the point passed in.
    EXPECT_EQ(kept(), client() + (given - shifted));
    EXPECT_NE(client(), shifted);
}

TEST_F(PanelFixture, DoubleClickSendsAnEntryPanelBehind) {
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    // The event goes straight to Frame1_1, so the test does not depend on which frame is on top
    // beforehand.
    QCoreApplication::sendEvent(part(panel, "Frame1_1"), &dbl);
    EXPECT_EQ(panel.GetCtrlDataInfo().EntryPanel, 1);
    // Qt keeps sibling widgets in stacking order in the list of children, the lowest first, so a
    // smaller index means further behind.
    const QObjectList& z = panel.children();
    EXPECT_LT(z.indexOf(part(panel, "Frame1_1")), z.indexOf(part(panel, "Frame1_0")));
}

TEST_F(PanelFixture, CopyPutsThePreviewOnTheClipboard) {
    QAction* copy = part<QAction>(panel, "MnuHideCopy");
    copy->trigger();
    QImage copied = QGuiApplication::clipboard()->image();
    // Fatal, because neither the size nor a pixel of a null image would tell anything about the
    // blank pane.
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), QSize(220, 93));
    EXPECT_EQ(copied.pixelColor(10, 10), QColor(Qt::white));  // nothing drawn yet: the blank pane

    // A ticket of the plug-in's size, drawn by it.
    panel.setPreviewSize(220, 116);
    EXPECT_EQ(part(panel, "picSeirikenPrev")->size(), QSize(220, 116));
    views::TicketDrawArgs a;
    a.pluginPath = QStringLiteral(FB_SOURCE_DIR "/data/samples/nagisa-barcode.4SP");
    a.stopName = QStringLiteral("市役所前");
    a.dateText = QStringLiteral("12-20-2026");
    a.timeText = QStringLiteral("07:05:09");
    a.routeNumber = 35;
    a.ticketNumber = 3;
    a.row = 3;
    panel.drawPreview(a);
    // Drawing has to change the picture first; otherwise the last comparison could succeed with a
    // blank pane on both sides. The image copied earlier is still the blank one.
    ASSERT_NE(panel.previewImage(), copied);
    copy->trigger();
    // The clipboard may return another pixel format, and QImage treats a different format as a
    // difference, so both sides are brought to one format.
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              panel.previewImage().convertToFormat(QImage::Format_RGB32));
}

}  // namespace
}  // namespace fb::panel

namespace fb::panel {
namespace {

// The bars hold their largest value at the left end: the left arrow and the trough left of the
// thumb move towards it, as the thumb itself shows.
TEST_F(PanelFixture, ScrollBarArrowsAndTroughMoveTheWayTheThumbIsDrawn) {
    // Asks the style where a part of the bar lies and presses its centre, so the test holds
    // without fixed pixel positions for arrows and trough.
    auto click = [](QScrollBar* bar, QStyle::SubControl sc) {
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.orientation = bar->orientation();
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = bar->sliderPosition();
        opt.sliderValue = bar->value();
        opt.singleStep = bar->singleStep();
        opt.pageStep = bar->pageStep();
        // The style needs to know that the bar is inverted, or it would place the thumb, and the
        // trough beside it, as if the smallest value were at the left.
        opt.upsideDown = bar->invertedAppearance();
        const QPoint at = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, sc, bar).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        // A held arrow goes on stepping by a timer, so the release is needed to make each click a
        // single step.
        QCoreApplication::sendEvent(bar, &release);
    };
    panel.show();
    for (int i : {0, 1}) {
        QScrollBar* bar = scrollBar(panel, i);
        // 1000 lies well inside both ranges, 1 to 2000 and 0 to 3000, so no step is cut short at
        // an end. The left arrow leads to 1001, and two steps to the right then lead to 999.
        bar->setValue(1000);
        click(bar, QStyle::SC_ScrollBarSubLine);  // left arrow
        EXPECT_EQ(bar->value(), 1001) << i;
        click(bar, QStyle::SC_ScrollBarAddLine);  // right arrow
        click(bar, QStyle::SC_ScrollBarAddLine);
        EXPECT_EQ(bar->value(), 999) << i;
        click(bar, QStyle::SC_ScrollBarSubPage);  // trough left of the thumb
        // Only the direction is checked here, so the size of a page can change without breaking
        // the test.
        EXPECT_GT(bar->value(), 999) << i;
    }
}

TEST_F(PanelFixture, PanelStateRecordRoundTrip) {
    int speedChanges = 0;
    QSignalSpy scroll(&panel, &ControlPanel::scrollChanged);
    // Connected before the record is loaded, so that it counts the change which the load itself
    // causes.
    QObject::connect(scrollBar(panel, 0), &QScrollBar::valueChanged, [&] { ++speedChanges; });
    // The second and third values are the two scroll bars, and the last two are the place in
    // twips: 3000 / 15 = 200 and 4500 / 15 = 300 pixels.
    const settings::CtrlDataRecord stored{1, 400, 1200, 1, 1, 3000, 4500};
    panel.SetCtrlDataInfo(stored);
    EXPECT_EQ(panel.pos(), QPoint(200, 300));
    EXPECT_EQ(scrollBar(panel, 0)->value(), 400);
    EXPECT_EQ(speedChanges, 1);  // the bar's own change behaviour runs
    EXPECT_EQ(fbtest::label(panel, "Label1_0")->text(), QStringLiteral("400"));
    EXPECT_EQ(scrollBar(panel, 1)->value(), 1200);
    EXPECT_EQ(fbtest::label(panel, "Label1_1")->text(), QStringLiteral("1200"));
    // Each bar that changes sends both values, so loading the record gives two signals, and the
    // last one carries the complete pair.
    ASSERT_EQ(scroll.count(), 2);
    EXPECT_EQ(scroll.last(), (QVariantList{QVariant::fromValue<qint16>(400), QVariant::fromValue<qint32>(1200)}));
    EXPECT_TRUE(button(panel, "Check2")->isChecked());
    EXPECT_TRUE(check4()->isChecked());
    EXPECT_EQ(check4()->text(), QStringLiteral("<<"));
    EXPECT_EQ(panel.width(), board::px(9000 - 90));
    const QObjectList& z = panel.children();
    QWidget* lists = part(panel, "Frame1_0");
    QWidget* keypad = part(panel, "Frame1_1");
    EXPECT_LT(z.indexOf(keypad), z.indexOf(lists));  // the keypad lies behind
    // With the pane open, the place must still come back as it was stored, along with every other
    // value.
    EXPECT_EQ(panel.GetCtrlDataInfo(), stored);

    // The opposite state, with the speed at 1 because its bar does not go lower. Loading it on the
    // same panel shows that a second record undoes the first.
    panel.SetCtrlDataInfo({0, 1, 0, 0, 0, 0, 0});
    // z refers to the panel's own list of children, so it already shows the new stacking order.
    EXPECT_LT(z.indexOf(lists), z.indexOf(keypad));
    EXPECT_EQ(check4()->toolTip(), QStringLiteral("整理券プレビューを開きます"));
    EXPECT_EQ(panel.width(), board::px(5295));
}

}  // namespace
}  // namespace fb::panel
