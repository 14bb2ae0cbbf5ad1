#pragma once
// Page 2: the colours of the digit cells, with a preview cell, and the information digits.

#include "pages/OptionsPage.h"

#include <array>

class QCheckBox;
class QComboBox;

namespace fb::controls {
class SegmentDisplay;
}  // namespace fb::controls

namespace fb::options {

class DigitsPage : public OptionsPage {
public:
    DigitsPage(QWidget* dialog, PageHost& host);

    // The preview cell's size and the cell and column lists' entries, as the dialog loads.
    void fillLists();
    // The preview cell takes the three digit colours of the page.
    void showDigitColours();
    controls::SegmentDisplay* previewDigit() const { return M_Degit1_; }

private:
    std::array<ColourButton*, 3> Command8_{};
    std::array<QCheckBox*, 5> Check3_{};
    std::array<QComboBox*, 5> Combo4_{};
    controls::SegmentDisplay* M_Degit1_ = nullptr;
};

}  // namespace fb::options
