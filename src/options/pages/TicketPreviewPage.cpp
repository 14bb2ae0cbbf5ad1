/*
 * Builds the ticket preview page, where one check box shows or hides both the plug-in frame and
 * the date frame. Choosing a plug-in or a date goes through the host; a chosen date is written
 * into a label and announced with fixedDateChosen. The list and the notes are created empty and
 * filled from outside, while the clear button empties them together with the path.
 */
#include "pages/TicketPreviewPage.h"

#include "pages/PageLayout.h"
#include "settings/SettingsRecord.h"
#include "ui/QtColour.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace fb::options {

using namespace layout;

TicketPreviewPage::TicketPreviewPage(QWidget* dialog, PageHost& host)
    : OptionsPage(5, QStringLiteral("整理券プレビュー"), dialog, host) {
    chkUseSeiriPrev_ = check(this, QStringLiteral("chkUseSeiriPrev"), QStringLiteral("整理券プレビュー機能を使用する"),
                             330, 225, 3210, 285);
    Frame10_ = frame(this, QStringLiteral("Frame10"), QStringLiteral("整理券プラグイン設定"), 150, 540, 7740, 2640);
    label(Frame10_, QStringLiteral("Label2"),
          QStringLiteral("整理券プラグイン（整理券プレビューを使用しない場合は、何も入れないでください）："), 210, 270,
          6345, 210);
    txtSeiriPlgDir_ = textBox(Frame10_, QStringLiteral("txtSeiriPlgDir"), 225, 465, 6225, 300);
    auto* choose = button(Frame10_, QStringLiteral("Command1"), kDots, 6465, 465, 525, 300);
    // The clear button shows a cross.
    auto* clear = button(Frame10_, QStringLiteral("Command11"), QStringLiteral("×"), 7035, 465, 525, 300);
    label(Frame10_, QStringLiteral("Label11"), QStringLiteral("上記プラグインのプロパティ："), 195, 810, 2730, 210);
    List1_ = place(named(new QListWidget(Frame10_), QStringLiteral("List1")), 90, 1020, 4515, 1500);
    label(Frame10_, QStringLiteral("Label13"), QStringLiteral("上記プラグインの特記事項："), 4665, 810, 2820, 210);
    // Notes are for reading: the operator cannot edit them, but setPlainText and clear from code
    // still work.
    txtPlginComment_ =
        place(named(new QPlainTextEdit(Frame10_), QStringLiteral("txtPlginComment")), 4665, 1005, 2955, 1515);
    txtPlginComment_->setReadOnly(true);
    txtPlginComment_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette gp = txtPlginComment_->palette();
    // Base is the role a text edit paints its background with; Window would leave the text area
    // unchanged.
    gp.setColor(QPalette::Base, ui::toQColor(0x00C0C0C0));
    txtPlginComment_->setPalette(gp);

    Frame7_ = frame(this, QStringLiteral("Frame7"),
                    QStringLiteral("日付の設定（整理券プラグインが日付の印字をサポートしているときに有効）"), 150, 3285,
                    7740, 1635);
    auto* d0 =
        option(Frame7_, QStringLiteral("Option4_0"),
               QStringLiteral("システムの日付を使用（整理券印字と同時に日付を更新、デフォルト）"), 240, 240, 5850, 240);
    auto* d1 = option(Frame7_, QStringLiteral("Option4_1"),
                      QStringLiteral("システムの日付を使用（系統設定した時点の日付を保持）"), 240, 555, 5655, 240);
    label(
        Frame7_, QStringLiteral("Label14"),
        QStringLiteral(
            "系統設定した際の日付が保持され、日付が途中で変わっても次回系統設定するまで整理券の日付変更を行いません。"),
        540, 810, 6945, 375, true);
    auto* d2 = option(Frame7_, QStringLiteral("Option4_2"), QStringLiteral("右記の日付に固定"), 240, 1275, 1995, 240);
    // Created without text, so it needs the explicit size; sized by its contents, the box would
    // collapse.
    Label10_ = label(Frame7_, QStringLiteral("Label10"), QString(), 2235, 1260, 1335, 285);
    Label10_->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label10_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* pickDate = button(Frame7_, QStringLiteral("Command7"), QStringLiteral("日付選択..."), 3630, 1245, 1170, 315);

    for (QGroupBox* f : {Frame10_, Frame7_}) {
        // The check box starts unchecked and sends nothing until it changes, so the frames are put
        // into the matching state here.
        f->setVisible(false);
        f->setEnabled(false);
    }
    connect(chkUseSeiriPrev_, &QCheckBox::toggled, this, [this] { showPreviewFrames(); });
    connect(choose, &QPushButton::clicked, this, [this] { host_.pickPlugin(); });
    // The company list and the preview size stay: the panel keeps drawing with what it has.
    connect(clear, &QPushButton::clicked, this, [this] {
        // Clearing is confined to this page's three widgets; the host is not called.
        txtSeiriPlgDir_->clear();
        List1_->clear();
        txtPlginComment_->clear();
    });
    connect(pickDate, &QPushButton::clicked, this, [this] {
        int y = 0, m = 0, d = 0;
        // A cancelled dialog leaves the old date and sends no signal.
        if (!host_.pickDate(y, m, d)) return;
        // Month and day are padded to two digits, the year is not: 2024, 3, 7 gives 2024/03/07.
        Label10_->setText(
            QStringLiteral("%1/%2/%3").arg(y).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0')));
        // A label has no signal for a changed text, so the page announces the date itself. The
        // text is set first, because a listener that copies the label into the record would
        // otherwise read the old date.
        emit fixedDateChosen();
    });

    // The three date modes form one group; the fixed date in the label belongs to the third, d2.
    exclusive(this, {d0, d1, d2});
}

// Sets the text without emitting fixedDateChosen, so a listener does not take today's date for the
// operator's choice.
void TicketPreviewPage::showToday() { Label10_->setText(settings::SettingsRecord::todayText()); }

// Sets the path alone; the property list and the notes keep their content until they are filled
// separately.
void TicketPreviewPage::showChosenPlugin(const QString& path) { txtSeiriPlgDir_->setText(path); }

void TicketPreviewPage::showPreviewFrames() {
    // The box is read afresh instead of using the signal's argument, so the method gives the right
    // result from any caller. Hiding the frames keeps their contents, and they reappear unchanged.
    const bool on = chkUseSeiriPrev_->isChecked();
    Frame10_->setVisible(on);
    Frame10_->setEnabled(on);
    Frame7_->setVisible(on);
    Frame7_->setEnabled(on);
}

}  // namespace fb::options
