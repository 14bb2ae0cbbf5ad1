/*
 * Draws the printed front of the board with QPainter: two housings, the stop-name window, the fare
 * panel with its left column, and fifty caption strips over digit windows. makePanelPicture paints
 * from back to front, so later shapes cover earlier ones and the order of its calls matters. The
 * small helpers share one painter and leave their pen, font or brush behind, which is why text and
 * lines set their own before drawing. Cell positions come from the board layout, while the
 * housings and the panel have fixed coordinates.
 */
#include "board/PanelPicture.h"

#include "board/BoardLayout.h"
#include "ui/Fonts.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStringList>

namespace fb::board {

namespace {

const QColor kHousing(0xC6, 0xC8, 0xC8);
const QColor kHousingDark(0x8C, 0x8E, 0x90);
const QColor kHousingLight(0xEC, 0xEE, 0xEE);
const QColor kPanel(0x08, 0x08, 0x08);
const QColor kStrip(0x22, 0x24, 0x2A);
const QColor kDigitWindow(0x80, 0x80, 0x80);
const QColor kNoteRed(0xE0, 0x10, 0x10);

// Stops of a sample route, printed small on the caption strips.
const QStringList& sampleStops() {
    // Built once, on first use. It needs a name for each cell up to kCellCount, since caption t
    // reads entry t - 1.
    static const QStringList stops = {
        QStringLiteral("駅前"),     QStringLiteral("本町"),   QStringLiteral("市役所"),   QStringLiteral("中央通"),
        QStringLiteral("桜橋"),     QStringLiteral("県庁前"), QStringLiteral("大手町"),   QStringLiteral("宮前"),
        QStringLiteral("西口"),     QStringLiteral("病院前"), QStringLiteral("港町"),     QStringLiteral("緑町"),
        QStringLiteral("文化会館"), QStringLiteral("川端"),   QStringLiteral("新田"),     QStringLiteral("若松"),
        QStringLiteral("北小前"),   QStringLiteral("東町"),   QStringLiteral("松原"),     QStringLiteral("旭台"),
        QStringLiteral("公民館"),   QStringLiteral("上野"),   QStringLiteral("高校前"),   QStringLiteral("梅林"),
        QStringLiteral("団地口"),   QStringLiteral("八幡"),   QStringLiteral("坂下"),     QStringLiteral("柳町"),
        QStringLiteral("工業団地"), QStringLiteral("南口"),   QStringLiteral("浜田"),     QStringLiteral("寺町"),
        QStringLiteral("山王"),     QStringLiteral("岩崎"),   QStringLiteral("運動公園"), QStringLiteral("石橋"),
        QStringLiteral("神社前"),   QStringLiteral("昭和町"), QStringLiteral("大橋"),     QStringLiteral("原"),
        QStringLiteral("農協前"),   QStringLiteral("中村"),   QStringLiteral("小松"),     QStringLiteral("平野"),
        QStringLiteral("温泉口"),   QStringLiteral("峠下"),   QStringLiteral("奥沢"),     QStringLiteral("上村"),
        QStringLiteral("車庫前"),   QStringLiteral("終点"),
    };
    return stops;
}

// A light topLeft with a dark bottomRight looks raised, the reverse sunken. The lines run on the
// edge pixels inside r, so callers wanting a frame around something pass a larger rectangle. The
// second colour takes the bottom-left and top-right corners, being drawn last.
void bevel(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

void housing(QPainter& p, const QRect& r) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, kHousingLight);
    g.setColorAt(0.25, kHousing);
    g.setColorAt(1.0, kHousing.darker(108));
    p.fillRect(r, g);
    bevel(p, r, kHousingLight, kHousingDark);
}

void screw(QPainter& p, int x, int y) {
    p.setPen(kHousingDark);
    p.setBrush(kHousing.lighter(104));
    p.drawEllipse(QPoint(x, y), 3, 3);
    p.drawLine(x - 2, y, x + 2, y);
    // A brush left set would fill the left column's outline, which makePanelPicture draws later
    // with drawRect.
    p.setBrush(Qt::NoBrush);
}

void verticalText(QPainter& p, const QString& text, const QRect& box, const QFont& font) {
    p.setFont(font);
    const QFontMetrics fm(font);
    const int step = fm.height();
    // Centres the stack of characters: three of height 14 in a box of 56 start 7 pixels down. Text
    // taller than the box starts above it, as nothing is clipped here.
    int y = box.top() + (box.height() - step * text.size()) / 2;
    for (const QChar c : text) {
        p.drawText(QRect(box.left(), y, box.width(), step), Qt::AlignCenter, QString(c));
        y += step;
    }
}

}  // namespace

void paintCaptionStrip(QPainter& p, int t, bool withStopName) {
    // Also keeps the index into the sample stops in range.
    if (t < 1 || t > kCellCount) return;
    // The caption's lowest pixel row is left as it was.
    const QRect strip = captionRect(t).adjusted(0, 0, 0, -1);
    p.fillRect(strip, kStrip);
    if (!withStopName) return;
    p.setFont(fb::ui::fontFor(QString::fromUtf8(fb::ui::kFacePGothic), 9, false));
    p.setPen(QColor(0x78, 0x78, 0x7C));
    p.drawText(strip, Qt::AlignCenter, sampleStops().at(t - 1));
}

QImage makePanelPicture() {
    using fb::ui::fontFor;
    const QString gothic = QString::fromUtf8(fb::ui::kFacePGothic);

    QImage img(kBoardWidth, kBoardHeight, QImage::Format_RGB32);
    img.fill(kHousing);
    QPainter p(&img);

    // Upper part: the housing of the stop-name display with its dark window.
    housing(p, QRect(48, 0, 498, 105));
    const QRect name = chimeiRect();
    const QRect bezel = name.adjusted(-7, -7, 7, 7);
    // Three nested rectangles, the largest first: the bezel 7 pixels out, a near-black surround 4
    // pixels out, then the window itself. The bevel has its dark colour first, so the window looks
    // set into the housing.
    p.fillRect(bezel, QColor(0x50, 0x52, 0x54));
    bevel(p, bezel, kHousingDark.darker(130), kHousingLight);
    p.fillRect(name.adjusted(-4, -4, 4, 4), QColor(0x14, 0x14, 0x16));
    p.fillRect(name, QColor(0x40, 0x40, 0x40));
    screw(p, 60, 12);
    screw(p, 534, 12);
    screw(p, 60, 93);
    screw(p, 534, 93);
    p.setPen(QColor(0x50, 0x52, 0x56));
    p.setFont(fontFor(gothic, 10, true));
    p.drawText(QRect(name.left(), bezel.bottom() + 4, name.width(), 14), Qt::AlignCenter,
               QStringLiteral("運 賃 表 示 器"));

    // Lower part: the housing and the black fare panel.
    housing(p, QRect(0, 106, 611, 240));
    const QRect panel(6, 111, 599, 230);
    p.fillRect(panel, kPanel);
    bevel(p, panel.adjusted(-1, -1, 1, 1), kHousingDark.darker(120), kHousingLight);

    // Left column: stop names at the caption row, fares down the rest.
    const QRect column(9, captionRect(1).top(), 25, degitRect(41).bottom() - captionRect(1).top() + 1);
    // The column runs from the top of caption 1 to the bottom of cell 41, the first cell of the
    // last row.
    p.setPen(QColor(0x70, 0x70, 0x70));
    p.drawRect(column);
    p.setPen(Qt::white);
    const QRect stopsBox(column.left(), column.top() + 2, column.width(), 56);
    verticalText(p, QStringLiteral("停留所"), stopsBox, fontFor(gothic, 10, true));
    p.setPen(QColor(0x70, 0x70, 0x70));
    p.drawLine(column.left() + 3, stopsBox.bottom() + 3, column.right() - 3, stopsBox.bottom() + 3);
    p.setPen(Qt::white);
    // The dividing line is 3 pixels below stopsBox and this box starts 6 below it; taking 8 off
    // the height puts its last row 3 pixels above the column's bottom.
    verticalText(p, QStringLiteral("運賃"),
                 QRect(column.left(), stopsBox.bottom() + 6, column.width(), column.bottom() - stopsBox.bottom() - 8),
                 fontFor(gothic, 18, true));

    // Five rows of ten: a caption strip over a grey digit window.
    for (int t = 1; t <= kCellCount; ++t) {
        paintCaptionStrip(p, t, true);
        const QRect cell = degitRect(t);
        const QRect frame = cell.adjusted(-1, -1, 1, 1);
        p.fillRect(cell, kDigitWindow);
        // The frame lies one pixel outside the cell and is drawn after the caption strip, so it
        // wins where the two meet.
        bevel(p, frame, QColor(0x40, 0x40, 0x40), QColor(0xB0, 0xB0, 0xB0));
    }

    // The unit above the top-right corner of the grid and the fare note along the bottom.
    p.setPen(kNoteRed);
    p.setFont(fontFor(gothic, 11, true));
    const QRect lastTop = captionRect(10);
    // The box starts 90 pixels left of caption 10's right edge and is 110 wide, so the
    // right-aligned text may end 19 pixels beyond that edge. Its height leaves one clear row above
    // the caption.
    p.drawText(QRect(lastTop.right() - 90, panel.top() + 2, 110, lastTop.top() - panel.top() - 3),
               Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("（単位：円）"));
    p.setFont(fontFor(gothic, 12, true));
    // Cell 50 is in the last row; the note is centred in what remains of the panel below it.
    const int gridBottom = degitRect(50).bottom() + 2;
    p.drawText(QRect(panel.left() + 4, gridBottom, panel.width() - 8, panel.bottom() - gridBottom), Qt::AlignCenter,
               QStringLiteral("整理券番号の下の金額が運賃です。おつりのないようにご用意ください。"));
    // Painting has to finish before the picture is handed out, or img would be returned with a
    // painter still active on it.
    p.end();
    return img;
}

}  // namespace fb::board
