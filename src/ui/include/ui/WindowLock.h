#pragma once
// Locking a window while a modal dialog of the program is open over it.

class QWidget;

namespace fb::ui {

// Locks a window as the platform locks one: its own controls, not the windows it owns, so that a
// dialog opened over it stays usable.
void lockWindow(QWidget* w, bool locked);

}  // namespace fb::ui
