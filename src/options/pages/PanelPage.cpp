/*
 * Builds the page for the ticket-number captions and for the panel picture of each backlight
 * state. Check1 enables the caption frame, while the choice between automatic and individual
 * pictures shows or hides the three picture frames through showPictureFrames. Colours and picture
 * paths come from the host's pickers and stay in the buttons and text boxes. fillNumberingStyles
 * has to run after construction, since the style list starts empty.
 */
#include "pages/PanelPage.h"

#include "options/ColourButton.h"
#include "pages/PageLayout.h"
#include "ui/QtColour.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace fb::options {

using namespace layout;

PanelPage::PanelPage(QWidget* dialog, PageHost& host)
    : OptionsPage(1, QStringLiteral("パネルと整理券番号表示"), dialog, host) {
    Frame3_ = frame(this, QStringLiteral("Frame3"), QString(), 135, 300, 3495, 3885);
    Check1_ =
        check(this, QStringLiteral("Check1"), QStringLiteral("整理券番号自動表示機能を使用"), 285, 315, 2835, 210);
    // The check box is a child of the page, not of Frame3, so disabling the frame leaves it
    // usable. It lies over the frame's top edge (315 against 300) and has to be raised above it.
    Check1_->raise();
    QWidget* f3 = Frame3_;
    label(f3, QStringLiteral("Label15"),
          QStringLiteral("※ユーザーパネルに直接番号をデザインしている場合には上記チェックをOFFにしてください。"), 105,
          300, 3255, 570, true);
    label(f3, QStringLiteral("Label4_1"), QStringLiteral("整理券番号のバックライトカラー(文字色)"), 150, 990, 3150,
          255);
    const char* states[3] = {"OFF：", "ON1：", "ON2："};
    const int labX[3][2] = {{255, 1260}, {1245, 1275}, {2310, 1275}};
    const int btnX[3] = {165, 1215, 2250};
    for (int i = 0; i < 3; ++i) {
        // The captions are Label4_2 to Label4_4, hence i + 2; 1 and 5 name the two headings of
        // this frame.
        label(f3, idx("Label4", i + 2), QString::fromUtf8(states[i]), labX[i][0], labX[i][1], 480, 255);
        auto* b = place(named(new ColourButton(f3), idx("Command5", i)), btnX[i], 1455, 960, 270);
        connect(b, &QPushButton::clicked, this, [this, b] { host_.pickColour(b); });
    }
    label(f3, QStringLiteral("Label4_5"), QStringLiteral("整理券番号表示設定"), 105, 1845, 1965, 225);
    Combo2_ = list(f3, QStringLiteral("Combo2"), 135, 2130, 3270, 300);
    check(f3, QStringLiteral("Check2"), QStringLiteral("数字が1桁の番号は頭に0を付け足す"), 165, 2670, 3210, 210);

    auto* f4 = frame(this, QStringLiteral("Frame4"), QStringLiteral("本体パネル"), 3720, 285, 4185, 3900);
    Option3_[0] = option(f4, QStringLiteral("Option3_0"), QStringLiteral("内蔵しているパネルを自動で割り当てる"), 210,
                         225, 3420, 195);
    Option3_[1] = option(f4, QStringLiteral("Option3_1"), QStringLiteral("個別に設定する"), 210, 510, 1560, 195);
    const char* frameTitles[3] = {"バックライトOFF時の画像：", "ON1の画像：", "ON2の画像："};
    const int fr[3][4] = {{150, 840, 3915, 885}, {150, 1815, 3915, 945}, {150, 2880, 3930, 900}};
    // Built-in and user buttons of each state, and their places.
    const int builtinIdx[3] = {7, 3, 4}, userIdx[3] = {6, 2, 5};
    const int optPos[3][4] = {{225, 225, 1635, 225}, {240, 270, 1650, 270}, {255, 240, 1650, 225}};
    const int txt[3][4] = {{105, 480, 3225, 285}, {105, 510, 3255, 285}, {105, 480, 3240, 285}};
    const int pick[3][2] = {{3405, 465}, {3420, 495}, {3405, 480}};
    for (int i = 0; i < 3; ++i) {
        auto* f6 =
            frame(f4, idx("Frame6", i), QString::fromUtf8(frameTitles[i]), fr[i][0], fr[i][1], fr[i][2], fr[i][3]);
        Frame6_[static_cast<size_t>(i)] = f6;
        Option3_[static_cast<size_t>(builtinIdx[i])] =
            option(f6, idx("Option3", builtinIdx[i]), QStringLiteral("内蔵"), optPos[i][0], optPos[i][1], 1300, 240);
        Option3_[static_cast<size_t>(userIdx[i])] = option(
            f6, idx("Option3", userIdx[i]), QStringLiteral("ユーザーパネル"), optPos[i][2], optPos[i][3], 2000, 240);
        auto* t = textBox(f6, idx("txtSelectPanel", i), txt[i][0], txt[i][1], txt[i][2], txt[i][3]);
        auto* b = button(f6, idx("Command6", i), kDots, pick[i][0], pick[i][1], 420, 300);
        // t is captured by value, so the path goes into the box of the same state. A cancelled
        // pick returns an empty string and leaves the old path.
        connect(b, &QPushButton::clicked, this, [this, t] {
            const QString path = host_.pickFile(
                filterText({"ビットマップ(*.bmp)", "*.bmp", "GIF画像(*.gif)", "*.gif", "JPEG画像(*.jpg)", "*.jpg"}),
                QStringLiteral("パネル画像の選択"));
            if (!path.isEmpty()) t->setText(path);
        });
    }
    // Four independent choices: automatic or individual first, then built-in or user picture for
    // OFF, ON1 and ON2 in turn.
    exclusive(this, {Option3_[0], Option3_[1]});
    exclusive(this, {Option3_[7], Option3_[6]});
    exclusive(this, {Option3_[3], Option3_[2]});
    exclusive(this, {Option3_[4], Option3_[5]});
    // One handler serves all eight buttons, because showPictureFrames ignores the sender and reads
    // Option3_0 afresh. A toggle of a built-in or user button just repeats the current state.
    for (QRadioButton* o : Option3_) connect(o, &QRadioButton::toggled, this, [this] { showPictureFrames(); });

    auto* label12 = label(this, QStringLiteral("Label12"), QString(), 420, 4305, 5040, 195);
    // This empty label is a coloured band behind the start of the note Label5_1. It is created
    // first, so the overlapping note is stacked above it, and without autoFillBackground the
    // palette colour would not be painted.
    label12->setAutoFillBackground(true);
    QPalette yp = label12->palette();
    yp.setColor(QPalette::Window, ui::toQColor(0x0000FFFF));
    label12->setPalette(yp);
    label(
        this, QStringLiteral("Label5_1"),
        QStringLiteral(
            "※ユーザーパネルには、現在の機種に対応の画像をご使用ください。大きいパネルの場合、はみ出た部分（右・下）が"
            "切り取られます。逆に小さいパネルの場合は左上から表示され、余白部分はグレーになりますのでご注意ください。"),
        270, 4320, 7470, 525, true);

    connect(Check1_, &QCheckBox::toggled, this, [this](bool on) { Frame3_->setEnabled(on); });
    // Check1 starts unchecked and sends no signal until it changes, so the frame is disabled here
    // to match.
    Frame3_->setEnabled(false);
    for (QGroupBox* f : Frame6_) {
        // Hidden by hand until the first toggle. showPictureFrames would show the frames at this
        // point, as neither Option3_0 nor Option3_1 is checked yet.
        f->setVisible(false);
        f->setEnabled(false);
    }
}

void PanelPage::showPictureFrames() {
    // Having neither button checked counts as individual, since Option3_0 alone is asked.
    const bool individual = !Option3_[0]->isChecked();
    for (QGroupBox* f : Frame6_) {
        f->setEnabled(individual);
        f->setVisible(individual);
    }
}

void PanelPage::fillNumberingStyles() {
    const char* entries[12] = {"1,2,3... 50 （既定の表示）", "0,1,2... 49",           "「なし」、1,2... 49",
                               "「なし」、2,3... 50",        "「無券」、1,2... 49",   "「無券」、2,3... 50",
                               "「券なし」、1,2... 49",      "「券なし」、2,3... 50", "「券無し」、1,2... 49",
                               "「券無し」、2,3... 50",      "(無地)、1,2... 49",     "(無地)、2,3... 50"};
    // Clearing first makes a repeated call harmless, though it puts the choice back to the first
    // entry. The order matters, because a list is bound by its index: index 2 is 「なし」 followed by
    // 1 to 49.
    Combo2_->clear();
    for (const char* e : entries) Combo2_->addItem(QString::fromUtf8(e));
    Combo2_->setCurrentIndex(0);
}

}  // namespace fb::options
