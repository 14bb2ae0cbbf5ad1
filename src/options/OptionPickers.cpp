/*
 * Fills the picker table with the real dialogs, wrapped in lambdas that turn their results into
 * the plain values and booleans the options dialog works with.
 */
#include "options/OptionPickers.h"

#include "ui/Dialogs.h"
#include "ui/MessageBox.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace fb::options {

OptionPickers OptionPickers::standard() {
    OptionPickers p;
    p.fileDlg = [](QWidget* owner, const QString& filter, const QString& title) {
        return ui::Qx3FileDlg(owner, 0, filter, QString(), title);
    };
    p.folderDlg = [](QWidget* owner, const QString& title) { return ui::Qx3FolderDlg(owner, title); };
    p.chooseColor = [](QWidget* owner, base::Colour& colour, base::CustomColorTable& custom) {
        return ui::Qx3ChooseColor(owner, colour, custom) != 0;
    };
    p.chooseDate = [](QWidget* owner, int& y, int& m, int& d) {
        // Starts from a zeroed record: the caller's date is not passed on, so y, m and d serve as
        // outputs only.
        ui::DateRecord date{};
        // Returns before the copies, so that without a chosen date the caller's values stay as
        // they were.
        if (ui::Call_dlg111(owner, date) == 0) return false;
        y = date.Year;
        m = date.Month;
        d = date.Day;
        return true;
    };
    p.openFolder = [](const QString& folder) {
        // A relative folder means one below the working directory, as the other readers take it.
        if (!folder.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath()));
    };
    p.tell = [](QWidget* owner, const QString& text) { ui::MessageBoxSink(owner).showMessage(text); };
    return p;
}

}  // namespace fb::options
