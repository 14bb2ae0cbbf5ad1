#include "ui/WindowPlace.h"

#include <QWidget>

namespace fb::ui {

QPoint windowPlace(const QWidget& w) { return w.geometry().topLeft(); }

void placeWindow(QWidget& w, QPoint place) {
    // geometry() is the client area's on a window, and setting it never adds a frame guessed or
    // not yet known; move() would take place as the frame's corner.
    w.setGeometry(QRect(place, w.size()));
}

}  // namespace fb::ui
