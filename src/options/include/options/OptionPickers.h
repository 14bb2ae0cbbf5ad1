#pragma once
// The dialogs the options dialog opens, behind one seam: by default those of the resource
// library, replaceable in tests.

#include "settings/Records.h"
#include "settings/SettingsRecord.h"
#include "ui/QtColour.h"

#include <QString>

class QWidget;

#include <functional>

namespace fb::options {

struct OptionPickers {
    // File-open dialog. filter: descriptions and patterns, each closed by NUL, one more NUL at the
    // end. Empty when cancelled.
    std::function<QString(QWidget* owner, const QString& filter, const QString& title)> fileDlg;
    // Folder dialog; empty when cancelled.
    std::function<QString(QWidget* owner, const QString& title)> folderDlg;
    // Colour dialog: colour in and out; true when a colour was chosen. May update custom.
    std::function<bool(QWidget* owner, base::Colour& colour, base::CustomColorTable& custom)> chooseColor;
    // Date dialog: true when a date was chosen.
    std::function<bool(QWidget* owner, int& year, int& month, int& day)> chooseDate;
    // Opens a folder in the desktop's file manager; failures are ignored.
    std::function<void(const QString& folder)> openFolder;
    // A message the operator must see, in an OK-only box.
    std::function<void(QWidget* owner, const QString& text)> tell;

    static OptionPickers standard();
};

}  // namespace fb::options
