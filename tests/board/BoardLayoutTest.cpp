// Where the cells and captions sit, and the window's shape.

#include "board/BoardLayout.h"

#include <gtest/gtest.h>

namespace fb::board {
namespace {

struct PlaceCase {
    int t;
    QRect cell;
    QRect caption;
};

TEST(BoardLayout, CellsAndCaptionsFollowTheGrid) {
    const PlaceCase cases[] = {
        {1, {37, 146, 52, 20}, {37, 130, 52, 16}},                                                   // top-left
        {2, {91, 146, 52, 20}, {91, 130, 52, 16}},    {10, {532, 146, 52, 20}, {532, 130, 52, 16}},  // top-right
        {11, {37, 186, 52, 20}, {37, 169, 52, 16}},  // first of the second row
        {26, {312, 225, 52, 20}, {312, 208, 52, 16}}, {37, {366, 264, 52, 20}, {366, 247, 52, 16}},
        {50, {532, 303, 52, 20}, {532, 287, 52, 16}},  // bottom-right
        {0, {140, 2, 52, 20}, {79, 3, 52, 16}},        // the hidden spares
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(degitRect(c.t), c.cell);
        EXPECT_EQ(captionRect(c.t), c.caption);
    }
}

TEST(BoardLayout, EveryCaptionSitsAboveItsCellWithoutOverlap) {
    for (int t = 1; t <= kCellCount; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(captionRect(t).left(), degitRect(t).left());
        EXPECT_LE(captionRect(t).bottom(), degitRect(t).top());
        if (t + 10 <= kCellCount) {
            EXPECT_LT(degitRect(t).bottom(), captionRect(t + 10).top());
        }
    }
    EXPECT_EQ(chimeiRect(), QRect(81, 21, 432, 56));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(imgResRect(i).intersects(QRect(0, 0, kBoardWidth, kBoardHeight))) << i;
}

TEST(BoardLayout, ShapeIsTheUnionOfHeaderAndBody) {
    const QRegion shape = boardShape();
    struct {
        QPoint p;
        bool inside;
    } const cases[] = {
        {{300, 90}, true},                        // background below the stop-name display
        {{20, 50}, false},                        // left of the upper part
        {{580, 50}, false},                       // right of the upper part
        {{300, 104}, true},                       // last line of the upper part
        {{300, 105}, false},                      // the line between the parts
        {{10, 105}, false},  {{300, 106}, true},  // first line of the body
        {{48, 50}, true},    {{47, 50}, false},  {{545, 50}, true},
        {{546, 50}, false},  {{48, 0}, false},  // rounded corners
        {{0, 106}, false},   {{0, 200}, true},   {{610, 200}, true},
        {{611, 200}, false}, {{300, 345}, true}, {{300, 346}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(shape.contains(c.p), c.inside) << c.p.x() << "," << c.p.y();
    EXPECT_EQ(shape, headerRgn().united(bodyRgn()));
}

}  // namespace
}  // namespace fb::board
