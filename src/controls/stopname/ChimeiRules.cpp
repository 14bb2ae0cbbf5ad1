#include "controls/stopname/ChimeiRules.h"

#include "base/Cp932.h"
#include "ui/Fonts.h"

#include <algorithm>
#include <array>
#include <limits>

namespace fb::controls::chimei {
namespace {

struct Row {
    int firstX;
    int pitch;
};

// Up to seven characters stand roughly centred, wider apart the shorter the name; from eight on
// they sit side by side.
constexpr std::array<Row, 8> kPlain{{{0, 0}, {188, 0}, {135, 108}, {81, 108}, {67, 81}, {27, 81}, {21, 66}, {18, 57}}};
// Behind the prefix the name is centred on the 324 pixels right of it.
constexpr std::array<Row, 7> kPrefixed{{{0, 0}, {242, 0}, {188, 108}, {162, 81}, {135, 72}, {135, 54}, {108, 54}}};

int clampedCells(qsizetype n) {
    // A name too long for any canvas still lays out; the image simply stays empty.
    return static_cast<int>(std::min<qsizetype>(n, std::numeric_limits<int>::max() / kCell));
}

}  // namespace

Layout layoutFor(qsizetype byteLength, bool prefix) {
    Layout l;
    const qsizetype len = std::max<qsizetype>(byteLength, 0);
    const qsizetype c = len / 2;
    l.canvasLeft = c < 9 ? 0 : kFrameWidth;
    if (!prefix) {
        l.pieces = static_cast<int>(std::min<qsizetype>(len, std::numeric_limits<int>::max()));
        if (c >= 8) {
            l.firstX = 0;
            l.pitch = kCell;
            l.canvasWidth = clampedCells(c) * kCell;
        } else {
            l.firstX = kPlain[static_cast<size_t>(c)].firstX;
            l.pitch = kPlain[static_cast<size_t>(c)].pitch;
        }
        l.scrolls = c > 8;
        return l;
    }
    // The prefix counts as two full-width characters, except in front of a name of no full cell.
    const qsizetype n = c == 0 ? len : len + 4;
    l.pieces = static_cast<int>(std::min<qsizetype>(n, std::numeric_limits<int>::max()));
    if (c >= 7) {
        l.firstX = 108;
        l.pitch = kCell;
        l.canvasWidth = clampedCells(n / 2) * kCell;
    } else {
        l.firstX = kPrefixed[static_cast<size_t>(c)].firstX;
        l.pitch = kPrefixed[static_cast<size_t>(c)].pitch;
    }
    l.scrolls = n / 2 > 8;
    return l;
}

QString replacedPiece(const QString& piece) {
    if (piece == QString::fromUtf8("丨")) return QString::fromUtf8("ー");
    if (piece == QString::fromUtf8("｜")) return QString::fromUtf8("－");
    if (piece == QString::fromUtf8("↓")) return QString::fromUtf8("→");
    if (piece == QString::fromUtf8("↑")) return QString::fromUtf8("←");
    return piece;
}

int firstCharCode(const QString& text) {
    if (text.isEmpty()) return kSingleByte;
    const qsizetype units = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    const QByteArray b = base::cp932::encode(text.left(units)).bytes;
    if (b.size() >= 2 && base::cp932::isLeadByte(static_cast<unsigned char>(b.at(0))))
        return static_cast<unsigned char>(b.at(0)) * 256 + static_cast<unsigned char>(b.at(1));
    return kSingleByte;
}

const char* faceFor(int fontMode, int code) {
    using ui::kFaceGothic;
    using ui::kFaceMincho;
    constexpr int kFirstKanji = 0x889F;
    switch (fontMode) {
    case 1: return kFaceMincho;
    case 2: return code < kFirstKanji ? kFaceMincho : kFaceGothic;
    case 3: return code < kFirstKanji ? kFaceGothic : kFaceMincho;
    case 4: return code >= 0x824F && code <= 0x829A ? kFaceGothic : kFaceMincho;
    default: return kFaceGothic;
    }
}

const char* prefixFaceTsugi(int mode) {
    if (mode == 0 || mode == 1) return ui::kFaceGothic;
    if (mode == 2 || mode == 3) return ui::kFaceMincho;
    return nullptr;
}

const char* prefixFaceHa(int mode) {
    if (mode == 0 || mode == 3) return ui::kFaceGothic;
    if (mode == 1 || mode == 2) return ui::kFaceMincho;
    return nullptr;
}

}  // namespace fb::controls::chimei
