#pragma once
// Page 5: the ticket preview, its plug-in and the date printed on the ticket.

#include "options/TicketPluginLoading.h"
#include "pages/OptionsPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace fb::options {

class TicketPreviewPage : public OptionsPage {
    Q_OBJECT
public:
    TicketPreviewPage(QWidget* dialog, PageHost& host);

    // The fixed date shows the day of the start until the settings file replaces it.
    void showToday();
    // A plug-in the operator chose and that loaded.
    void showChosenPlugin(const QString& path);
    PluginPlaces pluginPlaces() const { return {List1_, txtPlginComment_}; }

signals:
    // The date dialog put a new fixed date on the page.
    void fixedDateChosen();

private:
    // The plug-in and date frames show, and work, exactly while the preview is switched on.
    void showPreviewFrames();

    QCheckBox* chkUseSeiriPrev_ = nullptr;
    QGroupBox* Frame10_ = nullptr;
    QGroupBox* Frame7_ = nullptr;
    QLineEdit* txtSeiriPlgDir_ = nullptr;
    QListWidget* List1_ = nullptr;
    QPlainTextEdit* txtPlginComment_ = nullptr;
    QLabel* Label10_ = nullptr;
};

}  // namespace fb::options
