#pragma once
// The display controls the board places, under the names the board's code uses for them.

#include "controls/segment/SegmentDisplay.h"
#include "controls/stopname/StopNameDisplay.h"

namespace fb::board {

using SegmentDisplay = fb::SegmentDisplay;
using StopNameDisplay = fb::StopNameDisplay;

}  // namespace fb::board
