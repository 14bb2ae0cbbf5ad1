#pragma once
// The options dialog. Its controls edit the live settings record in place: a change is in the
// record at once, and OK applies everything to the board. There is no cancel.
//
// Each page is a class of its own (pages/); the catalog's table says which control of which page
// holds each row, and a RowBinding per row keeps the two in step.

#include "controls/segment/SegmentDisplay.h"
#include "options/ColourButton.h"
#include "options/OptionPickers.h"
#include "options/RowBinding.h"
#include "views/SettingsStore.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QPushButton;

namespace fb::options {

class FoldersPage;
class PanelPage;
class DigitsPage;
class StopNamePage;
class SoundPage;
class TicketPreviewPage;
class OptionsPage;

class OptionsDialog : public QDialog, public views::OptionsPort {
    Q_OBJECT
public:
    OptionsDialog(settings::SettingsRecord& live, views::BoardView& board, views::PanelView& panel,
                  views::Backlight& backlight, QWidget* parent = nullptr,
                  OptionPickers pickers = OptionPickers::standard());
    ~OptionsDialog() override;

    // OptionsPort
    settings::SettingsRecord GetOptionInfo() override;
    void SetOptionInfo(const settings::SettingsRecord& s) override;
    void SetProp() override;
    base::CustomColorTable& CustomColors() override { return customColors_; }

    void AddComboItem();
    QString GetPathString();
    void GetBtnColor(ColourButton* button);

    // The ticket plug-in at path onto page 5 and the control panel: capability lines, notes,
    // preview size, company names (appended). 2 when the path names a usable plug-in, else 0 and
    // nothing changes. Replaceable, so that tests of the other pages need no plug-in files.
    std::function<int(const QString& path)> SetPlgin = [this](const QString& path) { return loadPlugin(path); };
    // Command1: choose a plug-in file; a file that is no plug-in gets a message and changes nothing.
    void choosePlugin();

    controls::SegmentDisplay* previewDigit() const;

public slots:
    void reject() override;  // no cancel: Esc and the window's close do nothing

protected:
    void showEvent(QShowEvent* e) override;

private:
    class Host;

    void bindRows();
    // Rows first..last of from into the live record and their controls.
    void loadRows(const settings::SettingsRecord& from, int first, int last);
    void loadPages(const settings::SettingsRecord& from, int firstPage, int lastPage);
    void showPage(int i);
    QString pickFile(const QString& filter, const QString& title);
    // False, after telling the operator, when the settings file cannot hold path.
    bool fitsSettingsFile(const QString& path);
    int loadPlugin(const QString& path);

    settings::SettingsRecord& s_;
    views::BoardView& board_;
    views::PanelView& panel_;
    views::Backlight& backlight_;
    OptionPickers pickers_;
    base::CustomColorTable customColors_{};
    std::unique_ptr<Host> host_;
    std::array<std::unique_ptr<RowBinding>, settings::SettingsRecord::kRowCount> rows_;

    std::array<QPushButton*, settings::kOptionPages> Option1_{};
    std::array<OptionsPage*, settings::kOptionPages> Frame1_{};
    PanelPage* panelPage_ = nullptr;
    DigitsPage* digitsPage_ = nullptr;
    SoundPage* soundPage_ = nullptr;
    TicketPreviewPage* ticketPage_ = nullptr;
};

}  // namespace fb::options
