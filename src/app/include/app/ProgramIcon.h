#pragma once
// The program's icon, built into the program: the windows take it from the application and the tray
// shows it, so that a desktop without the installed icon theme (a copy in the build folder, a USB
// stick) still shows fareboard's face rather than a blank slot.

#include <QIcon>

namespace fb::app {

// Every size drawn for it, 16 to 256 pixels; null only if the resource were missing from the build.
QIcon programIcon();

}  // namespace fb::app
