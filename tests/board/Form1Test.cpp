// The board window: captions, digit settings for all cells, drag and position.

#include "board/BoardLayout.h"
#include "board/BoardWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTime>

#include <gtest/gtest.h>

#include <vector>

namespace fb::board {
namespace {

// Each test gets a freshly built BoardWindow from the fixture, drives it through its methods, its
// dynamic properties or synthetic mouse events, and reads back geometry, texts, pixels or
// position. Nothing carries over from one test to the next. The digit-settings tests build on the
// same fixture but replace the board's two callbacks, showSetDlg and setPanelEnabled, with
// recorders, so no real dialog opens and the order of the calls can be checked. Fare cells are
// numbered from 1 to kCellCount; index 0 is a further display and caption that is kept hidden.
class Form1Fixture : public ::testing::Test {
protected:
    BoardWindow board;
};

TEST_F(Form1Fixture, PartsAtTheirPlaces) {
    EXPECT_EQ(board.size(), QSize(kBoardWidth, kBoardHeight));
    EXPECT_TRUE(board.windowFlags() & Qt::FramelessWindowHint);
    // Index 0 is included: it has a place and an object name like the cells, but DegitStyle 0
    // where they have 1.
    for (int t = 0; t <= kCellCount; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(board.Degit(t)->geometry(), degitRect(t));
        EXPECT_EQ(board.lblSeiriNum(t)->geometry(), captionRect(t));
        EXPECT_EQ(board.findChild<QWidget*>(QStringLiteral("Degit_%1").arg(t)), board.Degit(t));
        // The board has not been shown, so isVisible() would be false for every part. isHidden()
        // tells whether this one was hidden itself.
        EXPECT_TRUE(board.lblSeiriNum(t)->isHidden());
        EXPECT_EQ(board.Degit(t)->property("DegitStyle").toInt(), t == 0 ? 0 : 1);
    }
    // Before any numbering call the captions hold starting texts that are not a running count:
    // caption 10 reads 10, caption 11 reads 1.
    EXPECT_EQ(board.lblSeiriNum(10)->text(), QStringLiteral("１０"));
    EXPECT_EQ(board.lblSeiriNum(11)->text(), QStringLiteral("１"));
    EXPECT_EQ(board.ChimeiCtl()->geometry(), QRect(81, 21, 432, 56));
    EXPECT_EQ(board.TimeDegit(0)->property("Keta").toInt(), 2);
    EXPECT_TRUE(board.TimeDegit(0)->isHidden());
    EXPECT_TRUE(board.TimeDegit(1)->isHidden());
    EXPECT_TRUE(board.Degit(0)->isHidden());
    EXPECT_FALSE(board.Timer1()->isActive());
    EXPECT_EQ(board.Timer1()->interval(), 1000);
    EXPECT_EQ(board.imgResPicture(0).size(), QSize(kBoardWidth, kBoardHeight));
}

// Style 6 puts words in caption 1 and numbers the others one behind, so caption 50 reads 49. Style
// -1 must leave all that alone, its padding flag included: caption 2 stays at one digit. Style 0
// then has to replace the words in caption 1 with a number, or they would survive the switch.
TEST_F(Form1Fixture, StyleMinusOneKeepsTextsAndSwitchingRewritesCaptionOne) {
    board.SeirikenNumSet(6, 0);
    EXPECT_EQ(board.lblSeiriNum(1)->text(), QStringLiteral("券なし"));
    EXPECT_EQ(board.lblSeiriNum(50)->text(), QStringLiteral("４９"));
    board.SeirikenNumSet(-1, 1);
    EXPECT_EQ(board.lblSeiriNum(1)->text(), QStringLiteral("券なし"));
    EXPECT_EQ(board.lblSeiriNum(2)->text(), QStringLiteral("１"));
    board.SeirikenNumSet(0, 0);
    EXPECT_EQ(board.lblSeiriNum(1)->text(), QStringLiteral("１"));
    EXPECT_EQ(board.lblSeiriNum(50)->text(), QStringLiteral("５０"));
}

TEST_F(Form1Fixture, HiddenCaptionsAreStillNumbered) {
    board.setCaptionsVisible(false);
    board.SeirikenNumSet(1, 1);
    EXPECT_TRUE(board.lblSeiriNum(1)->isHidden());
    board.setCaptionsVisible(true);
    for (int t = 1; t <= kCellCount; ++t) EXPECT_FALSE(board.lblSeiriNum(t)->isHidden()) << t;
    // Showing the captions means 1 to kCellCount; caption 0 must not appear with them.
    EXPECT_TRUE(board.lblSeiriNum(0)->isHidden());
    EXPECT_EQ(board.lblSeiriNum(1)->text(), QStringLiteral("００"));
}

// What the board shows in the caption strip of cell t.
QImage stripOf(BoardWindow& board, int t) {
    // render() draws the window and its children into the image without the board being on screen.
    QImage shot(board.size(), QImage::Format_RGB32);
    board.render(&shot);
    // The caption's bottom pixel row is left out, here and wherever a strip is compared or filled
    // below. All these places must trim alike, or the comparisons would take in a row that was not
    // filled.
    return shot.copy(captionRect(t).adjusted(0, 0, 0, -1));
}

// One differing pixel is enough to fail. The comparison includes alpha, so the colour must be
// opaque for an RGB32 image.
bool uniform(const QImage& img, QRgb colour) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != colour) return false;
    return true;
}

TEST_F(Form1Fixture, ShownCaptionsCoverTheStopNamesOfTheBuiltInPanel) {
    board.ModelPictures();
    // The reference colour is read from the corner of strip 13 of the picture itself, so the test
    // doesn't depend on a fixed colour.
    const QRgb plain = board.picture().pixel(captionRect(13).topLeft());
    // Style 10 leaves caption 1 empty, so anything that changes in its strip comes from the
    // covering and not from drawn text.
    board.SeirikenNumSet(10, 0);  // caption 1 plain, the rest numbered
    board.setCaptionsVisible(false);
    EXPECT_FALSE(uniform(stripOf(board, 1), plain));  // the printed sample name shows
    EXPECT_EQ(stripOf(board, 13), board.picture().copy(captionRect(13).adjusted(0, 0, 0, -1)));

    board.setCaptionsVisible(true);
    EXPECT_TRUE(uniform(stripOf(board, 1), plain));  // an empty caption still covers its name
    EXPECT_EQ(board.picture(), board.imgResPicture(0));  // the picture itself is unchanged

    // The number is drawn on the plain strip, whatever backlight picture of the model is shown.
    board.setPicture(board.imgResPicture(2));
    // The expected image comes from a second board whose picture has its strips painted out
    // beforehand. Its caption 13 therefore stands on the plain colour in any case, and the first
    // board must match it while showing picture 2.
    BoardWindow bare;
    bare.ModelPictures();
    bare.SeirikenNumSet(10, 0);
    bare.setCaptionsVisible(true);
    QImage plainPanel = bare.picture();
    {
        // The inner block ends the painter, so drawing on the image is finished before
        // setPicture() gets it.
        QPainter p(&plainPanel);
        for (int t = 1; t <= kCellCount; ++t) p.fillRect(captionRect(t).adjusted(0, 0, 0, -1), QColor(plain));
    }
    bare.setPicture(plainPanel);
    EXPECT_EQ(stripOf(board, 13), stripOf(bare, 13));
}

TEST_F(Form1Fixture, AUserPictureIsNeverCoveredByTheCaptions) {
    QImage user(kBoardWidth, kBoardHeight, QImage::Format_RGB32);
    // A single colour makes any covering patch of another colour visible, even under the empty
    // caption 1.
    user.fill(QColor(0x20, 0x90, 0x40));
    board.setPicture(user);
    board.SeirikenNumSet(10, 0);
    board.setCaptionsVisible(true);
    EXPECT_FALSE(board.showsBuiltInPanel());
    EXPECT_TRUE(uniform(stripOf(board, 1), user.pixel(0, 0)));
}

struct DigitFormat {
    int zeroMode, shift, fillZero;
};

class DigitSettings : public Form1Fixture {
protected:
    void SetUp() override {
        // Each cell gets a value of its own, such as 170 in cell 17, so a value copied along with
        // the format would be noticed.
        for (int t = 1; t <= kCellCount; ++t) board.Degit(t)->setProperty("Value", t * 10);
        board.setPanelEnabled = [this](bool on) { panelStates.push_back(on); };
    }
    // A dialog that leaves the given settings in the cell and answers result.
    void dialog(DigitFormat f, int result) {
        // The settings are written into the cell before the answer is returned, so even a
        // cancelled dialog leaves the clicked cell changed. The lambda copies f and result because
        // it runs after this method has returned.
        board.showSetDlg = [this, f, result](SegmentDisplay* cell) {
            ++dialogs;
            // This snapshot shows which panel calls came before the dialog opened.
            panelDuringDialog = panelStates;
            cell->setProperty("ZeroMode", f.zeroMode);
            cell->setProperty("Shift", f.shift);
            cell->setProperty("FillZero", f.fillZero);
            return result;
        };
    }
    DigitFormat formatOf(int t) const {
        return {board.Degit(t)->property("ZeroMode").toInt(), board.Degit(t)->property("Shift").toInt(),
                board.Degit(t)->property("FillZero").toInt()};
    }
    std::vector<bool> panelStates;
    std::vector<bool> panelDuringDialog;
    int dialogs = 0;
};

TEST_F(DigitSettings, ConfirmedSettingsGoToAllCellsKeepingTheirValues) {
    dialog({1, 2, 3}, 1);
    board.DegitDblClick(17);
    EXPECT_EQ(dialogs, 1);
    for (int t = 1; t <= kCellCount; ++t) {
        SCOPED_TRACE(t);
        const DigitFormat f = formatOf(t);
        EXPECT_EQ(f.zeroMode, 1);
        EXPECT_EQ(f.shift, 2);
        EXPECT_EQ(f.fillZero, 3);
        EXPECT_EQ(board.Degit(t)->property("Value").toInt(), t * 10);
    }
    // The panel is disabled before the dialog opens and enabled again only after it has answered.
    EXPECT_EQ(panelDuringDialog, std::vector<bool>{false});
    EXPECT_EQ(panelStates, (std::vector<bool>{false, true}));
}

TEST_F(DigitSettings, CancelledDialogChangesNoOtherCell) {
    dialog({3, 1, 2}, 2);
    board.DegitDblClick(5);
    EXPECT_EQ(dialogs, 1);
    for (int t = 1; t <= kCellCount; ++t) {
        if (t == 5) continue;
        EXPECT_EQ(formatOf(t).fillZero, 0) << t;
        EXPECT_EQ(formatOf(t).zeroMode, 0) << t;
    }
    EXPECT_EQ(panelStates, (std::vector<bool>{false, true}));
}

TEST_F(DigitSettings, CellWithoutUserSetIgnoresDoubleClicks) {
    dialog({1, 1, 1}, 1);
    board.Degit(3)->setProperty("UserSet", false);
    board.DegitDblClick(3);
    EXPECT_EQ(dialogs, 0);
    // The refusal has to come before the panel is locked, so not even a disable and enable pair is
    // recorded.
    EXPECT_TRUE(panelStates.empty());
    EXPECT_EQ(formatOf(1).fillZero, 0);
}

TEST_F(DigitSettings, DoubleClickOnACellOpensItsDialog) {
    SegmentDisplay* clicked = nullptr;
    board.showSetDlg = [&](SegmentDisplay* cell) {
        clicked = cell;
        return 0;
    };
    // Emitting the cell's signal checks its connection to the board, which the direct
    // DegitDblClick() calls pass by.
    emit board.Degit(42)->DblClick();
    EXPECT_EQ(clicked, board.Degit(42));
}

// The event goes straight to the given widget, whatever lies at that point. If a part leaves it
// unaccepted, Qt passes it on to the parent, so a press on a part can still reach the board.
void press(QWidget* w, QPoint at, Qt::MouseButton b) {
    QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), b, b, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST_F(Form1Fixture, LeftPressOnTheBackgroundDragsTheBoard) {
    board.move(0, 0);
    board.show();
    board.shapeWindow();
    press(&board, {300, 90}, Qt::LeftButton);
    ASSERT_TRUE(board.dragging());
    // The pointer moves from (300, 90) to (340, 120), and the board must follow by the difference,
    // from (0, 0) to (40, 30). A move has no causing button; the held one is in the buttons state.
    QMouseEvent move(QEvent::MouseMove, QPointF(340, 120), board.mapToGlobal(QPointF(340, 120)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&board, &move);
    EXPECT_EQ(board.pos(), QPoint(40, 30));
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(340, 120), board.mapToGlobal(QPointF(340, 120)),
                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&board, &up);
    EXPECT_FALSE(board.dragging());
}

TEST_F(Form1Fixture, OtherButtonsAndPressesOnPartsDoNotDrag) {
    board.show();
    board.setCaptionsVisible(true);
    press(&board, {300, 90}, Qt::RightButton);
    EXPECT_FALSE(board.dragging());
    press(&board, {300, 90}, Qt::MiddleButton);
    EXPECT_FALSE(board.dragging());
    press(board.Degit(1), {5, 5}, Qt::LeftButton);
    EXPECT_FALSE(board.dragging());
    press(board.lblSeiriNum(1), {5, 5}, Qt::LeftButton);
    EXPECT_FALSE(board.dragging());
    press(board.ChimeiCtl(), {5, 5}, Qt::LeftButton);
    EXPECT_FALSE(board.dragging());
    // A press that reaches the window over one of its parts is not a background press either.
    press(&board, degitRect(20).center(), Qt::LeftButton);
    EXPECT_FALSE(board.dragging());
}

TEST_F(Form1Fixture, ACloseRequestLeavesTheBoardUp) {
    board.show();
    // close() returns false when the close event is ignored.
    EXPECT_FALSE(board.close());
    EXPECT_TRUE(board.isVisible());
}

TEST_F(Form1Fixture, MaskAndRegions) {
    board.shapeWindow();
    // This is the background point the drag tests press.
    EXPECT_TRUE(board.mask().contains(QPoint(300, 90)));
    EXPECT_FALSE(board.mask().contains(QPoint(20, 50)));
    EXPECT_FALSE(board.mask().contains(QPoint(300, 105)));
    EXPECT_TRUE(board.hasPartRegions());
    board.DeleteRgn();
    EXPECT_FALSE(board.hasPartRegions());
    EXPECT_FALSE(board.mask().isEmpty());  // the shape stays with the window
}

TEST_F(Form1Fixture, PositionRecordInTwips) {
    struct Case { FormInfoRecord stored; QPoint pos; FormInfoRecord written; };
    const Case cases[] = {
        {{1507, 2992}, {100, 199}, {1500, 2985}},
        // Stored left of and above the screen: rounded to the nearest pixel there too.
        {{-1000, -8}, {-67, -1}, {-1005, -15}},
        {{-7, -22}, {0, -1}, {0, -15}},
    };
    // A pixel is 15 twips, and the fraction is lost on the way through: 1507 / 15 is 100.47, so
    // the board goes to 100 and 1500 is written. Below zero, -1000 / 15 is -66.67 and gives -67,
    // where cutting off the fraction would give -66.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.BoardLeft);
        board.SetFormInfo(c.stored);
        EXPECT_EQ(board.pos(), c.pos);
        FormInfoRecord info;
        board.GetFormInfo(info);
        EXPECT_EQ(info, c.written);
    }
}

TEST_F(Form1Fixture, ClockWritesHoursAndMinutes) {
    // The tick is called directly, so no running timer is needed. Minutes are checked only for
    // range, as they may turn before the test reads the clock.
    board.clockTick();
    const QTime now = QTime::currentTime();
    EXPECT_NEAR(board.TimeDegit(0)->property("Value").toInt(), now.hour(), 1);
    EXPECT_GE(board.TimeDegit(1)->property("Value").toInt(), 0);
    EXPECT_LE(board.TimeDegit(1)->property("Value").toInt(), 59);
}

}  // namespace
}  // namespace fb::board
