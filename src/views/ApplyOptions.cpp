/*
 * Pushes the display options of a settings record onto the board, then has the backlight apply its
 * pressed state last.
 */
#include "views/ApplyOptions.h"

#include "views/Backlight.h"
#include "views/BoardView.h"

namespace fb::views {

void SetProp(const settings::SettingsRecord& s, BoardView& board, Backlight& backlight) {
    board.setCaptionsVisible(s.AutoTicketNumbers != 0);
    board.SeirikenNumSet(s.TicketNumStyle, s.TicketNumPadZero);

    // Black unless a backlight button is pressed, tested OFF, ON1, ON2.
    base::Colour caption = 0;
    // This is the panel's own index: a value outside 0 to 2 leaves the caption black here, whereas
    // Backlight::pressedState() turns it into 2.
    switch (backlight.pressedButton()) {
    case 0: caption = s.TicketNumColorOff; break;
    case 1: caption = s.TicketNumColorOn1; break;
    case 2: caption = s.TicketNumColorOn2; break;
    default: break;
    }
    board.setCaptionColour(caption);

    board.setDigitColours(s.DigitBackColor, s.DigitUnlitColor, s.DigitLitColor);

    board.setStopNameBackColor(s.StopNameBackColor);
    board.setStopNameForeColor(s.StopNameForeColor);
    board.setStopNameFontMode(s.StopNameFontMode);
    // Bold needs exactly 1, unlike the caption switch above, which takes any non-zero value.
    board.setStopNameBold(s.StopNameBold == 1);
    board.setNextIsMode(s.NextIsMode);
    board.setNextIsColor(s.NextIsColor);
    board.setNextIsFontMode(s.NextIsFontMode);
    board.setNextIsBold(s.NextIsBold == 1);

    backlight.applyPressed();
}

}  // namespace fb::views
