/*
 * Turns a control value into the characters of a segment display, one per place. The value passes
 * through the zero mode, then zero filling, then conversion to text and trailing blanks, and is at
 * last cut to its rightmost characters; placeChars pads short results on the left. The order
 * matters: a zero blanked by the zero mode is an empty string when filling runs, so it stays
 * blank. Small lookups beside this path choose the size, face and render profile.
 */
#include "controls/segment/SegmentText.h"

#include "ui/Fonts.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace fb::controls::segment {

SizeClass sizeClass(int degitSize) {
    switch (degitSize) {
    case 1: return {17, 26, 24};
    case 2: return {19, 29, 27};
    case 3: return {11, 15, 14};
    default: return {13, 20, 18};
    }
}

const char* faceName(int degitStyle) {
    switch (degitStyle) {
    case 1: return ui::kFaceDegitB;
    case 2: return ui::kFaceDegitC;
    default: return ui::kFaceDegitA;
    }
}

RenderProfile renderProfileFor(int platformId, int majorVersion) {
    if (platformId == 1 || majorVersion == 4) return {1, false};
    return {0, true};
}

RenderProfile currentRenderProfile() {
    // Nothing this program runs on belongs to the old family (platform 2 = the NT line).
    return renderProfileFor(2, 10);
}

namespace {

bool isNumberType(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double: return true;
    default: return false;
    }
}

// Bool passes this test too, so callers that need digits must handle it first or exclude it.
bool isIntegerType(const QVariant& v) {
    return isNumberType(v) && v.typeId() != QMetaType::Float && v.typeId() != QMetaType::Double;
}

// Accepts "5.", ".5" and "1D3", but not a lone "." or an exponent without digits. Callers trim
// first, since blanks do not match.
const QRegularExpression& numericPattern() {
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eEdD][+-]?\\d+)?$"));
    return re;
}

const QRegularExpression& integerPattern() {
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d+)$"));
    return re;
}

// A string of blanks is not empty here; it later fails the number test and is left unchanged.
bool isEmptyValue(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return true;
    return v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

// True (-1) and False (0) count as numbers, as the board's own Booleans do.
double numberOf(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1.0 : 0.0;
    return v.toDouble();
}

QString numberText(double d) {
    if (std::isnan(d)) return QStringLiteral("NaN");
    if (std::isinf(d)) return d < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
    // Below 1e15 a whole number prints without exponent, and the cast also drops the sign of
    // negative zero. From there on 15 significant digits apply, so 1e15 gives "1E+15".
    if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(static_cast<qint64>(d));
    return QString::number(d, 'g', 15).toUpper();
}

// The sign is not counted in the width: "-", "007" and width 4 give "-0007". A zero loses its
// minus.
QString padDigits(const QString& sign, QString digits, int width) {
    while (digits.size() > 1 && digits.front() == QLatin1Char('0')) digits.remove(0, 1);
    const bool zero = digits == QLatin1String("0");
    if (digits.size() < width) digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    return (sign == QLatin1String("-") && !zero) ? QLatin1Char('-') + digits : digits;
}

}  // namespace

bool isNumeric(const QVariant& v) {
    if (isNumberType(v)) return true;
    if (v.typeId() != QMetaType::QString) return false;
    return numericPattern().match(v.toString().trimmed()).hasMatch();
}

double numericValue(const QVariant& v) {
    if (isNumberType(v)) return numberOf(v);
    if (!isNumeric(v)) return 0.0;
    QString t = v.toString().trimmed();
    t.replace(QLatin1Char('d'), QLatin1Char('e')).replace(QLatin1Char('D'), QLatin1Char('e'));
    return t.toDouble();
}

QString valueText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Integers skip the double, which would lose digits beyond 2^53.
    if (isIntegerType(v)) return v.toString();
    if (isNumberType(v)) return numberText(v.toDouble());
    return v.toString();
}

// Text is judged by its value, so "0.00" counts as zero, and True counts as -1. Where zero is the
// answer, the integer 0 replaces the value and its original spelling is gone.
QVariant applyZeroMode(const QVariant& v, int zeroMode) {
    const bool empty = isEmptyValue(v);
    const bool numeric = !empty && isNumeric(v);
    const double n = numeric ? numericValue(v) : 0.0;
    const bool isZero = numeric && n == 0.0;
    const bool isMinusOne = numeric && n == -1.0;
    const QVariant blank = QString();
    const QVariant zero = 0;
    switch (zeroMode) {
    case 0: return (empty || isZero) ? blank : v;
    case 1: return (empty || isZero) ? zero : v;
    case 2:
        // -1 first: a value turned into 0 is not tested again.
        if (isMinusOne) return zero;
        // Unlike the other modes, this one leaves an empty value as it is.
        return isZero ? blank : v;
    case 3: return (empty || isZero || isMinusOne) ? zero : v;
    default: return v;
    }
}

QVariant applyFillZero(const QVariant& v, int fillZero) {
    // A negative width is no pattern at all: the value is left as it is.
    if (fillZero <= 0 || isEmptyValue(v) || !isNumeric(v)) return v;
    if (v.typeId() == QMetaType::QString) {
        // Whole numbers in text keep every digit, however long.
        const auto m = integerPattern().match(v.toString().trimmed());
        if (m.hasMatch()) return padDigits(m.captured(1), m.captured(2), fillZero);
    } else if (isIntegerType(v) && v.typeId() != QMetaType::Bool) {
        // Digits are taken from the text, so a 64-bit value keeps them all.
        const QString t = v.toString();
        if (t.startsWith(QLatin1Char('-'))) return padDigits(QStringLiteral("-"), t.mid(1), fillZero);
        return padDigits(QString(), t, fillZero);
    }
    // Fractions, exponent forms and Booleans arrive here: with width 3, 2.5 gives "003" and True
    // gives "-001".
    const double d = numericValue(v);
    // Text such as "1e999" overflows to infinity, which has no digits to fill.
    if (!std::isfinite(d)) return valueText(v);
    const double r = std::round(d);  // halves away from zero
    return padDigits(r < 0 ? QStringLiteral("-") : QString(), QString::number(std::fabs(r), 'f', 0), fillZero);
}

QString visibleText(const QVariant& value, const FormatParams& p) {
    QVariant v = applyZeroMode(value, p.zeroMode);
    v = applyFillZero(v, p.fillZero);
    QString t = valueText(v);
    // The blanks push the text left before the cut: "12" with shift 1 and keta 2 shows "2 ".
    if (p.shift >= 1) t.append(QString(p.shift, QLatin1Char(' ')));
    // Counting code points keeps a surrogate pair together as one place.
    const QList<uint> cps = t.toUcs4();
    const int keta = std::max(0, p.keta);
    if (cps.size() <= keta) return t;
    QString tail;
    for (qsizetype i = cps.size() - keta; i < cps.size(); ++i) {
        const char32_t c = cps[i];
        tail.append(QString::fromUcs4(&c, 1));
    }
    return tail;
}

std::u32string placeChars(const QVariant& value, const FormatParams& p) {
    const int keta = std::clamp(p.keta, 0, 15);
    FormatParams q = p;
    // The cut must use the clamped keta, or the text could be longer than places and the index
    // below would wrap round.
    q.keta = keta;
    const QList<uint> cps = visibleText(value, q).toUcs4();
    std::u32string places(static_cast<size_t>(keta), U' ');
    const size_t n = static_cast<size_t>(cps.size());
    // Right-aligned: "12" in four places fills indexes 2 and 3.
    for (size_t i = 0; i < n; ++i) places[keta - n + i] = static_cast<char32_t>(cps[static_cast<qsizetype>(i)]);
    return places;
}

}  // namespace fb::controls::segment
