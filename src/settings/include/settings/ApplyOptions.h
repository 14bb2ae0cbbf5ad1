#pragma once
// Applying the options to the board. Pure: the board and the panel are reached through their props.

#include "settings/BoardProps.h"

namespace fb {

// The index of the pressed backlight button as the panel's Option4_Click takes it: 0 for OFF,
// else 1 for ON1, else 2.
int pressedBacklight(const PanelProps& panel);

// Captions, their numbering and colour, digit colours, the stop-name display, then the backlight.
void SetProp(const SettingsRecord& s, BoardProps& board, PanelProps& panel);

}  // namespace fb
