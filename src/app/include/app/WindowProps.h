/*
 * Two thin adapters let code that knows only the BoardProps and PanelProps interfaces read and
 * change the real windows. Each holds a reference to its window and no other state, so separate
 * adapters over one window see the same values.
 */
#pragma once
// The board window and the control panel as the options and the settings file reach them.

#include "settings/BoardProps.h"

namespace fb {

namespace board {
class BoardWindow;
}
namespace panel {
class ControlPanel;
}

// Does not own the board window, which must outlive this object.
class Form1Props final : public BoardProps {
public:
    explicit Form1Props(board::BoardWindow& board) : b_(board) {}

    void setSeiriNumVisible(int t, bool visible) override;
    void setSeiriNumForeColor(int t, Colour colour) override;
    void SeirikenNumSet(std::int16_t style, std::int16_t padZero) override;
    // Does nothing when cell names neither a valid fare cell nor time digit 0 or 1.
    void setDigitColours(DigitId cell, Colour back, Colour baseFore, Colour degitFore) override;
    void setChimeiBackColor(Colour colour) override;
    void setChimeiForeColor(Colour colour) override;
    void setChimeiFontMode(std::int16_t mode) override;
    void setChimeiFontBold(bool bold) override;
    void setTsugiwaMode(std::int16_t mode) override;
    void setTsugiwaColor(Colour colour) override;
    void setTsugiwaFontMode(std::int16_t mode) override;
    void setTsugiwaBold(bool bold) override;
    FormInfoRecord GetFormInfo() const override;
    void SetFormInfo(const FormInfoRecord& info) override;
    // Gives a default DigitFormat for a cell out of range, so a caller cannot tell that case from
    // a cell holding those values.
    DigitFormat digitFormat(int t) const override;
    void setDigitFormat(int t, const DigitFormat& format) override;
    void setDigitBlank(int t) override;

private:
    board::BoardWindow& b_;
};

class FrmCtlProps final : public PanelProps {
public:
    explicit FrmCtlProps(panel::ControlPanel& panel) : p_(panel) {}

    // False for an index outside 0 to 2, as for a button that is not checked.
    bool backlightPressed(int index) const override;
    void Option4_Click(int index) override;
    void asOneOperation(const std::function<void()>& steps) override;
    CtrlDataRecord GetCtrlDataInfo() const override;
    void SetCtrlDataInfo(const CtrlDataRecord& data) override;
    QComboBox* companyList() override;
    void setPreviewSize(int width, int height) override;

private:
    panel::ControlPanel& p_;
};

}  // namespace fb
