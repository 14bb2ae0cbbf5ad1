// Whole factors, full-screen factors, the board's keys and where board pixels land in the window.

#include "board/BoardLayout.h"
#include "board/BoardZoom.h"

#include <QImage>

#include <gtest/gtest.h>

namespace fb::board {
namespace {

TEST(BoardZoom, FullScreenTakesTheLargestWholeFactorThatFits) {
    struct Case {
        QSize screen;
        int factor;
    };
    const Case cases[] = {
        {{1920, 1080}, 3}, {{1600, 1000}, 2}, {{1024, 600}, 1},
        {{1224, 694}, 2},  {{1223, 694}, 1},  {{1224, 693}, 1},  // exactly twice, a pixel short either way
        {{3840, 2160}, 6}, {{2560, 1080}, 3},                    // the height decides on a wide screen
        {{500, 300}, 1},   {{0, 0}, 1},                          // smaller than the board: as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(fullScreenFactor(c.screen), c.factor) << c.screen.width() << "x" << c.screen.height();
    EXPECT_EQ(fullScreenFactor({100000, 100000}), kMaxFullScreenFactor);
}

TEST(BoardZoom, StoredFactorsComeIntoRange) {
    EXPECT_EQ(clampZoom(-3), 1);
    EXPECT_EQ(clampZoom(0), 1);
    EXPECT_EQ(clampZoom(1), 1);
    EXPECT_EQ(clampZoom(4), 4);
    EXPECT_EQ(clampZoom(5), 4);
}

TEST(BoardZoom, KeysAsKeyboardsSendThem) {
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, pad = Qt::KeypadModifier;
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        BoardKey is;
    };
    const Case cases[] = {
        {Qt::Key_Plus, ctrl, BoardKey::ZoomIn},
        {Qt::Key_Plus, ctrl | shift, BoardKey::ZoomIn},  // Shift+= on a US keyboard
        {Qt::Key_Equal, ctrl, BoardKey::ZoomIn},
        {Qt::Key_Semicolon, ctrl | shift, BoardKey::ZoomIn},  // the key under "+" on a JIS keyboard
        {Qt::Key_Plus, ctrl | pad, BoardKey::ZoomIn},
        {Qt::Key_Semicolon, ctrl, BoardKey::None},
        {Qt::Key_Plus, Qt::NoModifier, BoardKey::None},
        {Qt::Key_Plus, ctrl | Qt::AltModifier, BoardKey::None},
        {Qt::Key_Minus, ctrl, BoardKey::ZoomOut},
        {Qt::Key_Minus, ctrl | pad, BoardKey::ZoomOut},
        {Qt::Key_Minus, Qt::NoModifier, BoardKey::None},
        {Qt::Key_0, ctrl, BoardKey::ZoomReset},
        {Qt::Key_0, ctrl | pad, BoardKey::ZoomReset},
        {Qt::Key_0, Qt::NoModifier, BoardKey::None},
        {Qt::Key_F11, Qt::NoModifier, BoardKey::ToggleFullScreen},
        {Qt::Key_F11, ctrl, BoardKey::None},
        {Qt::Key_Escape, Qt::NoModifier, BoardKey::LeaveFullScreen},
        {Qt::Key_K, ctrl, BoardKey::None},  // the console's
    };
    for (const Case& c : cases)
        EXPECT_EQ(boardKeyFor(c.key, c.mods), c.is) << std::hex << c.key << " " << c.mods.toInt();
}

TEST(BoardZoom, BoardPixelsInTheWindow) {
    const BoardPlacement three{{0, 0}, 3};
    EXPECT_EQ(three.boardArea(), QRect(0, 0, 1836, 1041));
    EXPECT_EQ(three.toWindow(QRect(81, 21, 432, 56)), QRect(243, 63, 1296, 168));
    // Each of the nine window pixels of a board pixel maps back to it.
    for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx) EXPECT_EQ(three.toBoard(QPointF(300 + dx, 90 + dy)), QPoint(100, 30));
    EXPECT_EQ(three.boardPixelsUnder(QRect(301, 91, 5, 1)), QRect(100, 30, 2, 1));

    const BoardPlacement centred = centredPlacement({1600, 1000}, 2);
    EXPECT_EQ(centred.origin, QPoint(188, 153));
    EXPECT_EQ(centred.toBoard(QPointF(188, 153)), QPoint(0, 0));
    EXPECT_EQ(centred.toBoard(QPointF(187, 153)), QPoint(-1, 0));  // on the black
    EXPECT_FALSE(centred.isPlain());
    EXPECT_TRUE((BoardPlacement{{0, 0}, 1}).isPlain());
}

// Every destination pixel inside the clip and the area's squares takes the source pixel it lies
// over; every other keeps what it had, also for clips that cut squares and for a window's image.
TEST(BoardZoom, ScalingCopiesWholeAndCutSquaresAndNothingElse) {
    QImage src(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) src.setPixel(x, y, qRgb(10 * x, 20 * y, 7 * x + y));
    struct Case {
        int factor;
        QRect area;
        QPoint at;
        QRect clip;
        QImage::Format format;
    };
    const Case cases[] = {
        {1, {0, 0, 7, 5}, {0, 0}, {0, 0, 100, 100}, QImage::Format_RGB32},
        {3, {0, 0, 7, 5}, {0, 0}, {0, 0, 100, 100}, QImage::Format_RGB32},
        {4, {2, 1, 3, 2}, {0, 0}, {0, 0, 100, 100}, QImage::Format_RGB32},
        {2, {0, 0, 7, 5}, {5, 3}, {0, 0, 100, 100}, QImage::Format_ARGB32_Premultiplied},
        {3, {0, 0, 7, 5}, {4, 2}, {6, 3, 10, 7}, QImage::Format_RGB32},       // cuts squares on all sides
        {4, {0, 0, 7, 5}, {1, 1}, {6, 6, 2, 2}, QImage::Format_RGB32},        // inside one square
        {4, {-2, -2, 20, 20}, {0, 0}, {0, 0, 20, 9}, QImage::Format_ARGB32},  // area past the source
    };
    const QRgb untouched = qRgb(1, 2, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        QImage dst(40, 30, c.format);
        dst.fill(untouched);
        scaleNearest(src, c.area, dst, c.at, c.factor, c.clip);
        const QRect covered(c.at + c.area.intersected(src.rect()).topLeft() * c.factor,
                            c.area.intersected(src.rect()).size() * c.factor);
        for (int y = 0; y < dst.height(); ++y)
            for (int x = 0; x < dst.width(); ++x) {
                const QPoint p(x, y);
                const bool written = covered.contains(p) && c.clip.contains(p);
                const QRgb want = written ? src.pixel((x - c.at.x()) / c.factor, (y - c.at.y()) / c.factor) : untouched;
                ASSERT_EQ(dst.pixel(p), want) << x << "," << y;
            }
    }
}

TEST(BoardZoom, ScalesOnlyIntoImagesOfWholeWords) {
    EXPECT_TRUE(takesScaledPixels(QImage::Format_RGB32));
    EXPECT_TRUE(takesScaledPixels(QImage::Format_ARGB32_Premultiplied));
    EXPECT_FALSE(takesScaledPixels(QImage::Format_RGBX8888));  // the bytes in another order
    EXPECT_FALSE(takesScaledPixels(QImage::Format_RGB16));
}

}  // namespace
}  // namespace fb::board
