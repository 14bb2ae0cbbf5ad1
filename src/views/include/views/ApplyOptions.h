#pragma once
// Applying the options to the board (SetProp). Pure: the board is reached through its view and the
// backlight through the rule that switches it.

#include "settings/SettingsRecord.h"

namespace fb::views {

class Backlight;
class BoardView;

// Captions, their numbering and colour, digit colours, the stop-name display, then the backlight
// of the pressed button.
void SetProp(const settings::SettingsRecord& s, BoardView& board, Backlight& backlight);

}  // namespace fb::views
