#include "options/OptionsDialog.h"

#include "options/CodePageCheck.h"
#include "options/TicketPluginLoading.h"
#include "pages/DigitsPage.h"
#include "pages/FoldersPage.h"
#include "pages/PageLayout.h"
#include "pages/PanelPage.h"
#include "pages/SoundPage.h"
#include "pages/StopNamePage.h"
#include "pages/TicketPreviewPage.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "views/ApplyOptions.h"
#include "views/Backlight.h"
#include "views/BoardView.h"
#include "views/PanelView.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace fb::options {

using namespace layout;

// The pages' requests, answered by the dialog's pickers.
class OptionsDialog::Host final : public PageHost {
public:
    explicit Host(OptionsDialog& d) : d_(d) {}

    QString pickFolder() override {
        const QString path = d_.GetPathString();
        return !path.isEmpty() && d_.fitsSettingsFile(path) ? path : QString();
    }
    QString pickFile(const QString& filter, const QString& title) override { return d_.pickFile(filter, title); }
    void pickColour(ColourButton* button) override { d_.GetBtnColor(button); }
    void openFolder(const QString& folder) override {
        if (d_.pickers_.openFolder) d_.pickers_.openFolder(folder);
    }
    bool pickDate(int& year, int& month, int& day) override {
        return d_.pickers_.chooseDate && d_.pickers_.chooseDate(&d_, year, month, day);
    }
    void pickPlugin() override { d_.choosePlugin(); }

private:
    OptionsDialog& d_;
};

OptionsDialog::OptionsDialog(settings::SettingsRecord& live, views::BoardView& board, views::PanelView& panel,
                             views::Backlight& backlight, QWidget* parent, OptionPickers pickers)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), s_(live), board_(board),
      panel_(panel), backlight_(backlight), pickers_(std::move(pickers)), host_(std::make_unique<Host>(*this)) {
    // Filling the lists below moves their choices, and the bound record with them: keep what it held.
    const settings::SettingsRecord initial = s_;
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(QStringLiteral("オプション"));
    setFixedSize(px(9570), px(5610));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ui::toQColor(0x00C0C0C0));
    // Disabled captions must stay readable on the grey face.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(ui::fontFor(QString::fromUtf8(ui::kFacePGothic), 11));

    // The page selector first, then the pages: the tab order runs down the selector into page 0.
    const char* selectorCaptions[settings::kOptionPages] = {
        "運賃データと　放送用データ", "パネルと整理券番号表示", "デジタル部品と情報用数字", "停名の設定", "サウンド",
        "　　整理券　　　プレビュー"};
    const int selectorTops[settings::kOptionPages] = {45, 900, 1740, 2580, 3420, 4260};
    for (int i = 0; i < settings::kOptionPages; ++i) {
        auto* b = button(this, idx("Option1", i), QString(), 90, selectorTops[i], 1250, 833);
        // A caption that wraps inside the push button, as the page names are long.
        auto* text = new QLabel(QString::fromUtf8(selectorCaptions[i]), b);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        text->setGeometry(b->rect().adjusted(4, 2, -4, -2));
        b->setText(QString());
        b->setAccessibleName(QString::fromUtf8(selectorCaptions[i]));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        Option1_[static_cast<size_t>(i)] = b;
        connect(b, &QPushButton::clicked, this, [this, i] { showPage(i); });
    }
    exclusive(this, {Option1_[0], Option1_[1], Option1_[2], Option1_[3], Option1_[4], Option1_[5]});
    Frame1_[0] = new FoldersPage(this, *host_);
    Frame1_[1] = panelPage_ = new PanelPage(this, *host_);
    Frame1_[2] = digitsPage_ = new DigitsPage(this, *host_);
    Frame1_[3] = new StopNamePage(this, *host_);
    Frame1_[4] = soundPage_ = new SoundPage(this, *host_);
    Frame1_[5] = ticketPage_ = new TicketPreviewPage(this, *host_);
    connect(ticketPage_, &TicketPreviewPage::fixedDateChosen, this, [this] {
        for (const auto& row : rows_)
            if (row && row->row().kind == settings::SettingKind::Date) row->fromControl();
    });

    auto* ok = button(this, QStringLiteral("Command4"), QStringLiteral("OK"), 7995, 5145, 1380, 375);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        SetProp();
        accept();
    });

    bindRows();

    // Load.
    digitsPage_->fillLists();
    soundPage_->fillColumnList();
    ticketPage_->showToday();
    AddComboItem();

    // The controls start from the live record; the click rules follow from the values.
    loadRows(initial, 1, settings::SettingsRecord::kRowCount);
    digitsPage_->showDigitColours();
    Option1_[0]->setChecked(true);
    showPage(0);
    soundPage_->showSubPage(1);
}

OptionsDialog::~OptionsDialog() = default;

void OptionsDialog::reject() {}

void OptionsDialog::showEvent(QShowEvent* e) {
    // The control panel owns the dialog and is disabled while the dialog is shown; a disabled
    // parent would disable its child windows too, and then nothing could close the dialog.
    setEnabled(true);
    QDialog::showEvent(e);
}

void OptionsDialog::showPage(int i) {
    for (int k = 0; k < settings::kOptionPages; ++k) Frame1_[static_cast<size_t>(k)]->setVisible(k == i);
    Frame1_[static_cast<size_t>(i)]->raise();
}

controls::SegmentDisplay* OptionsDialog::previewDigit() const { return digitsPage_->previewDigit(); }

// --- the rows --------------------------------------------------------------------------------

void OptionsDialog::bindRows() {
    for (const settings::SettingRow& row : settings::kSettingsCatalog) {
        const QString name = QString::fromLatin1(row.control.data(), static_cast<qsizetype>(row.control.size()));
        auto& binding = rows_[static_cast<size_t>(row.row - 1)];
        binding = RowBinding::bind(row, Frame1_[static_cast<size_t>(row.page)]->findChild<QWidget*>(name), s_);
        if (!binding)
            qWarning("options dialog: row %d has no control %s on page %d", row.row, qPrintable(name), row.page);
    }
}

void OptionsDialog::loadRows(const settings::SettingsRecord& from, int first, int last) {
    // Copy the whole block first: the controls' own change handlers write back into the record.
    const settings::SettingsRecord source = from;
    auto each = [&](auto&& step) {
        for (int r = first; r <= last; ++r)
            if (const auto& b = rows_[static_cast<size_t>(r - 1)]) step(*b);
    };
    each([&](RowBinding& b) { b.copyIn(source); });
    each([](RowBinding& b) { b.toControl(); });
    // What the controls took is what the record holds (a group never ends with no selection).
    each([](RowBinding& b) { b.fromControl(); });
}

void OptionsDialog::loadPages(const settings::SettingsRecord& from, int firstPage, int lastPage) {
    loadRows(from, settings::firstRowOfPage(firstPage), settings::lastRowOfPage(lastPage));
}

settings::SettingsRecord OptionsDialog::GetOptionInfo() {
    for (const auto& b : rows_)
        if (b) b->fromControl();
    return s_;
}

void OptionsDialog::SetOptionInfo(const settings::SettingsRecord& in) {
    const settings::SettingsRecord s = in;  // in may be the live record itself
    loadPages(s, 0, 1);
    backlight_.applyPressed();
    loadPages(s, 2, 2);
    digitsPage_->showDigitColours();
    loadPages(s, 3, 3);
    loadPages(s, 4, 4);
    loadPages(s, 5, 5);
    if (SetPlgin) SetPlgin(s_.TicketPluginPath);
}

void OptionsDialog::SetProp() { fb::views::SetProp(s_, board_, backlight_); }

// --- pickers ---------------------------------------------------------------------------------

void OptionsDialog::AddComboItem() { panelPage_->fillNumberingStyles(); }

QString OptionsDialog::GetPathString() {
    return pickers_.folderDlg ? pickers_.folderDlg(this, QStringLiteral("フォルダーを選択してください")) : QString();
}

void OptionsDialog::GetBtnColor(ColourButton* button) {
    base::Colour c = button->colour();
    base::CustomColorTable custom = customColors_;
    if (!pickers_.chooseColor || !pickers_.chooseColor(this, c, custom)) return;
    customColors_ = custom;
    button->setColour(c);
}

QString OptionsDialog::pickFile(const QString& filter, const QString& title) {
    if (!pickers_.fileDlg) return QString();
    const QString path = pickers_.fileDlg(this, filter, title);
    return !path.isEmpty() && fitsSettingsFile(path) ? path : QString();
}

bool OptionsDialog::fitsSettingsFile(const QString& path) {
    const QString refusal = codePageRefusal(path);
    if (refusal.isEmpty()) return true;
    if (pickers_.tell) pickers_.tell(this, refusal);
    return false;
}

// --- the ticket plug-in ----------------------------------------------------------------------

int OptionsDialog::loadPlugin(const QString& path) {
    return showTicketPlugin(path, ticketPage_->pluginPlaces(), panel_);
}

void OptionsDialog::choosePlugin() {
    const QString path = pickFile(filterText({"整理券プラグイン(*.4SP)", "*.4SP"}), QStringLiteral("プラグインの選択"));
    if (path.isEmpty()) return;
    // Only a file that reads as a plug-in replaces the company list: after a wrong file the plug-in
    // still named on the page keeps its names.
    const bool usable = readsAsTicketPlugin(path);
    if (usable) panel_.clearCompanies();
    if (!usable || SetPlgin(path) != 2) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("プラグインロードエラー"),
                        QStringLiteral("指定したファイルはプラグインでないか、内容が不正です"), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("msgPluginLoadError"));
        ui::runDialog(box);
        return;
    }
    ticketPage_->showChosenPlugin(path);
}

}  // namespace fb::options
