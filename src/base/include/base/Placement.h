#pragma once
// Where a window restored from the settings file may stand. A file written on a larger screen, or
// with a second monitor since unplugged, can place a window where nobody can reach it; the panel is
// the only way to end the program, so such a window is brought back onto a screen.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace fb::base {

// What of a window must stay on a screen for a person to reach it.
enum class Reach {
    Grip,     // any grip-sized part: a window dragged by its body (the board)
    TopEdge,  // that, and its top edge too: a window whose title bar and top buttons are its handles
};

// The top-left for frame: unchanged while at least grip of it lies on one of the screens (a window
// left half off the edge on purpose stays where it is); otherwise the nearest position wholly inside
// the screen closest to it (its top-left corner on a screen too small for it). With Reach::TopEdge a
// window whose top is above the screen it lies on comes down to that screen's top.
QPoint reachablePosition(const QRect& frame, const QList<QRect>& screens, QSize grip = QSize(48, 24),
                         Reach reach = Reach::Grip);

}  // namespace fb::base
