/*
 * Enables or disables a window while keeping the windows it owns usable.
 */
#include "ui/WindowLock.h"

#include <QWidget>

namespace fb::ui {

void lockWindow(QWidget* w, bool locked) {
    w->setEnabled(!locked);
    if (!locked) return;
    // Disabling a widget also disables its children, owned windows included, so those are enabled
    // again.
    for (QObject* o : w->children()) {
        auto* owned = qobject_cast<QWidget*>(o);
        if (owned && owned->isWindow()) owned->setEnabled(true);
    }
}

}  // namespace fb::ui
