#pragma once
// A push button that shows its colour as its background and holds the option in it.

#include "base/Colour.h"

#include <QPushButton>

namespace fb {

class ColourButton : public QPushButton {
    Q_OBJECT
public:
    explicit ColourButton(QWidget* parent = nullptr);
    Colour colour() const { return colour_; }
    void setColour(Colour c);

signals:
    void colourChanged(fb::Colour c);

private:
    Colour colour_ = 0;
};

}  // namespace fb
