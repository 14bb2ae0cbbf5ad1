/*
 * Keeps a button's stored colour, its background and its change signal in step through one setter.
 */
#include "options/ColourButton.h"

#include "ui/QtColour.h"

namespace fb::options {

ColourButton::ColourButton(QWidget* parent) : QPushButton(parent) { setColour(0); }

void ColourButton::setColour(base::Colour c) {
    // Setting the held colour again restyles the button without a signal.
    const bool changed = c != colour_;
    colour_ = c;
    setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; border: 1px solid #404040; }").arg(ui::toQColor(c).name()));
    if (changed) emit colourChanged(c);
}

}  // namespace fb::options
