#include "widgets/AroundLabel.h"

#include <QPainter>
#include <QRegularExpression>

namespace fb::options {

void AroundLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    static const QRegularExpression blanks(QStringLiteral("[ \\x{3000}]+"));
    const QStringList words = text().split(blanks, Qt::SkipEmptyParts);
    // qMax keeps the divisor above zero when the text is blank; three words in 60 pixels get 20
    // each.
    const int lineH = height() / qMax(1, int(words.size()));
    for (int i = 0; i < words.size(); ++i) {
        const bool middle = i > 0 && i + 1 < words.size();
        p.drawText(QRect(0, i * lineH, width(), lineH), (middle ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   words[i]);
    }
}

}  // namespace fb::options
