/*
 * Gives every page the same place and size, so pages overlay one another, and names it by index.
 */
#include "pages/OptionsPage.h"

#include "pages/PageLayout.h"

namespace fb::options {

OptionsPage::OptionsPage(int index, const QString& caption, QWidget* dialog, PageHost& host)
    : QGroupBox(caption, dialog), host_(host) {
    setObjectName(layout::idx("Frame1", index));
    layout::place(this, 1455, 75, 8000, 5000);
}

}  // namespace fb::options
