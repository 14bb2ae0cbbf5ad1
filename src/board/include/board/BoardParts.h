#pragma once
// The display controls the board places, under the names the board's code uses for them.

#include "controls/segment/SegmentDisplay.h"
#include "controls/stopname/StopNameDisplay.h"

#include <QColor>

#include <cstdint>

namespace fb::board {

inline QColor fromBgr(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

using SegmentDisplay = fb::SegmentDisplay;
using StopNameDisplay = fb::StopNameDisplay;

}  // namespace fb::board
