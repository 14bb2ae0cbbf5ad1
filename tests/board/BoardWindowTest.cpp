// The board window: captions, digit settings for all cells, drag and position.

#include "board/BoardLayout.h"
#include "board/BoardWindow.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTime>

#include <gtest/gtest.h>

#include <vector>

#include "support/WindowParts.h"

namespace fb::board {
namespace {

using fbtest::caption;
using fbtest::cell;
using fbtest::chimei;
using fbtest::timeCell;

// gtest builds a fresh board for each test, so captions, cell formats, pictures and position set
// in one test never reach another.
class Form1Fixture : public ::testing::Test {
protected:
    BoardWindow board;
};

TEST_F(Form1Fixture, PartsAtTheirPlaces) {
    EXPECT_EQ(board.size(), QSize(kBoardWidth, kBoardHeight));
    EXPECT_TRUE(board.windowFlags() & Qt::FramelessWindowHint);
    // The loop starts at 0 because a spare cell and caption stand at index 0; it is the one cell
    // with DegitStyle 0. The captions are asked for isHidden, their own flag: the board is not
    // shown here, so isVisible would be false whatever that flag says.
    for (int t = 0; t <= kCellCount; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(cell(board, t)->geometry(), degitRect(t));
        EXPECT_EQ(caption(board, t)->geometry(), captionRect(t));
        EXPECT_TRUE(caption(board, t)->isHidden());
        EXPECT_EQ(cell(board, t)->property("DegitStyle").toInt(), t == 0 ? 0 : 1);
    }
    EXPECT_EQ(caption(board, 10)->text(), QStringLiteral("１０"));
    EXPECT_EQ(caption(board, 11)->text(), QStringLiteral("１"));
    EXPECT_EQ(chimei(board)->geometry(), QRect(81, 21, 432, 56));
    EXPECT_EQ(timeCell(board, 0)->property("Keta").toInt(), 2);
    EXPECT_TRUE(timeCell(board, 0)->isHidden());
    EXPECT_TRUE(timeCell(board, 1)->isHidden());
    EXPECT_TRUE(cell(board, 0)->isHidden());
    // The clock timer is set to a second but does not run by itself, so no tick changes the time
    // cells behind a test's back.
    EXPECT_FALSE(fbtest::timer1(board)->isActive());
    EXPECT_EQ(fbtest::timer1(board)->interval(), 1000);
    EXPECT_EQ(board.imgResPicture(0).size(), QSize(kBoardWidth, kBoardHeight));
}

// Style 6 gives caption 1 a text of its own and moves the numbers on by one, so caption 50 reads
// 49. Style -1 then leaves both texts, which is why caption 2 still reads 1, and style 0 counts 1
// to 50 and must overwrite the special text in caption 1.
TEST_F(Form1Fixture, StyleMinusOneKeepsTextsAndSwitchingRewritesCaptionOne) {
    board.SeirikenNumSet(6, 0);
    EXPECT_EQ(caption(board, 1)->text(), QStringLiteral("券なし"));
    EXPECT_EQ(caption(board, 50)->text(), QStringLiteral("４９"));
    board.SeirikenNumSet(-1, 1);
    EXPECT_EQ(caption(board, 1)->text(), QStringLiteral("券なし"));
    EXPECT_EQ(caption(board, 2)->text(), QStringLiteral("１"));
    board.SeirikenNumSet(0, 0);
    EXPECT_EQ(caption(board, 1)->text(), QStringLiteral("１"));
    EXPECT_EQ(caption(board, 50)->text(), QStringLiteral("５０"));
}

TEST_F(Form1Fixture, HiddenCaptionsAreStillNumbered) {
    board.setCaptionsVisible(false);
    // Numbering must neither wait for the captions to be visible nor make them so: the text set
    // here is read only after they are shown again. The spare caption 0 stays hidden through both.
    board.SeirikenNumSet(1, 1);
    EXPECT_TRUE(caption(board, 1)->isHidden());
    board.setCaptionsVisible(true);
    for (int t = 1; t <= kCellCount; ++t) EXPECT_FALSE(caption(board, t)->isHidden()) << t;
    EXPECT_TRUE(caption(board, 0)->isHidden());
    EXPECT_EQ(caption(board, 1)->text(), QStringLiteral("００"));
}

// What the board shows in the caption strip of cell t.
QImage stripOf(BoardWindow& board, int t) {
    // render paints the window with its child widgets into the image without the board being on
    // screen. The lowest row of the caption is left out, 15 of 16 rows, just as in the strips
    // filled by hand below, so both sides of a comparison cover the same area.
    QImage shot(board.size(), QImage::Format_RGB32);
    board.render(&shot);
    return shot.copy(captionRect(t).adjusted(0, 0, 0, -1));
}

// The match is exact, alpha included, so the colour must be opaque as pixel() returns it for an
// RGB32 image. An empty image counts as uniform.
bool uniform(const QImage& img, QRgb colour) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != colour) return false;
    return true;
}

TEST_F(Form1Fixture, ShownCaptionsCoverTheStopNamesOfTheBuiltInPanel) {
    board.ModelPictures();
    // The plain colour is read from the panel itself, at the corner of strip 13, so the test holds
    // no colour of its own that would have to follow the artwork.
    const QRgb plain = board.picture().pixel(captionRect(13).topLeft());
    board.SeirikenNumSet(10, 0);  // caption 1 plain, the rest numbered
    board.setCaptionsVisible(false);
    EXPECT_FALSE(uniform(stripOf(board, 1), plain));  // the printed sample name shows
    EXPECT_EQ(stripOf(board, 13), board.picture().copy(captionRect(13).adjusted(0, 0, 0, -1)));

    board.setCaptionsVisible(true);
    EXPECT_TRUE(uniform(stripOf(board, 1), plain));      // an empty caption still covers its name
    EXPECT_EQ(board.picture(), board.imgResPicture(0));  // the picture itself is unchanged

    // The number is drawn on the plain strip, whatever backlight picture of the model is shown.
    board.setPicture(board.imgResPicture(2));
    // The reference board: its strips are filled by hand with the plain colour before the number
    // is drawn, so strip 13 is what the first board must show over another backlight picture.
    BoardWindow bare;
    bare.ModelPictures();
    bare.SeirikenNumSet(10, 0);
    bare.setCaptionsVisible(true);
    QImage plainPanel = bare.picture();
    {
        // The painter ends with this block, so it has let go of the image before setPicture takes
        // it.
        QPainter p(&plainPanel);
        for (int t = 1; t <= kCellCount; ++t) p.fillRect(captionRect(t).adjusted(0, 0, 0, -1), QColor(plain));
    }
    bare.setPicture(plainPanel);
    EXPECT_EQ(stripOf(board, 13), stripOf(bare, 13));
}

TEST_F(Form1Fixture, AUserPictureIsNeverCoveredByTheCaptions) {
    QImage user(kBoardWidth, kBoardHeight, QImage::Format_RGB32);
    user.fill(QColor(0x20, 0x90, 0x40));
    board.setPicture(user);
    // Style 10 leaves caption 1 empty, so with the captions shown a pixel in strip 1 that is not
    // the picture's colour could only come from a cover painted over it.
    board.SeirikenNumSet(10, 0);
    board.setCaptionsVisible(true);
    EXPECT_FALSE(board.showsBuiltInPanel());
    EXPECT_TRUE(uniform(stripOf(board, 1), user.pixel(0, 0)));
}

// The settings one dialog changes together, in the order the braces in the tests give them: {1, 2,
// 3} is zero mode 1, shift 2, fill 3.
struct DigitFormat {
    int zeroMode, shift, fillZero;
};

class DigitSettings : public Form1Fixture {
protected:
    void SetUp() override {
        // Each cell gets a value of its own, 10 to 500, so a format copied to all cells along with
        // its value would be noticed.
        for (int t = 1; t <= kCellCount; ++t) cell(board, t)->setProperty("Value", t * 10);
        // The signal tells whether the settings are shown; the negation is kept, so opening adds
        // false and closing adds true.
        QObject::connect(&board, &BoardWindow::cellSettingsShown,
                         [this](bool shown) { panelStates.push_back(!shown); });
    }
    // The cell's settings dialog, answered as a person would: the given settings, then OK or Cancel.
    // Double-clicks the cell.
    void settle(int t, DigitFormat f, bool confirm) {
        // The answer must be in place before the double-click is sent: the tests read the results
        // as soon as settle returns, so the dialog has to open and close within that event.
        ui::ScopedDialogAnswer answer([this, f, confirm](QDialog& dlg) {
            ++dialogs;
            owner = dlg.parentWidget();
            // A copy taken while the dialog is open shows that the panel was disabled before it
            // appeared; the final list alone could not tell.
            panelDuringDialog = panelStates;
            // The controls are found by object name and clicked, so the dialog's own handlers run.
            // A renamed control or a zero mode without a button would give a null pointer here.
            dlg.findChild<QRadioButton*>(QStringLiteral("optZeroMode_%1").arg(f.zeroMode))->click();
            dlg.findChild<QSpinBox*>(QStringLiteral("spnShift"))->setValue(f.shift);
            dlg.findChild<QSpinBox*>(QStringLiteral("spnFillZero"))->setValue(f.fillZero);
            dlg.findChild<QPushButton*>(confirm ? QStringLiteral("cmdOK") : QStringLiteral("cmdCancel"))->click();
        });
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(cell(board, t), &dbl);
    }
    DigitFormat formatOf(int t) const {
        return {cell(board, t)->property("ZeroMode").toInt(), cell(board, t)->property("Shift").toInt(),
                cell(board, t)->property("FillZero").toInt()};
    }
    std::vector<bool> panelStates;  // the panel's enabled state as the board asks for it
    std::vector<bool> panelDuringDialog;
    QWidget* owner = nullptr;
    int dialogs = 0;
};

TEST_F(DigitSettings, ConfirmedSettingsGoToAllCellsKeepingTheirValues) {
    settle(17, {1, 2, 3}, true);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(owner, cell(board, 17));
    for (int t = 1; t <= kCellCount; ++t) {
        SCOPED_TRACE(t);
        const DigitFormat f = formatOf(t);
        EXPECT_EQ(f.zeroMode, 1);
        EXPECT_EQ(f.shift, 2);
        EXPECT_EQ(f.fillZero, 3);
        EXPECT_EQ(cell(board, t)->property("Value").toInt(), t * 10);
    }
    EXPECT_EQ(panelDuringDialog, std::vector<bool>{false});
    EXPECT_EQ(panelStates, (std::vector<bool>{false, true}));
}

TEST_F(DigitSettings, CancelledDialogChangesNoOtherCell) {
    settle(5, {3, 1, 2}, false);
    EXPECT_EQ(dialogs, 1);
    for (int t = 1; t <= kCellCount; ++t) {
        // Only the other cells are checked; nothing is claimed here about the one whose dialog was
        // cancelled.
        if (t == 5) continue;
        EXPECT_EQ(formatOf(t).fillZero, 0) << t;
        EXPECT_EQ(formatOf(t).zeroMode, 0) << t;
    }
    // The panel must be enabled again after Cancel as after OK.
    EXPECT_EQ(panelStates, (std::vector<bool>{false, true}));
}

TEST_F(DigitSettings, CellWithoutUserSetIgnoresDoubleClicks) {
    cell(board, 3)->setProperty("UserSet", false);
    settle(3, {1, 1, 1}, true);
    EXPECT_EQ(dialogs, 0);
    // No signal at all: the board does not disable the panel even briefly for a cell that takes no
    // settings.
    EXPECT_TRUE(panelStates.empty());
    EXPECT_EQ(formatOf(1).fillZero, 0);
}

// Sent straight to the given widget, without Qt looking for the child under the point, so a press
// can be given to the board at a place a cell covers. A press the widget does not accept still
// goes on to its parent.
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
    // The pointer goes from (300, 90) to (340, 120), so a board at (0, 0) must land on (40, 30). A
    // move names no button of its own; the held left button is in the buttons argument.
    QMouseEvent move(QEvent::MouseMove, QPointF(340, 120), board.mapToGlobal(QPointF(340, 120)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&board, &move);
    EXPECT_EQ(board.pos(), QPoint(40, 30));
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(340, 120), board.mapToGlobal(QPointF(340, 120)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&board, &up);
    EXPECT_FALSE(board.dragging());
}

TEST_F(Form1Fixture, OtherButtonsAndPressesOnPartsDoNotDrag) {
    board.show();
    // The captions are shown so that the press on one below falls on a part that is really there.
    board.setCaptionsVisible(true);
    press(&board, {300, 90}, Qt::RightButton);
    EXPECT_FALSE(board.dragging());
    press(&board, {300, 90}, Qt::MiddleButton);
    EXPECT_FALSE(board.dragging());
    press(cell(board, 1), {5, 5}, Qt::LeftButton);
    EXPECT_FALSE(board.dragging());
    press(caption(board, 1), {5, 5}, Qt::LeftButton);
    EXPECT_FALSE(board.dragging());
    press(chimei(board), {5, 5}, Qt::LeftButton);
    EXPECT_FALSE(board.dragging());
    // A press that reaches the window over one of its parts is not a background press either.
    press(&board, degitRect(20).center(), Qt::LeftButton);
    EXPECT_FALSE(board.dragging());
}

TEST_F(Form1Fixture, ACloseRequestLeavesTheBoardUp) {
    board.show();
    // close() returns false when the window ignores the close event. The board is shown first,
    // since a hidden one could not prove that it stays up.
    EXPECT_FALSE(board.close());
    EXPECT_TRUE(board.isVisible());
}

TEST_F(Form1Fixture, MaskAndRegions) {
    board.shapeWindow();
    EXPECT_TRUE(board.mask().contains(QPoint(300, 90)));
    EXPECT_FALSE(board.mask().contains(QPoint(20, 50)));
    // Row 105 is the single line between the upper part and the body, which belongs to neither.
    EXPECT_FALSE(board.mask().contains(QPoint(300, 105)));
    EXPECT_TRUE(board.hasPartRegions());
    board.DeleteRgn();
    EXPECT_FALSE(board.hasPartRegions());
    EXPECT_FALSE(board.mask().isEmpty());  // the shape stays with the window
}

TEST_F(Form1Fixture, PositionRecordInTwips) {
    struct Case {
        settings::FormInfoRecord stored;
        QPoint pos;
        settings::FormInfoRecord written;
    };
    // Fifteen twips make a pixel: 1507 / 15 is 100.47, so the board stands at 100 and writes back
    // 1500, not the stored number. Below zero, -8 / 15 is -0.53 and gives -1 where truncating
    // would give 0, while -7 gives 0 where rounding down would give -1.
    const Case cases[] = {
        {{1507, 2992}, {100, 199}, {1500, 2985}},
        // Stored left of and above the screen: rounded to the nearest pixel there too.
        {{-1000, -8}, {-67, -1}, {-1005, -15}},
        {{-7, -22}, {0, -1}, {0, -15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.BoardLeft);
        board.SetFormInfo(c.stored);
        EXPECT_EQ(board.pos(), c.pos);
        EXPECT_EQ(board.GetFormInfo(), c.written);
    }
}

// What the board shows, read back as a person reads it, and told once a change is complete.
TEST_F(Form1Fixture, ReadingFollowsWhatIsShown) {
    QSignalSpy changed(&board, &BoardWindow::readingChanged);
    views::BoardReading r = board.reading();
    EXPECT_TRUE(r.stopName.isEmpty());
    EXPECT_FALSE(r.nextIsShown);
    EXPECT_EQ(r.cells[0], QStringLiteral("    "));  // 0 in zero mode 0 shows nothing

    board.writeCell(1, 210);
    board.writeCell(2, 190);
    board.writeCell(50, QStringLiteral("00042"));
    board.writeCell(51, 999);  // no such cell
    board.setNextIsMode(1);
    board.showStopName(QStringLiteral("市役所前"));
    EXPECT_EQ(changed.count(), 0) << "told once the changes are done";
    // The change is told from the event loop, so the five changes above, made without returning to
    // it, count as one.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
    r = board.reading();
    // The reading counts cells from 0 and the board from 1, so cell 1 is read at index 0 and cell
    // 50 at 49.
    EXPECT_EQ(r.cells[0], QStringLiteral(" 210"));
    EXPECT_EQ(r.cells[1], QStringLiteral(" 190"));
    EXPECT_EQ(r.cells[49], QStringLiteral("0042"));  // a longer text loses its leading places
    EXPECT_EQ(r.stopName, QStringLiteral("市役所前"));
    EXPECT_TRUE(r.nextIsShown);

    // The prefix goes with the name it was drawn with; a mode changed later shows at the next name.
    board.setNextIsMode(0);
    EXPECT_TRUE(board.reading().nextIsShown);
    board.showStopName(QStringLiteral("市役所前"));
    EXPECT_FALSE(board.reading().nextIsShown);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 2);

    // The same again is no change.
    board.writeCell(1, 210);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 2);

    board.lampTestCell(3, true);
    // With a fill of four places 210 becomes 0210, but only once the value is written again, even
    // though the value itself is the same.
    board.setDigitFormat(1, {0, 0, 4});  // zero fill takes effect at the next write
    EXPECT_EQ(board.reading().cells[0], QStringLiteral(" 210"));
    board.writeCell(1, 210);
    board.showStopName(QString());
    QCoreApplication::processEvents();
    // Lamp test, rewritten cell and blanked name are told together, one more than before.
    EXPECT_EQ(changed.count(), 3);
    r = board.reading();
    EXPECT_EQ(r.cells[2], QStringLiteral("8888"));
    EXPECT_EQ(r.cells[0], QStringLiteral("0210"));
    EXPECT_TRUE(r.stopName.isEmpty());
    EXPECT_FALSE(r.nextIsShown);
}

TEST_F(Form1Fixture, ClockWritesHoursAndMinutes) {
    // The tick is called by hand, as the timer is not running. The hour may turn before the test
    // reads the time, 9 written and 10 read, so one apart passes; the minutes are only held to
    // their range.
    board.clockTick();
    const QTime now = QTime::currentTime();
    EXPECT_NEAR(timeCell(board, 0)->property("Value").toInt(), now.hour(), 1);
    EXPECT_GE(timeCell(board, 1)->property("Value").toInt(), 0);
    EXPECT_LE(timeCell(board, 1)->property("Value").toInt(), 59);
}

}  // namespace
}  // namespace fb::board
