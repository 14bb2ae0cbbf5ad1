#include "board/BoardZoom.h"

#include "board/BoardLayout.h"

#include <algorithm>
#include <cmath>

namespace fb::board {

int clampZoom(int factor) { return std::clamp(factor, kMinZoom, kMaxZoom); }

int fullScreenFactor(QSize area) {
    if (area.width() <= 0 || area.height() <= 0) return 1;
    const int f = std::min(area.width() / kBoardWidth, area.height() / kBoardHeight);
    return std::clamp(f, 1, kMaxFullScreenFactor);
}

BoardKey boardKeyFor(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad's keys count as the main ones; Shift is what some layouts need to reach "+".
    const Qt::KeyboardModifiers m = modifiers & ~Qt::KeypadModifier;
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

QPoint BoardPlacement::toBoard(QPointF window) const {
    const QPointF b = toBoardF(window);
    return {static_cast<int>(std::floor(b.x())), static_cast<int>(std::floor(b.y()))};
}

QRect BoardPlacement::boardPixelsUnder(const QRect& window) const {
    if (window.isEmpty()) return {};
    const QPoint a = toBoard(QPointF(window.topLeft()));
    const QPoint b = toBoard(QPointF(window.bottomRight()));
    return QRect(a, b);
}

BoardPlacement centredPlacement(QSize window, int factor) {
    const QSize board(kBoardWidth * factor, kBoardHeight * factor);
    return {QPoint((window.width() - board.width()) / 2, (window.height() - board.height()) / 2), factor};
}

}  // namespace fb::board
