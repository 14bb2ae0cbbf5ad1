// Twips to pixels and back: the one rule every window and the settings file use.

#include "base/Twips.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace fb::base {
namespace {

TEST(Twips, RoundToTheNearestPixelOnBothSidesOfZero) {
    struct Case {
        std::int32_t twips;
        int pixels;
    };
    const Case cases[] = {
        {0, 0},
        {7, 0},
        {8, 1},
        {15, 1},
        {22, 1},
        {23, 2},
        {9180, 612},
        // A window stored left of or above the screen.
        {-7, 0},
        {-8, -1},
        {-15, -1},
        {-22, -1},
        {-23, -2},
        {-60, -4},
        {-1000, -67},
        {-1230, -82},
        // Any stored value, without overflow.
        {std::numeric_limits<std::int32_t>::max(), 143165576},
        {std::numeric_limits<std::int32_t>::min(), -143165577},
    };
    for (const Case& c : cases) EXPECT_EQ(base::pixelsFromTwips(c.twips), c.pixels) << c.twips;
}

TEST(Twips, NoTwipLiesMoreThanHalfAPixelFromWhereItGoes) {
    for (std::int32_t t = -3000; t <= 3000; ++t) {
        const std::int32_t off = t - base::twipsFromPixels(base::pixelsFromTwips(t));
        ASSERT_LE(off, 7) << t;
        ASSERT_GE(off, -7) << t;
    }
    for (int p = -500; p <= 500; ++p) ASSERT_EQ(base::pixelsFromTwips(base::twipsFromPixels(p)), p) << p;
}

TEST(Twips, RectanglesConvertEachSide) {
    EXPECT_EQ(base::pixelRectFromTwips(-1230, 6240, 9180, 5205), QRect(-82, 416, 612, 347));
}

}  // namespace
}  // namespace fb::base
