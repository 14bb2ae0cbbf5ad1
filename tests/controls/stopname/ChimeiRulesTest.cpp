// Layout of names with and without the prefix, face choice and replacements.

#include "controls/stopname/ChimeiRules.h"
#include "ui/Fonts.h"

#include <gtest/gtest.h>

using namespace fb::controls::chimei;

namespace {

struct LayoutCase {
    int c;
    int firstX, pitch, width, left;
    int pxFirstX, pxPitch, pxWidth, pxLeft;
};

// c full-width characters: without the prefix, then with it.
constexpr LayoutCase kLayouts[] = {
    {0, 0, 0, 432, 0, 0, 0, 432, 0},         {1, 188, 0, 432, 0, 242, 0, 432, 0},
    {2, 135, 108, 432, 0, 188, 108, 432, 0}, {3, 81, 108, 432, 0, 162, 81, 432, 0},
    {4, 67, 81, 432, 0, 135, 72, 432, 0},    {5, 27, 81, 432, 0, 135, 54, 432, 0},
    {6, 21, 66, 432, 0, 108, 54, 432, 0},    {7, 18, 57, 432, 0, 108, 54, 486, 0},
    {8, 0, 54, 432, 0, 108, 54, 540, 0},     {9, 0, 54, 486, 432, 108, 54, 594, 432},
};

TEST(ChimeiLayout, TableForFullWidthNames) {
    for (const auto& t : kLayouts) {
        SCOPED_TRACE(t.c);
        const Layout plain = layoutFor(2 * t.c, false);
        EXPECT_EQ(plain.firstX, t.firstX);
        EXPECT_EQ(plain.pitch, t.pitch);
        EXPECT_EQ(plain.canvasWidth, t.width);
        EXPECT_EQ(plain.canvasLeft, t.left);
        EXPECT_EQ(plain.pieces, 2 * t.c);
        EXPECT_EQ(plain.scrolls, t.c >= 9);

        const Layout px = layoutFor(2 * t.c, true);
        EXPECT_EQ(px.firstX, t.pxFirstX);
        EXPECT_EQ(px.pitch, t.pxPitch);
        EXPECT_EQ(px.canvasWidth, t.pxWidth);
        EXPECT_EQ(px.canvasLeft, t.pxLeft);
        EXPECT_EQ(px.pieces, t.c == 0 ? 0 : 2 * t.c + 4);
        EXPECT_EQ(px.scrolls, t.c >= 7);
    }
}

TEST(ChimeiLayout, OddByteCounts) {
    // Two half-width characters share one cell at 188; one byte alone sits at 0.
    EXPECT_EQ(layoutFor(2, false).firstX, 188);
    const Layout one = layoutFor(1, false);
    EXPECT_EQ(one.firstX, 0);
    EXPECT_EQ(one.pieces, 1);
    // With the prefix a single byte keeps N = L and lands on the 「次」 cell.
    const Layout onePx = layoutFor(1, true);
    EXPECT_EQ(onePx.firstX, 0);
    EXPECT_EQ(onePx.pieces, 1);
    EXPECT_FALSE(onePx.scrolls);
    // 17 bytes: still eight cells, not scrolling; 19 bytes scroll on nine cells.
    EXPECT_FALSE(layoutFor(17, false).scrolls);
    EXPECT_EQ(layoutFor(17, false).canvasWidth, 432);
    EXPECT_TRUE(layoutFor(19, false).scrolls);
    EXPECT_EQ(layoutFor(19, false).canvasWidth, 486);
    // Behind the prefix 13 bytes (c = 6) give N = 17: eight cells, still.
    EXPECT_FALSE(layoutFor(13, true).scrolls);
    EXPECT_EQ(layoutFor(15, true).canvasWidth, 486);
    EXPECT_TRUE(layoutFor(15, true).scrolls);
}

TEST(ChimeiLayout, LongNameCanvasGrowsWithTheName) {
    EXPECT_EQ(layoutFor(40, false).canvasWidth, 20 * 54);
    EXPECT_EQ(layoutFor(40, true).canvasWidth, 22 * 54);
    EXPECT_EQ(layoutFor(0, true).pieces, 0);
}

TEST(ChimeiRules, Replacements) {
    EXPECT_EQ(replacedPiece(QString::fromUtf8("丨")), QString::fromUtf8("ー"));
    EXPECT_EQ(replacedPiece(QString::fromUtf8("｜")), QString::fromUtf8("－"));
    EXPECT_EQ(replacedPiece(QString::fromUtf8("↓")), QString::fromUtf8("→"));
    EXPECT_EQ(replacedPiece(QString::fromUtf8("↑")), QString::fromUtf8("←"));
    // Only a piece that is exactly the character.
    EXPECT_EQ(replacedPiece(QStringLiteral("|")), QStringLiteral("|"));
    EXPECT_EQ(replacedPiece(QString::fromUtf8("駅")), QString::fromUtf8("駅"));
}

TEST(ChimeiRules, CodeOfFirstCharacter) {
    EXPECT_EQ(firstCharCode(QString::fromUtf8("亜")), 0x889F);
    EXPECT_EQ(firstCharCode(QString::fromUtf8("Ａ")), 0x8260);
    EXPECT_EQ(firstCharCode(QString::fromUtf8("あい")), 0x82A0);
    EXPECT_EQ(firstCharCode(QStringLiteral("A")), kSingleByte);
    EXPECT_EQ(firstCharCode(QString::fromUtf8("ｱ")), kSingleByte);
    EXPECT_EQ(firstCharCode(QString()), kSingleByte);
}

TEST(ChimeiRules, FaceByModeAndCode) {
    const std::string G = fb::ui::kFaceGothic, M = fb::ui::kFaceMincho;
    struct Case {
        int mode;
        int code;
        std::string face;
    };
    const Case cases[] = {
        {0, 0x889F, G},      {0, 0x82A0, G}, {7, 0x82A0, G},      {-1, 0x889F, G}, {1, 0x889F, M},
        {1, kSingleByte, M}, {2, 0x889F, G}, {2, 0x889E, M},      {2, 0x82A0, M},  {2, kSingleByte, G},
        {3, 0x889F, M},      {3, 0x82A0, G}, {3, kSingleByte, M}, {4, 0x824F, G},  {4, 0x829A, G},
        {4, 0x8260, G},      {4, 0x824E, M}, {4, 0x829B, M},      {4, 0x889F, M},  {4, kSingleByte, M},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << std::hex << c.code);
        EXPECT_EQ(faceFor(c.mode, c.code), c.face);
    }
}

TEST(ChimeiRules, PrefixFaces) {
    const std::string G = fb::ui::kFaceGothic, M = fb::ui::kFaceMincho;
    EXPECT_EQ(prefixFaceTsugi(0), G);
    EXPECT_EQ(prefixFaceHa(0), G);
    EXPECT_EQ(prefixFaceTsugi(1), G);
    EXPECT_EQ(prefixFaceHa(1), M);
    EXPECT_EQ(prefixFaceTsugi(2), M);
    EXPECT_EQ(prefixFaceHa(2), M);
    EXPECT_EQ(prefixFaceTsugi(3), M);
    EXPECT_EQ(prefixFaceHa(3), G);
    EXPECT_EQ(prefixFaceTsugi(4), nullptr);
    EXPECT_EQ(prefixFaceHa(-1), nullptr);
}

}  // namespace
