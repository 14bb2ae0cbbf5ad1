#pragma once
// How the board draws a stop's name in a language other than Japanese: the prefix it puts in front
// (for 「次は」), the family that has the language's characters at the dot size, and where the
// characters stand in the 18 rows of dots. The families are Debian's (fonts-ipafont-gothic,
// fonts-nanum, fonts-wqy-zenhei), found by family name through fontconfig.

#include <QString>
#include <QStringList>

namespace fb::controls::chimei {

struct LanguageFace {
    QString language;  // en, ko, zh-Hans, zh-Hant
    QString prefix;    // what stands where 「次は」 stands
    QString family;    // the family that has the characters at pixelSize
    int pixelSize = 0;
    int top = 0;           // row of the top of the text cell (negative: above the first row of dots)
    QString languageName;  // how a message names the language
    QString package;       // the Debian package the family comes in
    // Each character in a cell of its own, laid out as the Japanese name is (a script of square
    // characters without spaces); otherwise the text runs on at its own widths.
    bool inCells = false;
};

// The face of a language the board turns through; null for ja and for a language it does not know.
const LanguageFace* languageFace(const QString& language);

// Dots between the prefix and the name.
inline constexpr int kPrefixGapDots = 4;

// Whether fontconfig knows the family.
bool familyInstalled(const QString& family);

// One line, in Japanese, for each language switched on whose family is missing (by installed):
// what the board draws instead and which package brings the family. Empty when every family is
// there.
QStringList missingFaceMessages(const QStringList& languages, bool (*installed)(const QString&) = &familyInstalled);

}  // namespace fb::controls::chimei
