/*
 * Carries a settings record over to the board, from ticket numbers and digit colours to the
 * stop-name text, and ends by handing the panel the index of its pressed backlight button.
 */
#include "settings/ApplyOptions.h"

namespace fb {

// Gives 2 both for the third button and for none pressed, while the caption colour in SetProp
// tells these two cases apart.
int pressedBacklight(const PanelProps& panel) {
    if (panel.backlightPressed(0)) return 0;
    if (panel.backlightPressed(1)) return 1;
    return 2;
}

void SetProp(const SettingsRecord& s, BoardProps& board, PanelProps& panel) {
    for (int t = 1; t <= kFareCells; ++t) board.setSeiriNumVisible(t, s.AutoTicketNumbers != 0);
    board.SeirikenNumSet(s.TicketNumStyle, s.TicketNumPadZero);

    // Black unless a backlight button is pressed, tested OFF, ON1, ON2.
    Colour caption = 0;
    if (panel.backlightPressed(0)) caption = s.TicketNumColorOff;
    else if (panel.backlightPressed(1)) caption = s.TicketNumColorOn1;
    else if (panel.backlightPressed(2)) caption = s.TicketNumColorOn2;
    for (int t = 1; t <= kFareCells; ++t) board.setSeiriNumForeColor(t, caption);

    for (int t = 1; t <= kFareCells; ++t)
        board.setDigitColours(DigitId::fare(t), s.DigitBackColor, s.DigitUnlitColor, s.DigitLitColor);
    for (int i = 0; i < 2; ++i)
        board.setDigitColours(DigitId::time(i), s.DigitBackColor, s.DigitUnlitColor, s.DigitLitColor);

    board.setChimeiBackColor(s.StopNameBackColor);
    board.setChimeiForeColor(s.StopNameForeColor);
    board.setChimeiFontMode(s.StopNameFontMode);
    // Bold needs exactly 1, whereas any nonzero AutoTicketNumbers shows the numbers.
    board.setChimeiFontBold(s.StopNameBold == 1);
    board.setTsugiwaMode(s.NextIsMode);
    board.setTsugiwaColor(s.NextIsColor);
    board.setTsugiwaFontMode(s.NextIsFontMode);
    board.setTsugiwaBold(s.NextIsBold == 1);

    panel.Option4_Click(pressedBacklight(panel));
}

}  // namespace fb
