#pragma once
// Colours as the settings file and the board's properties hold them.

#include <array>
#include <cstdint>

namespace fb::base {

using Colour = std::uint32_t;  // 0x00BBGGRR

inline constexpr int kCustomColorCount = 17;  // 16 of the colour dialog and one kept as it is
using CustomColorTable = std::array<Colour, kCustomColorCount>;

}  // namespace fb::base
