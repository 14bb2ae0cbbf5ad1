// The board window larger and full screen: the picture pixel for pixel, the shape, the keys, the
// presses on its parts and the drag, and full screen on either of two screens.

#include "board/BoardLayout.h"
#include "board/BoardWindow.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/QtPrint.h"
#include "support/WindowParts.h"

namespace {

// Two screens side by side, 1600 x 1000 and 1920 x 1080: set before the application starts.
const bool kTwoScreens = [] {
    setenv("QT_QPA_PLATFORM", "offscreen:configfile=" FB_SOURCE_DIR "/tests/board/two-screens.json", 1);
    return true;
}();

}  // namespace

namespace fb::board {
namespace {

using fbtest::cell;

// Every pixel of img becomes a factor x factor square.
QImage nearest(const QImage& img, int factor) {
    QImage out(img.width() * factor, img.height() * factor, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(y / factor));
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) dst[x] = src[x / factor];
    }
    return out;
}

QImage shot(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// What the window put on its screen: its painting as the window system shows it, not a render.
QImage onScreen(QWidget& w) {
    QTest::qWait(20);  // the pending repaints
    return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The window's shape as a picture: white inside, black outside.
QImage maskPicture(const QWidget& w) {
    QImage img(w.size(), QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setClipRegion(w.mask());
    p.fillRect(img.rect(), Qt::white);
    return img;
}

// The first pixel at which two pictures differ, for the failure message.
std::string firstDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return "first at " + std::to_string(x) + "," + std::to_string(y);
    return "none";
}

QScreen* screenNamed(const char* name) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == QLatin1String(name)) return s;
    return nullptr;
}

class ZoomedBoard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        board.ModelPictures();
        board.SeirikenNumSet(0, 0);
        board.setCaptionsVisible(true);
        for (int t = 1; t <= kCellCount; ++t) board.writeCell(t, 100 + 10 * t);
        board.setNextIsMode(1);
        board.showStopName(QStringLiteral("市役所前"));
        board.shapeWindow();
        board.move(40, 30);
        board.show();
        QApplication::setActiveWindow(&board);
        QCoreApplication::processEvents();
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::ControlModifier) {
        QTest::keyClick(&board, static_cast<Qt::Key>(k), m);
        QCoreApplication::processEvents();
    }
    void send(QEvent::Type type, QPoint at, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), board.mapToGlobal(QPointF(at)), b, held, Qt::NoModifier);
        QApplication::sendEvent(&board, &e);
    }
    // As the window system sends a double-click.
    void doubleClick(QPoint at) {
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    BoardWindow board;
};

TEST_F(ZoomedBoard, KeysStepTheFactorWithinOneToFour) {
    QSignalSpy told(&board, &BoardWindow::zoomChanged);
    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        int factor;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    const Step steps[] = {
        {Qt::Key_Minus, ctrl, 1},  // nothing below 1
        {Qt::Key_Plus, ctrl, 2},  {Qt::Key_Equal, ctrl, 3}, {Qt::Key_Semicolon, ctrl | shift, 4},
        {Qt::Key_Plus, ctrl, 4},  // nothing above 4
        {Qt::Key_Minus, ctrl, 3}, {Qt::Key_0, ctrl, 1},
    };
    std::vector<int> expectedTold;
    int before = 1;
    for (const Step& s : steps) {
        key(s.key, s.mods);
        SCOPED_TRACE(s.key);
        EXPECT_EQ(board.zoom(), s.factor);
        EXPECT_EQ(board.size(), QSize(kBoardWidth, kBoardHeight) * s.factor);
        EXPECT_EQ(board.pos(), QPoint(40, 30));  // the top-left corner stays
        if (s.factor != before) expectedTold.push_back(s.factor);
        before = s.factor;
    }
    std::vector<int> seen;
    for (const auto& args : told) seen.push_back(args.at(0).toInt());
    EXPECT_EQ(seen, expectedTold);
}

// Ctrl++ twice: a 1836 x 1041 board whose every dot is a 3 x 3 square of the board at its own size,
// its shape included; what changes while it is large shows as it would at its own size.
TEST_F(ZoomedBoard, ThreeTimesIsTheBoardPixelForPixel) {
    const QImage one = shot(board);
    const QImage oneMask = maskPicture(board);
    key(Qt::Key_Plus);
    key(Qt::Key_Plus);
    ASSERT_EQ(board.size(), QSize(1836, 1041));
    const QImage three = shot(board);
    EXPECT_TRUE(three == nearest(one, 3)) << firstDifference(three, nearest(one, 3));
    EXPECT_TRUE(onScreen(board) == three) << firstDifference(onScreen(board), three);
    EXPECT_TRUE(maskPicture(board) == nearest(oneMask, 3)) << firstDifference(maskPicture(board), nearest(oneMask, 3));

    // Changes made while large: cells, the name, captions, the panel picture, a cell's size.
    board.writeCell(7, 9990);
    board.lampTestCell(33, true);
    board.setNextIsMode(0);
    board.showStopName(QStringLiteral("駅前"));
    board.SeirikenNumSet(6, 1);
    board.setCaptionColour(0x0000FFFF);
    fbtest::caption(board, 12)->hide();
    board.setDigitColours(0x00202020, 0x00404040, 0x0000C0FF);
    QCoreApplication::processEvents();
    const QImage changedThree = shot(board);
    EXPECT_TRUE(onScreen(board) == changedThree) << firstDifference(onScreen(board), changedThree);
    key(Qt::Key_0);
    ASSERT_EQ(board.size(), QSize(kBoardWidth, kBoardHeight));
    const QImage changedOne = shot(board);
    EXPECT_NE(changedOne, one);
    EXPECT_TRUE(changedThree == nearest(changedOne, 3)) << firstDifference(changedThree, nearest(changedOne, 3));
    EXPECT_TRUE(maskPicture(board) == oneMask);
}

TEST_F(ZoomedBoard, TheShapeAtTwoIsTheShapeScaled) {
    board.setZoom(2);
    const QRegion shape = boardShape();
    // Board pixels on either side of every edge of the shape, and their four window pixels each.
    const QPoint probes[] = {{300, 90}, {20, 50},  {300, 105}, {300, 106}, {48, 0},  {50, 2},    {47, 50},
                             {48, 50},  {545, 50}, {546, 50},  {0, 106},   {1, 108}, {611, 346}, {600, 340}};
    for (const QPoint& p : probes) {
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                EXPECT_EQ(board.mask().contains(p * 2 + QPoint(dx, dy)), shape.contains(p))
                    << p.x() << "," << p.y() << " +" << dx << "," << dy;
    }
    EXPECT_EQ(board.mask().boundingRect(), QRect(0, 0, 1222, 692));  // the shape ends a pixel short
}

struct CellAnswer {
    int dialogs = 0;
    QWidget* owner = nullptr;
};

// The cell's settings dialog answered with zero fill 3 and OK.
ui::ScopedDialogAnswer confirmFillZero(CellAnswer& a) {
    return ui::ScopedDialogAnswer([&a](QDialog& dlg) {
        ++a.dialogs;
        a.owner = dlg.parentWidget();
        dlg.findChild<QSpinBox*>(QStringLiteral("spnFillZero"))->setValue(3);
        dlg.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
}

TEST_F(ZoomedBoard, ADoubleClickOnACellAtTwoOpensThatCellsSettings) {
    board.setZoom(2);
    CellAnswer a;
    auto answer = confirmFillZero(a);
    // On the background just left of cell 17, then on the cell's own first column of pixels.
    const QRect c17 = degitRect(17);
    doubleClick(QPoint(c17.left() * 2 - 1, c17.center().y() * 2));
    EXPECT_EQ(a.dialogs, 0);
    doubleClick(QPoint(c17.left() * 2, c17.center().y() * 2));
    EXPECT_EQ(a.dialogs, 1);
    EXPECT_EQ(a.owner, cell(board, 17));
    for (int t = 1; t <= kCellCount; ++t) EXPECT_EQ(cell(board, t)->FillZero(), 3) << t;
    EXPECT_FALSE(board.dragging());
}

TEST_F(ZoomedBoard, TheDragAtTwoMovesByTheMousesMovement) {
    board.setZoom(2);
    send(QEvent::MouseButtonPress, {600, 180}, Qt::LeftButton, Qt::LeftButton);  // board pixel (300, 90)
    ASSERT_TRUE(board.dragging());
    send(QEvent::MouseMove, {640, 210}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(board.pos(), QPoint(80, 60));
    send(QEvent::MouseButtonRelease, {640, 210}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(board.dragging());

    // Presses on the parts, as they lie at this factor, and other buttons do not drag.
    send(QEvent::MouseButtonPress, degitRect(20).center() * 2, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(board.dragging());
    send(QEvent::MouseButtonRelease, degitRect(20).center() * 2, Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, chimeiRect().center() * 2, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(board.dragging());
    send(QEvent::MouseButtonRelease, chimeiRect().center() * 2, Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, captionRect(5).center() * 2, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(board.dragging());
    send(QEvent::MouseButtonRelease, captionRect(5).center() * 2, Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, {600, 180}, Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(board.dragging());
}

// F11 on the 1600 x 1000 screen: the board at twice its size in the middle, black around; Esc
// brings back the factor and place of before.
TEST_F(ZoomedBoard, FullScreenOnTheScreenItIsOnAndBack) {
    const QImage one = shot(board);
    board.setZoom(2);
    QSignalSpy told(&board, &BoardWindow::fullScreenChanged);
    key(Qt::Key_F11, Qt::NoModifier);
    ASSERT_TRUE(board.isFullScreenBoard());
    EXPECT_EQ(board.geometry(), screenNamed("A-1600x1000")->geometry());
    EXPECT_EQ(board.placement().factor, 2);
    EXPECT_EQ(board.placement().origin, QPoint(188, 153));
    EXPECT_TRUE(board.mask().isEmpty());
    const QImage full = shot(board);
    EXPECT_TRUE(onScreen(board) == full);
    // The board inside its shape, twice its size; black around it and where the shape cuts away.
    const QImage board2 = nearest(one, 2);
    const QRegion shape = boardShape();
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x) {
            const QPoint b((x - 188) >> 1, (y - 153) >> 1);
            const QRgb want = shape.contains(b) ? board2.pixel(x - 188, y - 153) : qRgb(0, 0, 0);
            if (full.pixel(x, y) != want) {
                ADD_FAILURE() << "first difference at " << x << "," << y;
                y = full.height();
                break;
            }
        }
    // The settings file keeps the place the board comes back to; zoom keys wait for the window.
    EXPECT_EQ(board.GetFormInfo(), (settings::FormInfoRecord{40 * 15, 30 * 15}));
    key(Qt::Key_Plus);
    EXPECT_EQ(board.zoom(), 2);
    EXPECT_EQ(board.placement().factor, 2);

    key(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(board.isFullScreenBoard());
    EXPECT_EQ(board.geometry(), QRect(40, 30, 1224, 694));
    EXPECT_EQ(board.mask().boundingRect(), QRect(0, 0, 1222, 692));  // the shape ends a pixel short
    ASSERT_EQ(told.count(), 2);
    EXPECT_TRUE(told.at(0).at(0).toBool());
    EXPECT_FALSE(told.at(1).at(0).toBool());
    key(Qt::Key_Escape, Qt::NoModifier);  // Esc outside full screen is nobody's business here
    EXPECT_EQ(told.count(), 2);
}

TEST_F(ZoomedBoard, FullScreenOnTheChosenScreenAndPressesThere) {
    board.setFullScreenScreen(QStringLiteral("B-1920x1080"));
    key(Qt::Key_F11, Qt::NoModifier);
    ASSERT_TRUE(board.isFullScreenBoard());
    EXPECT_EQ(board.geometry(), QRect(1600, 0, 1920, 1080));
    EXPECT_EQ(board.placement().factor, 3);
    EXPECT_EQ(board.placement().origin, QPoint(42, 19));

    // A press on the background does not drag a full-screen board; a double-click on a cell works.
    send(QEvent::MouseButtonPress, QPoint(42, 19) + QPoint(300, 90) * 3, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(board.dragging());
    send(QEvent::MouseButtonRelease, QPoint(42, 19) + QPoint(300, 90) * 3, Qt::LeftButton, Qt::NoButton);
    CellAnswer a;
    auto answer = confirmFillZero(a);
    doubleClick(QPoint(42, 19) + degitRect(44).center() * 3);
    EXPECT_EQ(a.owner, cell(board, 44));

    key(Qt::Key_F11, Qt::NoModifier);
    EXPECT_EQ(board.geometry(), QRect(40, 30, kBoardWidth, kBoardHeight));

    // A screen that is not there: the one the board is on, here the second.
    board.setFullScreenScreen(QStringLiteral("gone"));
    board.move(1700, 100);
    key(Qt::Key_F11, Qt::NoModifier);
    EXPECT_EQ(board.geometry(), QRect(1600, 0, 1920, 1080));
    key(Qt::Key_F11, Qt::NoModifier);
    EXPECT_EQ(board.pos(), QPoint(1700, 100));
}

// While a long name scrolls at four times, only the stop-name strip is painted again, scaled.
TEST_F(ZoomedBoard, TheScrollRepaintsOnlyTheStripScaled) {
    board.setZoom(4);
    board.setScrollSpeed(400);
    board.setScrollStartWait(0);
    board.showStopName(QStringLiteral("県立中央病院前・市役所本庁舎"));
    QCoreApplication::processEvents();

    struct PaintWatch : QObject {
        QRegion painted;
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                painted += static_cast<QPaintEvent*>(e)->region();
                ++paints;
            }
            return false;
        }
    } watch;
    board.installEventFilter(&watch);
    QSignalSpy changed(&board, &BoardWindow::shownPictureChanged);
    QTest::qWait(400);
    board.removeEventFilter(&watch);

    EXPECT_GT(watch.paints, 3);
    const QRect strip = board.placement().toWindow(chimeiRect());
    EXPECT_TRUE(strip.contains(watch.painted.boundingRect())) << ::testing::PrintToString(watch.painted.boundingRect());
    ASSERT_GT(changed.count(), 0);
    for (const auto& args : changed) EXPECT_TRUE(chimeiRect().contains(args.at(0).value<QRegion>().boundingRect()));
    // Held still, what the window shows on its screen is the board at its own size, scaled.
    fbtest::chimei(board)->setClock([] { return qint64{0}; });
    QTest::qWait(50);
    const QImage screen = onScreen(board);
    EXPECT_TRUE(screen == nearest(board.shownPicture(), 4))
        << firstDifference(screen, nearest(board.shownPicture(), 4));
    EXPECT_TRUE(shot(board) == screen);
}

// The picture at the board's own size, as the window paints it at factor 1, and what changed in it.
TEST_F(ZoomedBoard, TheShownPictureIsTheBoardAtItsOwnSize) {
    EXPECT_TRUE(board.shownPicture() == shot(board));
    QRegion told;
    QObject::connect(&board, &BoardWindow::shownPictureChanged, [&](const QRegion& r) { told += r; });
    board.writeCell(23, 4560);
    board.writeCell(24, 4570);
    EXPECT_EQ(told, QRegion(degitRect(23)).united(degitRect(24)));
    EXPECT_TRUE(board.shownPicture() == shot(board));
    // The same larger: the window's pixels are not what is told.
    board.setZoom(2);
    QCoreApplication::processEvents();
    told = QRegion();
    board.writeCell(23, 1);
    EXPECT_EQ(told, QRegion(degitRect(23)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(nearest(board.shownPicture(), 2) == shot(board));
}

}  // namespace
}  // namespace fb::board
