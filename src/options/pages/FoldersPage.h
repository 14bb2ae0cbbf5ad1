#pragma once
// Page 0: the folders of the fare data and of the announcement data.

#include "pages/OptionsPage.h"

namespace fb::options {

class FoldersPage : public OptionsPage {
public:
    FoldersPage(QWidget* dialog, PageHost& host);
};

}  // namespace fb::options
