#include "widgets/GapCheck.h"

#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace fb::options {

void GapCheck::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QString text = opt.text;
    opt.text.clear();
    p.drawControl(QStyle::CE_CheckBox, opt);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    static const QRegularExpression blanks(QStringLiteral("[ \\x{3000}]+"));
    const QStringList parts = text.split(blanks, Qt::SkipEmptyParts);
    const QFontMetrics fm(font());
    int x = style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, this).left() + 2;
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            const size_t g = static_cast<size_t>(i - 1);
            // The list's right edge is turned from the parent's coordinates into this box's own:
            // edge 199 with this box at 50 gives 199 + 1 - 50 + 4 = 154. qMax stops a part from
            // running into the one before.
            x = g < gaps.size() ? qMax(x, gaps[g]->geometry().right() + 1 - this->x() + 4)
                                : x + fm.horizontalAdvance(QChar(0x3000));
        }
        p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, parts[i]);
        x += fm.horizontalAdvance(parts[i]);
    }
}

}  // namespace fb::options
