#pragma once
// Page 3: the stop-name display and its 「次は」 prefix.

#include "pages/OptionsPage.h"

namespace fb::options {

class StopNamePage : public OptionsPage {
public:
    StopNamePage(QWidget* dialog, PageHost& host);
};

}  // namespace fb::options
