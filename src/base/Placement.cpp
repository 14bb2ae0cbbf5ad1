/*
 * Decides where a restored window's top-left corner goes, given the screens' rectangles. A first
 * pass looks for the screen that shows the largest part of the window, at least a grip of it; if
 * there is one, the position stays, apart from the top edge rule. Otherwise a second pass picks
 * the screen nearest to the window's centre and clamps the window into it.
 */
#include "base/Placement.h"

#include <algorithm>
#include <limits>

namespace fb::base {

namespace {

// Squared distance from a point to a rectangle (0 inside it).
qint64 distance2(const QPoint& p, const QRect& r) {
    const qint64 dx = p.x() < r.left() ? r.left() - p.x() : (p.x() > r.right() ? p.x() - r.right() : 0);
    const qint64 dy = p.y() < r.top() ? r.top() - p.y() : (p.y() > r.bottom() ? p.y() - r.bottom() : 0);
    return dx * dx + dy * dy;
}

// Whether width pixels of the window's top row lie on one screen.
bool topEdgeOnAScreen(const QRect& frame, const QList<QRect>& screens, int width) {
    const QRect top(frame.left(), frame.top(), frame.width(), 1);
    for (const QRect& s : screens)
        if (s.intersected(top).width() >= width) return true;
    return false;
}

}  // namespace

QPoint reachablePosition(const QRect& frame, const QList<QRect>& screens, QSize grip, Reach reach) {
    if (screens.isEmpty() || frame.isEmpty()) return frame.topLeft();
    // A 30x20 window can never show a 48x24 grip, so the demand shrinks to the window's own size.
    const QSize need(std::min(grip.width(), frame.width()), std::min(grip.height(), frame.height()));
    // The screen holding the most of the window, among those holding a grip of it.
    const QRect* holding = nullptr;
    qint64 held = 0;
    for (const QRect& s : screens) {
        const QRect on = s.intersected(frame);
        if (on.width() < need.width() || on.height() < need.height()) continue;
        const qint64 area = qint64(on.width()) * on.height();
        if (!holding || area > held) {
            holding = &s;
            held = area;
        }
    }
    if (holding) {
        // With screens stacked vertically, the top row may lie on the upper screen while most of
        // the window is on the lower one; it is reachable there, so nothing moves.
        if (reach == Reach::TopEdge && !topEdgeOnAScreen(frame, screens, need.width()) && frame.top() < holding->top())
            return {frame.left(), holding->top()};
        return frame.topLeft();
    }
    const QRect* nearest = &screens.front();
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QRect& s : screens) {
        const qint64 d = distance2(frame.center(), s);
        if (d < best) {
            best = d;
            nearest = &s;
        }
    }
    const QRect& s = *nearest;
    // QRect::right() is the last pixel inside, hence the + 1: on a screen of 0 to 1919, a 400 wide
    // window at 2500 goes to 1520. The outer max wins for a window wider than the screen and keeps
    // its left edge visible.
    const int x = std::max(s.left(), std::min(frame.left(), s.right() + 1 - frame.width()));
    const int y = std::max(s.top(), std::min(frame.top(), s.bottom() + 1 - frame.height()));
    return {x, y};
}

}  // namespace fb::base
