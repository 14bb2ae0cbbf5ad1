/*
 * Builds two identical rows, fare data first and announcement data second, each with a path box, a
 * picker button and a button that opens the folder. The path box holds the row's state: the picker
 * writes to it and the open button reads from it.
 */
#include "pages/FoldersPage.h"

#include "pages/PageLayout.h"

#include <QLineEdit>
#include <QPushButton>

namespace fb::options {

using namespace layout;

FoldersPage::FoldersPage(QWidget* dialog, PageHost& host)
    : OptionsPage(0, QStringLiteral("運賃データと放送用データ"), dialog, host) {
    const char* captions[2] = {"運賃データ(*.hy3)のあるフォルダー：", "放送用データ(*****Tp.csv)のあるフォルダー："};
    const char* openCaptions[2] = {"上記運賃データの場所をエクスプローラで開く",
                                   "上記放送用データの場所をエクスプローラで開く"};
    const int lab[2][4] = {{270, 495, 2850, 300}, {285, 1875, 3765, 300}};
    const int txt[2][2] = {{465, 795}, {480, 2130}};
    const int pick[2][2] = {{7140, 780}, {7155, 2115}};
    const int open[2][2] = {{495, 1200}, {525, 2535}};
    for (int i = 0; i < 2; ++i) {
        label(this, idx("Label3", i), QString::fromUtf8(captions[i]), lab[i][0], lab[i][1], lab[i][2], lab[i][3]);
        auto* t = textBox(this, idx("Text2", i), txt[i][0], txt[i][1], 6645, 315);
        auto* b = button(this, idx("Command3", i), kDots, pick[i][0], pick[i][1], 735, 360);
        auto* o =
            button(this, idx("Command10", i), QString::fromUtf8(openCaptions[i]), open[i][0], open[i][1], 4425, 390);
        connect(b, &QPushButton::clicked, this, [this, t] {
            // An empty result means there is no usable choice, so the path already in the box is
            // kept.
            const QString path = host_.pickFolder();
            if (!path.isEmpty()) t->setText(path);
        });
        // The text is read at the click, so a path typed by hand counts too.
        connect(o, &QPushButton::clicked, this, [this, t] { host_.openFolder(t->text()); });
    }
}

}  // namespace fb::options
