#pragma once
// Where a top-level window stands, as the settings file keeps it: the top-left corner of its client
// area, inside whatever frame a window manager puts around it. Without a window manager that is the
// window's corner; with one, the frame is not known until the manager has framed the window, so a
// place given as the frame's corner right after show() lands one title bar lower than it was read,
// and a window restored that way creeps at every start. The client's corner means the same before
// and after framing.

#include <QPoint>

class QWidget;

namespace fb::ui {

QPoint windowPlace(const QWidget& w);
// Moves w so that its client area's top-left corner is at place, with or without a frame.
void placeWindow(QWidget& w, QPoint place);

}  // namespace fb::ui
