#pragma once
// The rules of the stop-name display that need no widget: where the cells of a name go, which face
// draws a character, and the characters that are drawn as others.

#include <QString>

#include <cstdint>

namespace fb::controls::chimei {

inline constexpr int kFrameWidth = 432;  // the visible width of the display
inline constexpr int kCanvasHeight = 56;
inline constexpr int kFrameHeight = 58;
inline constexpr int kCell = 54;  // one character: 18 dots at a 3-pixel pitch
inline constexpr int kDotPitch = 3;
inline constexpr int kDotSize = 2;
inline constexpr int kGlyphBox = 18;

// Longest name drawn, in CP932 bytes (256 full-width characters): far beyond any stop's name, and
// it keeps the canvas of a name from a damaged file to a few megabytes. Later bytes are not drawn.
inline constexpr qsizetype kMaxNameBytes = 512;

struct Layout {
    int firstX = 0;  // x of the first cell
    int pitch = 0;   // distance between cells
    int canvasWidth = kFrameWidth;
    int canvasLeft = 0;  // where the canvas starts: 0, or just off the right edge for a long name
    int pieces = 0;      // number of two-byte pieces drawn (past the name's end they are empty)
    bool scrolls = false;
};

// Layout of a name of byteLength CP932 bytes, with or without the 「次は」 prefix in front.
Layout layoutFor(qsizetype byteLength, bool prefix);

// The piece drawn in place of some characters that do not read well as dots.
QString replacedPiece(const QString& piece);

// CP932 code of the first character of text: lead * 256 + trail for a double-byte character,
// kSingleByte for a single-byte one (it counts as lying above every double-byte range).
inline constexpr int kSingleByte = 0xFFFF;
int firstCharCode(const QString& text);

// Face of a name character by the display's FontMode and the code of the character.
const char* faceFor(int fontMode, int code);

// Faces of the prefix characters by TsugiwaFontMode; nullptr keeps the face the glyph box had.
const char* prefixFaceTsugi(int tsugiwaFontMode);
const char* prefixFaceHa(int tsugiwaFontMode);

}  // namespace fb::controls::chimei
