/*
 * Places the board's parts at the board's own unscaled size: BoardWindow lays out its child
 * widgets by the rectangles, written in twips, and masks its window with the regions, written in
 * pixels.
 */
#include "board/BoardLayout.h"

#include <array>

namespace fb::board {

namespace {

constexpr std::array<int, kCellColumns> kCellLeft = {555, 1365, 2190, 3015, 3840, 4680, 5490, 6330, 7155, 7980};
constexpr std::array<int, kCellRows> kCellTop = {2190, 2790, 3375, 3960, 4545};
// With its height of 240, each caption ends at its cell's top or 15 twips above: 1950 + 240 =
// 2190, 2535 + 240 = 2775 against 2790.
constexpr std::array<int, kCellRows> kCaptionTop = {1950, 2535, 3120, 3705, 4305};
constexpr int kCellWidth = 780;
constexpr int kCellHeight = 300;
constexpr int kCaptionHeight = 240;

}  // namespace

// Cells count from 1, row by row: with ten columns, t = 12 gives row 1, column 1.
int cellRow(int t) { return (t - 1) / kCellColumns; }
int cellColumn(int t) { return (t - 1) % kCellColumns; }

QRect degitRect(int t) {
    // Cell 0 must be caught before the tables are read, as its column would be -1.
    if (t < 1 || t > kCellCount) return twipsRect(2100, 30, kCellWidth, kCellHeight);
    return twipsRect(kCellLeft[cellColumn(t)], kCellTop[cellRow(t)], kCellWidth, kCellHeight);
}

QRect captionRect(int t) {
    if (t < 1 || t > kCellCount) return twipsRect(1185, 45, kCellWidth, kCaptionHeight);
    return twipsRect(kCellLeft[cellColumn(t)], kCaptionTop[cellRow(t)], kCellWidth, kCaptionHeight);
}

QRect chimeiRect() { return twipsRect(1215, 322, 6480, 840); }

QRect timeDegitRect(int i) { return twipsRect(i == 0 ? 5445 : 5850, 30, 390, 300); }

QRect imgResRect(int i) {
    switch (i) {
    case 1: return twipsRect(1830, 6375, 9315, 4950);
    case 2: return twipsRect(6675, 6270, 2760, 1485);
    // Index 0 lands here; its left edge lies outside the board.
    default: return twipsRect(-1230, 6240, 9180, 5205);
    }
}

QRegion headerRgn() { return ui::roundRectRegion(48, 0, 546, 105, 5, 5); }
QRegion bodyRgn() { return ui::roundRectRegion(0, 106, 611, 346, 3, 3); }
QRegion boardShape() { return headerRgn().united(bodyRgn()); }

}  // namespace fb::board
