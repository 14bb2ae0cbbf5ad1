/*
 * Makes the texts for the fifty ticket-number captions, either from a numbering style or from the
 * rows of a route, and the message for a failure. Both ways number through ticketNumberText, so
 * their digits are full-width alike. Style captions are indexed from 1, route captions from 0.
 */
#include "board/TicketNumbers.h"

namespace fb::board {

QString ticketNumberText(int n, bool padZero) {
    QString text = padZero ? QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) : QString::number(n);
    // Two digits follow the sign, so -5 becomes "-05" before widening; the sign itself stays
    // half-width.
    if (n < 0 && padZero) text = QStringLiteral("-%1").arg(-n, 2, 10, QLatin1Char('0'));
    for (QChar& c : text) {
        // U+FF10 is the full-width zero and the other nine digits follow it in order.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) c = QChar(0xFF10 + (c.unicode() - '0'));
    }
    return text;
}

QString firstCaptionWord(int style) {
    switch (style) {
    case 2:
    case 3: return QStringLiteral("な し");
    case 4:
    case 5: return QStringLiteral("無 券");
    case 6:
    case 7: return QStringLiteral("券なし");
    case 8:
    case 9: return QStringLiteral("券無し");
    default: return QString();
    }
}

CaptionTexts seirikenCaptions(int style, bool padZero) {
    CaptionTexts out;
    // Styles above 11 still write caption 1 (with the empty word) but number nothing.
    if (style >= 2) out[1] = firstCaptionWord(style);
    if (style < 0 || style >= kTicketNumStyles) return out;
    if (style == 0) {
        for (int t = 1; t <= 50; ++t) out[t] = ticketNumberText(t, padZero);
    } else if (style == 1) {
        for (int k = 0; k <= 49; ++k) out[k + 1] = ticketNumberText(k, padZero);
    } else {
        const bool fromTwo = style % 2 == 1;  // 3, 5, 7, 9, 11 count on from 2
        // Caption 1 holds the word, so numbers start at caption 2: style 4 runs from 1 to 49,
        // style 5 from 2 to 50.
        for (int k = 1; k <= 49; ++k) out[k + 1] = ticketNumberText(fromTwo ? k + 1 : k, padZero);
    }
    return out;
}

QStringList routeCaptionTexts(const std::vector<RowTicket>& rows, RouteCaptionMode mode) {
    QStringList out;
    for (int t = 0; t < 50; ++t) out << QString();
    for (const RowTicket& r : rows) {
        // The first row with a ticket number wins; later duplicates and numbers outside 1 to 50
        // are dropped.
        if (r.ticket < 1 || r.ticket > 50 || !out[r.ticket - 1].isEmpty()) continue;
        out[r.ticket - 1] = mode == RouteCaptionMode::TicketNumbers ? ticketNumberText(r.ticket, false) : r.stop;
        // A nameless stop still numbers its cell.
        if (out[r.ticket - 1].isEmpty()) out[r.ticket - 1] = ticketNumberText(r.ticket, false);
    }
    // Numbers never taken between two that are (a fare file written by hand) are still numbers.
    int last = 0;
    for (int t = 1; t <= 50; ++t)
        if (!out[t - 1].isEmpty()) last = t;
    // Tickets 1, 2 and 5 get 3 and 4 filled in, while 6 to 50 stay empty. Without usable rows last
    // is 0 and nothing is filled.
    for (int t = 1; t < last; ++t)
        if (out[t - 1].isEmpty()) out[t - 1] = ticketNumberText(t, false);
    return out;
}

QString seirikenFailureText(int code, const QString& description) {
    const QString br = QStringLiteral("\r\n\r\n");
    return QStringLiteral("エラーです！") + br + QStringLiteral("コード：") + QString::number(code) + br +
           QStringLiteral("内容：") + description + br + QStringLiteral("モジュール：IniIO-SeirikenNumSet( )");
}

}  // namespace fb::board
