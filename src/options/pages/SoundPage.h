#pragma once
// Page 4: the sounds, with the sub-pages of the stepping sounds and of the sounds before an
// announcement.

#include "pages/OptionsPage.h"

#include <array>

class QComboBox;
class QPushButton;

namespace fb::options {

class SoundPage : public OptionsPage {
public:
    SoundPage(QWidget* dialog, PageHost& host);

    // Combo1: the data columns 1 to 150, the first chosen.
    void fillColumnList();
    // Sub-page i (0 before an announcement, 1 stepping) in front, its button pressed.
    void showSubPage(int i);

private:
    std::array<QPushButton*, 2> Option5_{};
    std::array<QGroupBox*, 2> Frame2_{};
    QComboBox* Combo1_ = nullptr;
};

}  // namespace fb::options
