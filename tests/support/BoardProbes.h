#pragma once
// What a test can see of the board's parts.

#include "board/BoardWindow.h"
#include "controls/stopname/StopNameDisplay.h"
#include "ui/QtColour.h"

#include <QImage>

namespace fbtest {

// Whether the stop-name display shows any dot.
inline bool showsDots(const fb::controls::StopNameDisplay* c) {
    const QImage& img = c->canvas();
    const QRgb back = fb::ui::toQRgb(c->BackColor());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != (back & 0xFFFFFF)) return true;
    return false;
}

}  // namespace fbtest
