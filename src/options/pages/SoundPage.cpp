/*
 * Builds the sound page: two sounds that are always in view, and two sub-pages that share one
 * place below a pair of switch buttons. The local helper soundRow makes every file box with its
 * picker. Neither sub-page is hidden by the constructor, so showSubPage has to be called to leave
 * a single one in view, and fillColumnList has to fill the column list.
 */
#include "pages/SoundPage.h"

#include "pages/PageLayout.h"
#include "widgets/AroundLabel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace fb::options {

using namespace layout;

SoundPage::SoundPage(QWidget* dialog, PageHost& host)
    : OptionsPage(4, QStringLiteral("サウンド（鳴らさなくてもいい項目にはファイル名を入れないで下さい）"), dialog,
                  host) {
    // One sound row: box and button share the number i, and tl, tt, tw place the box while bl, bt
    // place the button, relative to parent. Rows 0 and 1 sit on the page, 3 to 6 on sub-page 0 and
    // 7 to 10 on sub-page 1.
    auto soundRow = [this](QWidget* parent, int i, int tl, int tt, int tw, int bl, int bt) {
        auto* t = textBox(parent, idx("txtSelectSound", i), tl, tt, tw, 285);
        auto* b = button(parent, idx("cmdSelectSound", i), kDots, bl, bt, 420, 300);
        // The handler outlives this call, so it keeps copies of this and t rather than references
        // to locals.
        connect(b, &QPushButton::clicked, this, [this, t] {
            const QString path =
                host_.pickFile(filterText({"Waveサウンド(*.wav)", "*.wav", "MIDIサウンド(*.mid)", "*.mid"}),
                               QStringLiteral("サウンドの選択"));
            // A cancelled pick must not wipe the file name, since an empty box means that no sound
            // is played.
            if (!path.isEmpty()) t->setText(path);
        });
    };
    label(this, QStringLiteral("Label1_0"), QStringLiteral("系統設定時のサウンド："), 225, 315);
    soundRow(this, 0, 2070, 285, 5385, 7500, 270);
    label(this, QStringLiteral("Label1_1"), QStringLiteral("リセット時のサウンド："), 255, 720);
    soundRow(this, 1, 2070, 675, 5385, 7500, 660);

    // The index is the sub-page number, not the position: button 1 stands on the left at 210,
    // button 0 on the right at 2865.
    Option5_[1] =
        button(this, QStringLiteral("Option5_1"), QStringLiteral("送り・戻し時のサウンド..."), 210, 1080, 2655, 375);
    Option5_[0] =
        button(this, QStringLiteral("Option5_0"), QStringLiteral("放送前のサウンド..."), 2865, 1080, 2655, 375);
    for (int i = 0; i < 2; ++i) {
        // Checkable, so that the button of the visible sub-page stays pressed.
        Option5_[static_cast<size_t>(i)]->setCheckable(true);
        Option5_[static_cast<size_t>(i)]->setAutoExclusive(true);
        // clicked rather than toggled: showSubPage itself calls setChecked, which does not emit
        // clicked, so the handler cannot call itself again.
        connect(Option5_[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] { showSubPage(i); });
    }

    // Sub-page 1: stepping sounds.
    auto* f21 = Frame2_[1] =
        frame(this, QStringLiteral("Frame2_1"), QStringLiteral("送り・戻し時のサウンド"), 180, 1530, 7725, 2925);
    auto* f8 = frame(f21, QStringLiteral("Frame8"), QStringLiteral("再生方法"), 165, 225, 7380, 660);
    auto* o60 = option(f8, QStringLiteral("Option6_0"),
                       QStringLiteral("同期再生(サウンドが完全に再生された後で運賃切り替え)"), 180, 210, 3690, 405);
    auto* o61 = option(f8, QStringLiteral("Option6_1"),
                       QStringLiteral("非同期再生(サウンドを再生しながら運賃切り替え)"), 4065, 210, 3120, 390);
    auto* o20 =
        option(f21, QStringLiteral("Option2_0"), QStringLiteral("常に右記のサウンドを鳴らす"), 165, 1020, 2520, 210);
    soundRow(f21, 7, 2625, 945, 4575, 7230, 930);
    auto* o21 = option(f21, QStringLiteral("Option2_1"),
                       QStringLiteral("運賃データ(*.hy3)"
                                      "の特定の列のデータから判断して、以下の指定したサウンドを鳴らす（指定した列のデー"
                                      "タの内容が1～3以外の場合はサウンドは鳴りません）"),
                       165, 1275, 7335, 450);
    // The caption is laid out around the column list, which covers its blanks: the list at 240,
    // 2115 lies inside this label's area, 165 to 1485 across and 1800 to 2775 down.
    place(named(new AroundLabel(
                    QStringLiteral(
                        "運賃データの                        　　　　　　　　　列目                     のデータが、"),
                    f21),
                QStringLiteral("Label1_2")),
          165, 1800, 1320, 975);
    Combo1_ = list(f21, QStringLiteral("Combo1"), 240, 2115, 840, 300);
    // The list shares its parent with the label it overlaps, so it has to stay on top to be seen
    // and clicked.
    Combo1_->raise();
    const int ys[3] = {1770, 2145, 2520};
    for (int k = 0; k < 3; ++k) {
        // Value k + 1 of the data column has caption Label1_(3 + k) and sound row 8 + k; value 2
        // gives Label1_4 and row 9. The tops come to 1815, 2190 and 2550, the last moved up by 15.
        label(f21, idx("Label1", 3 + k), QStringLiteral("「%1」の場合").arg(k + 1), 1605,
              1815 + k * 375 - (k == 2 ? 15 : 0));
        soundRow(f21, 8 + k, 2520, ys[k], 4575, 7185, ys[k]);
    }

    // Sub-page 0: the sound before an announcement.
    auto* f20 = Frame2_[0] =
        frame(this, QStringLiteral("Frame2_0"),
              QStringLiteral("放送前のサウンド：※音声合成放送機能が有効でない場合は以下の設定は意味を持ちません。"),
              180, 1530, 7725, 2925);
    auto* f9 = frame(f20, QStringLiteral("Frame9"), QStringLiteral("再生方法"), 255, 240, 7290, 720);
    auto* o70 = option(f9, QStringLiteral("Option7_0"),
                       QStringLiteral("同期再生(サウンドが完全に再生された後で放送開始)"), 195, 225, 3600, 405);
    auto* o71 = option(f9, QStringLiteral("Option7_1"), QStringLiteral("非同期再生(サウンドを再生しながら放送開始)"),
                       4005, 225, 3135, 420);
    auto* o22 =
        option(f20, QStringLiteral("Option2_2"), QStringLiteral("常に右記のサウンドを鳴らす"), 120, 1095, 2520, 210);
    soundRow(f20, 3, 2580, 1020, 4575, 7185, 1005);
    auto* o23 = option(f20, QStringLiteral("Option2_3"),
                       QStringLiteral("放送データ(*.Tp.csv)"
                                      "内のフラグから判断して、以下の指定したサウンドを鳴らす（フラグの内容が1～3以外の"
                                      "場合はサウンドは鳴りません）"),
                       120, 1395, 7410, 375);
    const int ys0[3] = {1845, 2175, 2520};
    const int ly0[3] = {1905, 2235, 2565};
    for (int k = 0; k < 3; ++k) {
        label(f20, idx("Label1", 9 + k), QStringLiteral("「%1」の場合").arg(k + 1), 105, ly0[k]);
        // Flag value k + 1 plays row 4 + k, so value 3 belongs to row 6; row 3 above is the sound
        // used regardless of the flag.
        soundRow(f20, 4 + k, 1005, ys0[k], 6135, 7185, ys0[k]);
    }
    label(this, QStringLiteral("Label1_7"),
          QStringLiteral(
              "「放送前のサウンド」再生時は、停名のスクロールが停止することがありますので、あらかじめご了承ください。"),
          255, 4500, 6240, 450, true);

    // Five separate pairs. The playback pairs 6 and 7 sit in frames nested beside the Option2
    // pairs, and Option2 itself is split into 0/1 for stepping and 2/3 for announcements.
    exclusive(this, {Option5_[0], Option5_[1]});
    exclusive(this, {o60, o61});
    exclusive(this, {o20, o21});
    exclusive(this, {o70, o71});
    exclusive(this, {o22, o23});
}

// Entries are appended, so this is meant to run once per page.
void SoundPage::fillColumnList() { fillNumbers(Combo1_, 150); }

void SoundPage::showSubPage(int i) {
    // i indexes both arrays unchecked and must be 0 or 1. Checking the button here keeps it in
    // step when the call comes from code instead of a click.
    Option5_[static_cast<size_t>(i)]->setChecked(true);
    for (int k = 0; k < 2; ++k) Frame2_[static_cast<size_t>(k)]->setVisible(k == i);
    Frame2_[static_cast<size_t>(i)]->raise();
}

}  // namespace fb::options
