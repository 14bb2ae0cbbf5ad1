#pragma once
// The display controls the board places, under the names the board's code uses for them.

#include "controls/chimei/ChimeiCtl.h"
#include "controls/degit/M_Degit.h"

#include <QColor>

#include <cstdint>

namespace fb::board {

inline QColor fromBgr(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

using DegitCell = fb::M_Degit;
using ChimeiDisplay = fb::ChimeiCtl_DX;

}  // namespace fb::board
