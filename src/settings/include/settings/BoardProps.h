#pragma once
// What the options and the settings file set on the board window and read from the control panel.
// The windows implement these; the options dialog and the settings file know them only so.

#include "settings/Records.h"
#include "settings/SettingsRecord.h"

#include <cstdint>
#include <functional>

class QComboBox;

namespace fb {

// A digit cell of the board: the fare cells Degit(1..50) or the clock cells TimeDegit(0..1).
struct DigitId {
    enum Kind : std::uint8_t { Fare, Time };
    Kind kind = Fare;
    int index = 1;  // 1..50 for Fare, 0..1 for Time
    static DigitId fare(int t) { return {Fare, t}; }
    static DigitId time(int i) { return {Time, i}; }
    bool operator==(const DigitId&) const = default;
};

class BoardProps {
public:
    virtual ~BoardProps() = default;

    // lblSeiriNum(t), t = 1..50.
    virtual void setSeiriNumVisible(int t, bool visible) = 0;
    virtual void setSeiriNumForeColor(int t, Colour colour) = 0;
    // Numbers the captions in the given style (0..11), with a leading zero for one-digit numbers
    // when padZero is not 0.
    virtual void SeirikenNumSet(std::int16_t style, std::int16_t padZero) = 0;

    // BackColor, BaseForeColor and DegitForeColor of one digit cell, set in this order.
    virtual void setDigitColours(DigitId cell, Colour back, Colour baseFore, Colour degitFore) = 0;

    // ChimeiCtl.
    virtual void setChimeiBackColor(Colour colour) = 0;
    virtual void setChimeiForeColor(Colour colour) = 0;
    virtual void setChimeiFontMode(std::int16_t mode) = 0;  // -1 passes through unchanged
    virtual void setChimeiFontBold(bool bold) = 0;
    virtual void setTsugiwaMode(std::int16_t mode) = 0;
    virtual void setTsugiwaColor(Colour colour) = 0;
    virtual void setTsugiwaFontMode(std::int16_t mode) = 0;
    virtual void setTsugiwaBold(bool bold) = 0;

    // What the settings file keeps of the board.
    virtual FormInfoRecord GetFormInfo() const = 0;
    virtual void SetFormInfo(const FormInfoRecord& info) = 0;
    // Shift, ZeroMode and FillZero of Degit(t), t = 1..50.
    virtual DigitFormat digitFormat(int t) const = 0;
    // Sets ZeroMode, Shift and FillZero of Degit(t), in this order.
    virtual void setDigitFormat(int t, const DigitFormat& format) = 0;
    // Value of Degit(t) = " ": the cell shows nothing until a route is set.
    virtual void setDigitBlank(int t) = 0;
};

class PanelProps {
public:
    virtual ~PanelProps() = default;

    // The backlight buttons Option4(0..2) of the control panel: OFF, ON1, ON2.
    virtual bool backlightPressed(int index) const = 0;
    // Applies backlight state index: the panel picture and the caption colour.
    virtual void Option4_Click(int index) = 0;
    // Runs steps as one operation: a panel picture that fails again inside it is reported once.
    virtual void asOneOperation(const std::function<void()>& steps) { steps(); }

    virtual CtrlDataRecord GetCtrlDataInfo() const = 0;
    virtual void SetCtrlDataInfo(const CtrlDataRecord& data) = 0;

    // Combo1, the company-name list of the ticket preview. The options dialog empties it when a
    // new plug-in is chosen and the plug-in library appends the plug-in's names to it; the panel
    // passes its index (-1 while nothing is picked) to the drawing. Null when the panel has
    // no such list; then no names are listed.
    virtual QComboBox* companyList() = 0;
    // Sizes the preview box picSeirikenPrev to the plug-in's ticket, in pixels.
    virtual void setPreviewSize(int width, int height) = 0;
};

}  // namespace fb
