#pragma once
// A push button that shows its colour as its background and holds the option in it.

#include "base/Colour.h"

#include <QPushButton>

namespace fb::options {

class ColourButton : public QPushButton {
    Q_OBJECT
public:
    explicit ColourButton(QWidget* parent = nullptr);
    base::Colour colour() const { return colour_; }
    void setColour(base::Colour c);

signals:
    void colourChanged(fb::base::Colour c);

private:
    base::Colour colour_ = 0;
};

}  // namespace fb::options
