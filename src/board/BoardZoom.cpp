/*
 * Works out how the board is shown enlarged by a whole factor: which factor fits, which keys ask
 * for a change, where the enlarged board lies, and how its pixels become squares. A placement
 * holds an origin and a factor, and its conversions between board and window pixels use those same
 * two values, so both directions agree. scaleNearest follows the same rule when it copies pixels,
 * with its at argument as the origin.
 */
#include "board/BoardZoom.h"

#include "board/BoardLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fb::board {

int clampZoom(int factor) { return std::clamp(factor, kMinZoom, kMaxZoom); }

int fullScreenFactor(QSize area) {
    if (area.width() <= 0 || area.height() <= 0) return 1;
    // The tighter side decides: 1920 x 1080 gives 1920/612 = 3 and 1080/347 = 3, so 3 before the
    // cap. An area smaller than the board gives 0, which the clamp raises to 1.
    const int f = std::min(area.width() / kBoardWidth, area.height() / kBoardHeight);
    return std::clamp(f, 1, kMaxFullScreenFactor);
}

BoardKey boardKeyFor(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad's keys count as the main ones; Shift is what some layouts need to reach "+".
    const Qt::KeyboardModifiers m = modifiers & ~Qt::KeypadModifier;
    // Compared exactly, so Ctrl with Alt or Meta held as well is not a zoom key.
    const bool ctrl = m == Qt::ControlModifier || m == (Qt::ControlModifier | Qt::ShiftModifier);
    if (key == Qt::Key_F11 && m == Qt::NoModifier) return BoardKey::ToggleFullScreen;
    if (key == Qt::Key_Escape && m == Qt::NoModifier) return BoardKey::LeaveFullScreen;
    if (!ctrl) return BoardKey::None;
    const bool shift = m.testFlag(Qt::ShiftModifier);
    switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: return BoardKey::ZoomIn;
    case Qt::Key_Semicolon: return shift ? BoardKey::ZoomIn : BoardKey::None;  // "+" over ";" (JIS)
    case Qt::Key_Minus: return shift ? BoardKey::None : BoardKey::ZoomOut;
    case Qt::Key_0: return shift ? BoardKey::None : BoardKey::ZoomReset;
    default: return BoardKey::None;
    }
}

QRect BoardPlacement::boardArea() const { return toWindow(QRect(0, 0, kBoardWidth, kBoardHeight)); }

QRect BoardPlacement::toWindow(const QRect& board) const {
    return {origin + board.topLeft() * factor, board.size() * factor};
}

QRegion BoardPlacement::toWindow(const QRegion& board) const {
    QRegion out;
    for (const QRect& r : board) out += toWindow(r);
    return out;
}

QPointF BoardPlacement::toBoardF(QPointF window) const { return (window - QPointF(origin)) / factor; }

// Rounds down, not toward zero, so a point just left of the board stays outside it: with origin 10
// and factor 2, window x 9 gives -0.5 and so -1, where a bare cast would give column 0.
QPoint BoardPlacement::toBoard(QPointF window) const {
    const QPointF b = toBoardF(window);
    return {static_cast<int>(std::floor(b.x())), static_cast<int>(std::floor(b.y()))};
}

QRect BoardPlacement::boardPixelsUnder(const QRect& window) const {
    if (window.isEmpty()) return {};
    // Both corners of a QRect lie inside it, so board pixels that are partly covered count too: at
    // origin 0 and factor 2, window pixels 3 to 4 give board pixels 1 to 2.
    const QPoint a = toBoard(QPointF(window.topLeft()));
    const QPoint b = toBoard(QPointF(window.bottomRight()));
    return QRect(a, b);
}

BoardPlacement centredPlacement(QSize window, int factor) {
    const QSize board(kBoardWidth * factor, kBoardHeight * factor);
    return {QPoint((window.width() - board.width()) / 2, (window.height() - board.height()) / 2), factor};
}

bool takesScaledPixels(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

namespace {

// Rounds down where / rounds toward zero: -3 by 2 gives -2. b must be positive.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// One row of squares' first row: whole squares from first to last (source pixels), each F wide.
template <int F>
void widen(const quint32* s, int first, int last, quint32* out) {
    for (int sx = first; sx <= last; ++sx) {
        const quint32 v = s[sx];
        for (int k = 0; k < F; ++k) *out++ = v;
    }
}

void widenRow(const quint32* s, int first, int last, quint32* out, int factor) {
    switch (factor) {
    case 2: widen<2>(s, first, last, out); break;
    case 3: widen<3>(s, first, last, out); break;
    case 4: widen<4>(s, first, last, out); break;
    default:
        for (int sx = first; sx <= last; ++sx)
            for (int k = 0; k < factor; ++k) *out++ = s[sx];
    }
}

}  // namespace

// area is in source pixels and clip in destination pixels; at is where source pixel (0,0) would
// land, not the corner of area.
void scaleNearest(const QImage& src, const QRect& area, QImage& dst, QPoint at, int factor, const QRect& clip) {
    if (factor < 1 || src.format() != QImage::Format_RGB32 || !takesScaledPixels(dst.format())) return;
    const QRect a = area.intersected(src.rect());
    const QRect d = QRect(at + a.topLeft() * factor, a.size() * factor).intersected(clip).intersected(dst.rect());
    if (d.isEmpty()) return;
    uchar* bits = dst.bits();
    const qsizetype bpl = dst.bytesPerLine();
    const size_t rowBytes = static_cast<size_t>(d.width()) * 4;
    // The source pixels under the row, the first and last perhaps cut by the clip.
    const int sx0 = floorDiv(d.left() - at.x(), factor);
    const int sx1 = floorDiv(d.right() - at.x(), factor);
    // With factor 3, at.x() 0 and d from 4 to 10, sx0 is 1 and sx1 is 3: headCut 1 leaves two
    // pixels of the first square, the middle one gives three and tail is 2, seven in all.
    const int headCut = d.left() - (at.x() + sx0 * factor);    // pixels of the first square left out
    const int tail = d.right() - (at.x() + sx1 * factor) + 1;  // pixels of the last square kept
    for (int y = d.top(); y <= d.bottom(); ++y) {
        uchar* row = bits + qsizetype{y} * bpl + qsizetype{d.left()} * 4;
        const int sy = floorDiv(y - at.y(), factor);
        // The other rows of a square are copies of its first.
        if (y > d.top() && floorDiv(y - 1 - at.y(), factor) == sy) {
            // The row above was written in the previous pass, over the same columns.
            std::memcpy(row, row - bpl, rowBytes);
            continue;
        }
        const auto* s = reinterpret_cast<const quint32*>(src.constScanLine(sy));
        auto* out = reinterpret_cast<quint32*>(row);
        // One square holds both cuts here; the head loop below would run past the right edge.
        if (sx0 == sx1) {
            for (int x = 0; x < d.width(); ++x) out[x] = s[sx0];
            continue;
        }
        for (int k = headCut; k < factor; ++k) *out++ = s[sx0];
        widenRow(s, sx0 + 1, sx1 - 1, out, factor);
        // widenRow advanced its own copy of the pointer.
        out += qsizetype{sx1 - sx0 - 1} * factor;
        for (int k = 0; k < tail; ++k) *out++ = s[sx1];
    }
}

}  // namespace fb::board
