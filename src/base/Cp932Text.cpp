/*
 * Fits text to CP932 where the plain encoder would fail, and widens half-width text. The two
 * public conversions share no state; both test candidates with representable(), so a substitute is
 * taken only if the code page can hold it.
 */
#include "base/Cp932Text.h"

#include "base/Cp932.h"

namespace fb::base::cp932 {

QChar lookAlike(QChar c) {
    switch (c.unicode()) {
    case 0x301C: return QChar(0xFF5E);  // wave dash
    case 0x2016: return QChar(0x2225);  // double vertical line
    case 0x2212: return QChar(0xFF0D);  // minus sign
    case 0x00A2: return QChar(0xFFE0);  // cent
    case 0x00A3: return QChar(0xFFE1);  // pound
    case 0x00AC: return QChar(0xFFE2);  // not
    case 0x2014: return QChar(0x2015);  // em dash
    default: return c;
    }
}

// Text that encodes whole returns at once with both reports empty. Otherwise each code point tries
// itself, its look-alike, its compatibility form and last '?'.
Substituted encodeSubstituting(const QString& text) {
    Substituted s;
    Encoded whole = encode(text);
    if (whole.ok) {
        s.bytes = std::move(whole.bytes);
        return s;
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QString ch = text.mid(i, len);
        i += len;
        if (representable(ch)) {
            out += ch;
            continue;
        }
        // A look-alike swap goes into neither replaced nor lost, so the caller is not told of it.
        if (len == 1 && lookAlike(ch.at(0)) != ch.at(0)) {
            out += lookAlike(ch.at(0));
            continue;
        }
        // The compatibility form can be longer than the original: ㉑ becomes the two characters 21,
        // and the pair is reported in replaced.
        const QString compat = ch.normalized(QString::NormalizationForm_KC);
        if (compat != ch && representable(compat)) {
            s.replaced << QStringLiteral("「%1」を「%2」").arg(ch, compat);
            out += compat;
            continue;
        }
        s.lost << ch;
        out += QLatin1Char('?');
    }
    s.bytes = encode(out).bytes;
    return s;
}

QString toFullWidth(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const char16_t u = text.at(i).unicode();
        // The whole half-width run is normalized together; taken singly, a voiced mark would stay
        // a separate combining character.
        if (u >= 0xFF61 && u <= 0xFF9F) {
            qsizetype j = i;
            while (j < text.size() && text.at(j).unicode() >= 0xFF61 && text.at(j).unicode() <= 0xFF9F) ++j;
            out += text.mid(i, j - i).normalized(QString::NormalizationForm_KC);  // ｶﾞ -> ガ
            i = j;
            continue;
        }
        QChar wide = text.at(i);
        // ASCII keeps its order in the full-width block: A (0x41) becomes 0xFF01 + 0x20 = 0xFF21.
        // The space lies outside that block.
        if (u == 0x20)
            wide = QChar(0x3000);
        else if (u >= 0x21 && u <= 0x7E)
            wide = QChar(static_cast<char16_t>(0xFF01 + (u - 0x21)));
        out += wide != text.at(i) && representable(QString(wide)) ? wide : text.at(i);
        ++i;
    }
    return out;
}

}  // namespace fb::base::cp932
