#pragma once
// Page 1: the ticket-number captions and the panel pictures of the backlight states.

#include "pages/OptionsPage.h"

#include <array>

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace fb::options {

class PanelPage : public OptionsPage {
public:
    PanelPage(QWidget* dialog, PageHost& host);

    // Combo2: the twelve numbering styles, the first chosen.
    void fillNumberingStyles();

private:
    // The picture frames show exactly while the pictures are not chosen automatically.
    void showPictureFrames();

    QGroupBox* Frame3_ = nullptr;
    QCheckBox* Check1_ = nullptr;
    QComboBox* Combo2_ = nullptr;
    std::array<QRadioButton*, 8> Option3_{};
    std::array<QGroupBox*, 3> Frame6_{};
};

}  // namespace fb::options
