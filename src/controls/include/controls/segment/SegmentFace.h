#pragma once
// The picture of a segment-digit cell: every place shows the unlit "8" of its face, the lit
// characters are painted exactly on it. Glyphs come from the DSEG faces, scaled so that one
// character fills one place, and are rasterised without smoothing so that every pixel is exactly
// the background, the unlit or the lit colour.

#include "base/Colour.h"

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace fb::controls::segment {

// One character of one face, as a place-sized on/off mask (row-major, 1 = ink).
struct GlyphMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> on;
    bool at(int x, int y) const { return on[static_cast<size_t>(y * width + x)] != 0; }
};

// Masks are made once per face, size class and character and kept for the run.
const GlyphMask& glyphMask(int degitStyle, int degitSize, bool bold, char32_t ch);

struct FaceColours {
    base::Colour back = 0x00808080;
    base::Colour unlit = 0x00969696;
    base::Colour lit = 0x0072D2F8;
};

// Draws the whole face into image (made the right size if it is not): places.size() places of the
// size class, each the unlit "8" with places[i] lit over it; a space lights nothing.
void drawFace(QImage& image, const std::u32string& places, int degitStyle, int degitSize, bool bold, int charExtra,
              const FaceColours& colours);

}  // namespace fb::controls::segment
