#pragma once
// One page of the options dialog: a frame at the pages' common place, its controls named as the
// catalog names them. The dialog binds those controls to the catalog's rows; a page keeps only
// its own rules (what a box enables, which sub-page shows) and asks the dialog for the pickers.

#include <QGroupBox>

namespace fb::options {

class ColourButton;

// What a page asks of the dialog.
class PageHost {
public:
    // A folder or a file the operator picked; empty when cancelled or when the settings file could
    // not hold its name (the operator has been told).
    virtual QString pickFolder() = 0;
    virtual QString pickFile(const QString& filter, const QString& title) = 0;
    // The colour dialog for a colour button: its background changes when a colour is chosen.
    virtual void pickColour(ColourButton* button) = 0;
    virtual void openFolder(const QString& folder) = 0;
    virtual bool pickDate(int& year, int& month, int& day) = 0;
    virtual void pickPlugin() = 0;

protected:
    ~PageHost() = default;
};

class OptionsPage : public QGroupBox {
public:
    // Page index (0..5) of the dialog, "Frame1_<index>", with its caption.
    OptionsPage(int index, const QString& caption, QWidget* dialog, PageHost& host);

protected:
    PageHost& host_;
};

}  // namespace fb::options
