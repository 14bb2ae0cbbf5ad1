#pragma once
// Window places and sizes as the windows were designed and as the settings file keeps them: twips,
// 1/1440 inch, 15 to a pixel at 96 dots per inch.

#include <QRect>

#include <cstdint>

namespace fb::base {

inline constexpr int kTwipsPerPixel = 15;

// Twips to the nearest pixel, on both sides of 0: a window stored left of or above the screen comes
// back exactly where it stood. A whole number of twips never lies half-way, as 15 is odd.
constexpr int pixelsFromTwips(std::int32_t twips) {
    // floor(twips / 15 + 1/2) = floor((2 twips + 15) / 30), kept in 64 bits for any stored value.
    const std::int64_t n = 2 * std::int64_t{twips} + kTwipsPerPixel;
    const std::int64_t d = 2 * kTwipsPerPixel;
    return static_cast<int>(n >= 0 ? n / d : -((-n + d - 1) / d));
}

constexpr std::int32_t twipsFromPixels(int pixels) { return std::int32_t{pixels} * kTwipsPerPixel; }

inline QRect pixelRectFromTwips(int left, int top, int width, int height) {
    return QRect(pixelsFromTwips(left), pixelsFromTwips(top), pixelsFromTwips(width), pixelsFromTwips(height));
}

}  // namespace fb::base
