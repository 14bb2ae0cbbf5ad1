#pragma once
// What a segment-digit cell shows: the value turned into one character per place, and the size
// classes and faces of the cell. Pure logic, no widgets, so that the board's rules can be tested
// without drawing.

#include <QString>
#include <QVariant>

#include <cstdint>

namespace fb::controls::segment {

// Pixel size of one place and the cell height of a size class (any class but 1, 2, 3 is class 0).
struct SizeClass {
    int placeWidth;
    int height;
    int pointSize;  // nominal size of the original faces; kept for reference only
};
SizeClass sizeClass(int degitSize);

// The face a style uses: 1 "M_DegitB", 2 "M_DegitC", anything else "M_DegitA".
const char* faceName(int degitStyle);

// Rendering profile: only the old 95/98/Me family (platform 1) and NT 4.0 spaced characters by a
// pixel and drew them thin.
struct RenderProfile {
    int charExtra = 0;
    bool bold = true;
};
RenderProfile renderProfileFor(int platformId, int majorVersion);
RenderProfile currentRenderProfile();

struct FormatParams {
    int keta = 4;
    int fillZero = 0;
    int zeroMode = 0;
    int shift = 0;
};

// Numeric in the board's sense: a number, or a text such as "12", " -1 ", "0.5", "1E3".
bool isNumeric(const QVariant& v);
// The numeric value of a numeric v (0 otherwise).
double numericValue(const QVariant& v);
// The text a value is drawn from (numbers in their shortest decimal form).
QString valueText(const QVariant& v);

// Empty, 0 and -1 replaced by the zero-mode table.
QVariant applyZeroMode(const QVariant& v, int zeroMode);
// Zero fill to fillZero digits (numeric values only, rounded to a whole number).
QVariant applyFillZero(const QVariant& v, int fillZero);

// The text that ends at the right edge: zero mode, zero fill and shift spaces applied, then the
// rightmost keta characters (a longer value loses its leading characters).
QString visibleText(const QVariant& value, const FormatParams& p);

// One character per place, left to right, exactly keta entries (keta clamped to 1..15); a place
// that the text does not reach holds a space. Characters are whole code points.
std::u32string placeChars(const QVariant& value, const FormatParams& p);

}  // namespace fb::controls::segment
