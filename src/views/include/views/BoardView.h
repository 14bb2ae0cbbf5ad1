#pragma once
// The board window as every part that drives it sees it: route operation writes the cells and the
// stop name, the options set its look and its panel picture, the settings file keeps its cell
// formats and its position. The board window implements it; tests put their own in its place.

#include "settings/Records.h"

#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>

namespace fb::views {

class BoardView {
public:
    virtual ~BoardView() = default;

    // Fare cells Degit(1..50); any other number is ignored.
    // Value: a number, or a text (the route number as entered).
    virtual void writeCell(int cell, const QVariant& value) = 0;
    // ResetDegit: every segment of the cell lit (the lamp test), or the cell blank.
    virtual void lampTestCell(int cell, bool lit) = 0;

    // The stop-name display: SetChimei. The empty name blanks it. Whether 「次は」 stands in front
    // is the prefix mode at this moment.
    virtual void showStopName(const QString& name) = 0;
    virtual std::int16_t nextIsMode() const = 0;  // TsugiwaMode
    virtual void setNextIsMode(std::int16_t mode) = 0;

    // The clock cells: Timer1 stopped and both cells blank; started again only where the hours
    // cell is shown.
    virtual void stopClock() = 0;
    virtual void restartClockIfShown() = 0;

    // The ticket-number captions lblSeiriNum(1..50): shown or hidden, numbered in a style (0..11;
    // a leading zero for one-digit numbers when padZero is not 0), their text colour.
    virtual void setCaptionsVisible(bool visible) = 0;
    virtual void SeirikenNumSet(std::int16_t style, std::int16_t padZero) = 0;
    virtual void setCaptionColour(base::Colour colour) = 0;

    // BackColor, BaseForeColor and DegitForeColor of every fare cell, then of both clock cells.
    virtual void setDigitColours(base::Colour back, base::Colour unlit, base::Colour lit) = 0;

    // The look of the stop-name display and of its 「次は」. Modes of -1 pass through unchanged.
    virtual void setStopNameBackColor(base::Colour colour) = 0;
    virtual void setStopNameForeColor(base::Colour colour) = 0;
    virtual void setStopNameFontMode(std::int16_t mode) = 0;
    virtual void setStopNameBold(bool bold) = 0;
    virtual void setNextIsColor(base::Colour colour) = 0;
    virtual void setNextIsFontMode(std::int16_t mode) = 0;
    virtual void setNextIsBold(bool bold) = 0;

    // The panel picture behind everything: the model's own picture of backlight state 0..2
    // (imgRes), or a picture file of the user's. For a file: 0 once it shows, else the error code
    // of the failure (53, 75, 76 not found or refused, 57 device, 481 not a picture, 7 memory),
    // and the board keeps the picture it had.
    virtual void showBuiltInPanel(int state) = 0;
    virtual int showPanelPicture(const QString& path) = 0;

    // What the settings file keeps of the board: its position in twips, and Shift, ZeroMode and
    // FillZero of Degit(1..50) (set in the order ZeroMode, Shift, FillZero).
    virtual settings::FormInfoRecord GetFormInfo() const = 0;
    virtual void SetFormInfo(const settings::FormInfoRecord& info) = 0;
    virtual settings::DigitFormat digitFormat(int cell) const = 0;
    virtual void setDigitFormat(int cell, const settings::DigitFormat& format) = 0;
};

// What the board shows, as a person reads it: for a timetable run, a remote mirror or a test.
struct BoardReading {
    QString stopName;          // the name last set on the display; empty while it is blank
    bool nextIsShown = false;  // 「次は」 stands in front of it
    // The language the display shows the name in now (ja, en, ko, zh-Hans, zh-Hant; empty while
    // blank) and the text it shows, prefix included (「次は柏町」, "Next Kashiwa-machi").
    QString language;
    QString shown;
    // Each fare cell's places, left to right, as lit (a place that shows nothing is a blank).
    std::array<QString, settings::kFareCells> cells;
    bool operator==(const BoardReading&) const = default;
};

}  // namespace fb::views
