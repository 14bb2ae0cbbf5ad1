#pragma once
// Window shapes as the window system builds them.

#include <QRegion>

namespace fb::ui {

// A rounded rectangle: x1,y1 inclusive, x2,y2 exclusive, corner ellipse ew x eh.
QRegion roundRectRegion(int x1, int y1, int x2, int y2, int ew, int eh);

}  // namespace fb::ui
