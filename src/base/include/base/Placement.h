#pragma once
// Where a window restored from the settings file may stand. A file written on a larger screen, or
// with a second monitor since unplugged, can place a window where nobody can reach it; the panel is
// the only way to end the program, so such a window is brought back onto a screen.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace fb::platform {

// The top-left for frame: unchanged while at least grip of it lies on one of the screens (a window
// left half off the edge on purpose stays where it is); otherwise the nearest position wholly inside
// the screen closest to it (its top-left corner on a screen too small for it).
QPoint reachablePosition(const QRect& frame, const QList<QRect>& screens, QSize grip = QSize(48, 24));

}  // namespace fb::platform
