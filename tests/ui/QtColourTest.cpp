// Stored colours (0x00BBGGRR) to Qt's and back.

#include "ui/QtColour.h"

#include <gtest/gtest.h>

namespace fb::ui {
namespace {

TEST(QtColour, StoredOrderIsBlueGreenRed) {
    struct Case {
        base::Colour stored;
        int r, g, b;
    };
    // Red is the low byte: 0x0072D2F8 splits into red 0xF8, green 0xD2 and blue 0x72.
    const Case cases[] = {
        {0x00000000, 0, 0, 0},          {0x00FFFFFF, 255, 255, 255}, {0x000000FF, 255, 0, 0},
        {0x0000FF00, 0, 255, 0},        {0x00FF0000, 0, 0, 255},     {0x0072D2F8, 0xF8, 0xD2, 0x72},
        {0xFF112233, 0x33, 0x22, 0x11},  // the top byte is no colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(ui::toQRgb(c.stored), qRgb(c.r, c.g, c.b));
        EXPECT_EQ(ui::toQColor(c.stored), QColor(c.r, c.g, c.b));
        // The way back leaves the top byte 0, so 0xFF112233 returns as 0x00112233.
        EXPECT_EQ(ui::fromQColor(QColor(c.r, c.g, c.b)), c.stored & 0x00FFFFFFu);
        // An alpha of 0x80 must not end up in the top byte either.
        EXPECT_EQ(ui::fromQRgb(qRgba(c.r, c.g, c.b, 0x80)), c.stored & 0x00FFFFFFu);
    }
}

}  // namespace
}  // namespace fb::ui
