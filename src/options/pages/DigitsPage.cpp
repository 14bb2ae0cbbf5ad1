/*
 * Builds the page for the digit cells' colours and the information digits, and keeps a preview
 * cell in step with those colours. A click on a colour button goes to the host's picker, after
 * which showDigitColours copies the three button colours into the preview. In the lower frame,
 * toggled signals from the check boxes switch their lists on and off. The constructor leaves the
 * lists empty, so fillLists has to run before a stored index can select an entry.
 */
#include "pages/DigitsPage.h"

#include "controls/segment/SegmentDisplay.h"
#include "options/ColourButton.h"
#include "pages/PageLayout.h"
#include "widgets/GapCheck.h"

#include <QComboBox>
#include <QLabel>

namespace fb::options {

using namespace layout;

DigitsPage::DigitsPage(QWidget* dialog, PageHost& host)
    : OptionsPage(2, QStringLiteral("デジタル部品と情報用数字"), dialog, host) {
    auto* f50 = frame(this, QStringLiteral("Frame5_0"),
                      QStringLiteral("デジタル部品の背景色と文字色（時計つきの場合はこの部分も同色となります）"), 150,
                      285, 7710, 825);
    const char* names[3] = {"背景色：", "未発光時の文字色：", "発光時の文字色："};
    const int lab[3][2] = {{75, 450}, {1740, 465}, {4335, 465}};
    const int btn[3][2] = {{705, 390}, {3270, 375}, {5700, 405}};
    for (int i = 0; i < 3; ++i) {
        label(f50, idx("Label6", i), QString::fromUtf8(names[i]), lab[i][0], lab[i][1]);
        // The index fixes the role: 0 background, 1 unlit character, 2 lit character.
        // showDigitColours reads the buttons by the same numbers.
        auto* b = place(named(new ColourButton(f50), idx("Command8", i)), btn[i][0], btn[i][1], 975, 285);
        Command8_[static_cast<size_t>(i)] = b;
        // The loop variable b is captured by value so that each handler keeps its own button. The
        // picker returns no result, so the preview is refreshed after a cancel too, which just
        // sets the same colours again.
        connect(b, &QPushButton::clicked, this, [this, b] {
            host_.pickColour(b);
            showDigitColours();
        });
    }
    label(f50, QStringLiteral("Label6_3"), QStringLiteral("プレビュー"), 6780, 165);
    M_Degit1_ = named(new controls::SegmentDisplay(f50), QStringLiteral("M_Degit1"));
    M_Degit1_->move(px(6795), px(390));
    M_Degit1_->setUserSet(false);
    M_Degit1_->setValue(QStringLiteral("123"));

    auto* f51 = frame(this, QStringLiteral("Frame5_1"), QStringLiteral("情報用数字の設定"), 150, 1245, 7755, 3060);
    struct C {
        int index;
        const char* text;
        int l, t, w, h;
    };
    const C checks[5] = {
        {0, "停留所の順番（区間・個数）を、　　　　　　  コマ目に表示する。", 285, 435, 5100, 285},
        {1, "整理券番号を、  　　　　　　コマ目に表示する。", 285, 915, 4410, 285},
        {2, "系統番号を、  　　　　　　コマ目に表示する。", 285, 1380, 4410, 285},
        {3, "データの　　　  　　　　　列目の値を、  　　　　　　コマ目に表示する。", 285, 1890, 5415, 285},
        {4, "0から数える", 5595, 450, 1245, 285},
    };
    // One line each: the lists lie over the blanks of these captions.
    QFont small = font();
    small.setPixelSize(10);
    std::array<GapCheck*, 5> boxes{};
    for (const C& c : checks) {
        auto* box =
            place(named(new GapCheck(QString::fromUtf8(c.text), f51), idx("Check3", c.index)), c.l, c.t, c.w, c.h);
        box->setFont(small);
        Check3_[static_cast<size_t>(c.index)] = box;
        boxes[static_cast<size_t>(c.index)] = box;
    }
    const int lists[5][2] = {{2865, 405}, {1695, 900}, {1530, 1380}, {3270, 1860}, {1410, 1875}};
    for (int i = 0; i < 5; ++i) {
        Combo4_[static_cast<size_t>(i)] = list(f51, idx("Combo4", i), lists[i][0], lists[i][1], 825, 300);
        // List and box are overlapping siblings, so the list is raised to stay visible and
        // clickable: list 0 starts at 2865, inside box 0, which spans 285 to 5385.
        Combo4_[static_cast<size_t>(i)]->raise();
        // The boxes start unchecked and toggled fires on a change alone, so the matching disabled
        // state is set by hand.
        Combo4_[static_cast<size_t>(i)]->setEnabled(false);
    }
    boxes[0]->gaps = {Combo4_[0]};
    boxes[1]->gaps = {Combo4_[1]};
    boxes[2]->gaps = {Combo4_[2]};
    // Given left to right as the caption reads: list 4 at 1410 is the data column, list 3 at 3270
    // the cell.
    boxes[3]->gaps = {Combo4_[4], Combo4_[3]};
    Check3_[4]->setEnabled(false);
    label(f51, QStringLiteral("Label7"),
          QStringLiteral("デジタル数字の桁ずらし、ゼロ埋めの設定は各部品をダブルクリックして設定してください。また、こ"
                         "れら情報用数字は運賃の表示よりも優先されます。"),
          270, 2505, 6825, 390, true);

    // Each dependant is enabled exactly while its box is checked.
    connect(Check3_[0], &QCheckBox::toggled, this, [this](bool on) {
        Combo4_[0]->setEnabled(on);
        // Box 4, counting from 0, refines box 0 and is greyed with it. Disabling does not clear
        // its tick.
        Check3_[4]->setEnabled(on);
    });
    connect(Check3_[1], &QCheckBox::toggled, this, [this](bool on) { Combo4_[1]->setEnabled(on); });
    connect(Check3_[2], &QCheckBox::toggled, this, [this](bool on) { Combo4_[2]->setEnabled(on); });
    connect(Check3_[3], &QCheckBox::toggled, this, [this](bool on) {
        Combo4_[3]->setEnabled(on);
        Combo4_[4]->setEnabled(on);
    });
}

void DigitsPage::fillLists() {
    M_Degit1_->setDegitSize(0);
    // Cells 1 to 50; the data column of Combo4(4) is one of 150.
    for (int i = 0; i < 4; ++i) fillNumbers(Combo4_[static_cast<size_t>(i)], 50);
    // fillNumbers appends without clearing, so a second call of fillLists would double the
    // entries: this list would grow from 150 to 300.
    fillNumbers(Combo4_[4], 150);
}

void DigitsPage::showDigitColours() {
    M_Degit1_->setBackColor(Command8_[0]->colour());
    M_Degit1_->setBaseForeColor(Command8_[1]->colour());
    M_Degit1_->setDegitForeColor(Command8_[2]->colour());
}

}  // namespace fb::options
