/*
 * Finds a position for a window frame at which it can still be reached. A frame showing enough of
 * itself on one screen keeps its place; otherwise it moves onto the screen nearest its centre.
 */
#include "base/Placement.h"

#include <algorithm>
#include <limits>

namespace fb::platform {

namespace {

// Squared distance from a point to a rectangle (0 inside it).
qint64 distance2(const QPoint& p, const QRect& r) {
    // right() is the last column inside: for a screen from 0 to 1919, x = 2000 is 81 away.
    const qint64 dx = p.x() < r.left() ? r.left() - p.x() : (p.x() > r.right() ? p.x() - r.right() : 0);
    const qint64 dy = p.y() < r.top() ? r.top() - p.y() : (p.y() > r.bottom() ? p.y() - r.bottom() : 0);
    return dx * dx + dy * dy;
}

}  // namespace

QPoint reachablePosition(const QRect& frame, const QList<QRect>& screens, QSize grip) {
    if (screens.isEmpty() || frame.isEmpty()) return frame.topLeft();
    // A frame smaller than the grip could never show the full grip, so it need only show whole.
    const QSize need(std::min(grip.width(), frame.width()), std::min(grip.height(), frame.height()));
    for (const QRect& s : screens) {
        const QRect on = s.intersected(frame);
        if (on.width() >= need.width() && on.height() >= need.height()) return frame.topLeft();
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
    // On a screen from 0 to 1919, a frame 800 wide is moved no further right than 1120. The outer
    // max comes last, so a frame wider than the screen keeps its left edge visible.
    const int x = std::max(s.left(), std::min(frame.left(), s.right() + 1 - frame.width()));
    const int y = std::max(s.top(), std::min(frame.top(), s.bottom() + 1 - frame.height()));
    return {x, y};
}

}  // namespace fb::platform
