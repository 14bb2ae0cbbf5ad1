/*
 * Stores a colour, repaints the button with it and signals only a real change.
 */
#include "options/ColourButton.h"

#include "ui/QtColour.h"

namespace fb {

// Colour 0 equals the initial value, so this paints without a signal.
ColourButton::ColourButton(QWidget* parent) : QPushButton(parent) { setColour(0); }

void ColourButton::setColour(Colour c) {
    const bool changed = c != colour_;
    colour_ = c;
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #404040; }")
                      .arg(toQColor(c).name()));
    if (changed) emit colourChanged(c);
}

}  // namespace fb
