#include "board/BoardLayout.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fb::board {

namespace {

constexpr std::array<int, kColumns> kCellLeft = {555, 1365, 2190, 3015, 3840, 4680, 5490, 6330, 7155, 7980};
constexpr std::array<int, kRows> kCellTop = {2190, 2790, 3375, 3960, 4545};
constexpr std::array<int, kRows> kCaptionTop = {1950, 2535, 3120, 3705, 4305};
constexpr int kCellWidth = 780;
constexpr int kCellHeight = 300;
constexpr int kCaptionHeight = 240;

}  // namespace

int cellRow(int t) { return (t - 1) / kColumns; }
int cellColumn(int t) { return (t - 1) % kColumns; }

QRect degitRect(int t) {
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
    default: return twipsRect(-1230, 6240, 9180, 5205);
    }
}

QRegion roundRectRegion(int x1, int y1, int x2, int y2, int ew, int eh) {
    QRegion r;
    const int h = y2 - y1;
    const int w = x2 - x1;
    if (w <= 0 || h <= 0) return r;
    const double rx = ew / 2.0;
    const double ry = eh / 2.0;
    for (int y = 0; y < h; ++y) {
        // Distance of the row's centre from the nearer horizontal edge, against the corner radius.
        const double d = std::min(y + 0.5, h - y - 0.5);
        int inset = 0;
        if (ry > 0 && d < ry) {
            const double dy = (ry - d) / ry;
            // Any corner pixel the ellipse leaves mostly uncovered is cut away.
            inset = static_cast<int>(std::ceil(rx - rx * std::sqrt(std::max(0.0, 1.0 - dy * dy)) - 0.1));
        }
        if (w - 2 * inset > 0) r += QRect(x1 + inset, y1 + y, w - 2 * inset, 1);
    }
    return r;
}

QRegion headerRgn() { return roundRectRegion(48, 0, 546, 105, 5, 5); }
QRegion bodyRgn() { return roundRectRegion(0, 106, 611, 346, 3, 3); }
QRegion boardShape() { return headerRgn().united(bodyRgn()); }

}  // namespace fb::board
