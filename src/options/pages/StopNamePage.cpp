/*
 * Builds two frames, one for the look of the stop name and one for the 「次は」 prefix. The page has
 * no rules between its controls: its own wiring just sends the three colour buttons to the host's
 * picker. Most controls are not kept in members, since their parent frames own them and the object
 * names are enough to find them again.
 */
#include "pages/StopNamePage.h"

#include "options/ColourButton.h"
#include "pages/PageLayout.h"

#include <QComboBox>
#include <QLabel>

namespace fb::options {

using namespace layout;

StopNamePage::StopNamePage(QWidget* dialog, PageHost& host)
    : OptionsPage(3, QStringLiteral("停名の設定"), dialog, host) {
    auto* f11 = frame(this, QStringLiteral("Frame11"), QStringLiteral("停名部分の設定"), 330, 360, 7470, 1800);
    label(f11, QStringLiteral("Label8_0"), QStringLiteral("背景色："), 495, 330);
    auto* back = place(named(new ColourButton(f11), QStringLiteral("Command9_0")), 1155, 270, 1275, 300);
    label(f11, QStringLiteral("Label8_1"), QStringLiteral("文字色："), 2610, 315);
    auto* fore = place(named(new ColourButton(f11), QStringLiteral("Command9_1")), 3285, 255, 1275, 300);
    label(f11, QStringLiteral("Label9"), QStringLiteral("フォントオプション："), 525, 930);
    auto* combo3 = list(f11, QStringLiteral("Combo3"), 2055, 885, 3765, 300);
    // The lists are bound by index, so the order of the entries carries the meaning: index 1 is
    // 明朝体. Moving an entry would change what a stored index selects.
    combo3->addItems(
        {QStringLiteral("ゴシック体"), QStringLiteral("明朝体"), QStringLiteral("漢字はゴシック、それ以外は明朝"),
         QStringLiteral("漢字は明朝、それ以外はゴシック"), QStringLiteral("英数字はゴシック、それ以外は明朝")});
    // Adding entries to an empty list selects the first one. -1 takes that back, so nothing
    // appears chosen before a value is loaded.
    combo3->setCurrentIndex(-1);
    check(f11, QStringLiteral("Check4"), QStringLiteral("太字（表示の不具合はサポート対象外）"), 2175, 1320, 3600, 210);

    auto* f12 =
        frame(this, QStringLiteral("Frame12"),
              QStringLiteral("「次は」の表示設定(データの最初は「次は」は表示されません)"), 330, 2370, 7485, 2040);
    label(f12, QStringLiteral("Label17"), QStringLiteral("「次は」表示オプション："), 330, 330);
    auto* combo6 = list(f12, QStringLiteral("Combo6"), 2160, 300, 4095, 300);
    // Index 0 is no prefix, 1 the prefix with a small 「は」, 2 the prefix in one size.
    combo6->addItems({QStringLiteral("「次は」表示なし"), QStringLiteral("「次は」を表示（「は」が小さい）"),
                      QStringLiteral("「次は」を表示（同じ大きさ）")});
    combo6->setCurrentIndex(-1);
    label(f12, QStringLiteral("Label8_2"), QStringLiteral("「次は」の文字色："), 2160, 810);
    auto* nextColour = place(named(new ColourButton(f12), QStringLiteral("Command9_2")), 3570, 750, 1275, 300);
    label(f12, QStringLiteral("Label16"), QStringLiteral("フォントオプション："), 615, 1215);
    auto* combo5 = list(f12, QStringLiteral("Combo5"), 2145, 1170, 3765, 300);
    combo5->addItems({QStringLiteral("すべてゴシック体"), QStringLiteral("「は」だけ明朝体"),
                      QStringLiteral("すべて明朝体"), QStringLiteral("「は」だけゴシック体")});
    combo5->setCurrentIndex(-1);
    check(f12, QStringLiteral("Check5"), QStringLiteral("太字（表示の不具合はサポート対象外）"), 2175, 1605, 3600, 210);

    // Each handler copies its own pointer b; a reference to the loop variable would dangle once
    // the constructor returns.
    for (ColourButton* b : {back, fore, nextColour})
        connect(b, &QPushButton::clicked, this, [this, b] { host_.pickColour(b); });
}

}  // namespace fb::options
