// The value-to-places rules of the digit cell, without drawing.

#include "controls/segment/SegmentText.h"

#include <gtest/gtest.h>

namespace {

using namespace fb::controls::segment;

TEST(DegitFormat, NumericInTheBoardsSense) {
    const struct {
        QVariant v;
        bool numeric;
        double value;
    } cases[] = {
        {12, true, 12},
        {-1, true, -1},
        {2.5, true, 2.5},
        {QStringLiteral("007"), true, 7},
        {QStringLiteral(" -1 "), true, -1},
        {QStringLiteral("1E3"), true, 1000},
        {QStringLiteral(".5"), true, 0.5},
        {QStringLiteral("+3"), true, 3},
        {QStringLiteral(""), false, 0},
        {QStringLiteral(" "), false, 0},
        {QStringLiteral("5-5"), false, 0},
        {QStringLiteral("12a"), false, 0},
        {QStringLiteral("-"), false, 0},
        {QVariant(), false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isNumeric(c.v), c.numeric) << c.v.toString().toStdString();
        EXPECT_DOUBLE_EQ(numericValue(c.v), c.value) << c.v.toString().toStdString();
    }
}

TEST(DegitFormat, ZeroModeReplacementsKeepTheirKind) {
    // mode 2 turns -1 into the number 0, never tested again; blank is the empty text
    EXPECT_EQ(applyZeroMode(-1, 2), QVariant(0));
    EXPECT_EQ(applyZeroMode(0, 2), QVariant(QString()));
    EXPECT_EQ(applyZeroMode(QString(), 2), QVariant(QString()));
    EXPECT_EQ(applyZeroMode(QVariant(), 1), QVariant(0));
    EXPECT_EQ(applyZeroMode(QStringLiteral("-1"), 0), QVariant(QStringLiteral("-1")));
    EXPECT_EQ(applyZeroMode(QStringLiteral(" "), 3), QVariant(QStringLiteral(" ")));
}

TEST(DegitFormat, VisibleText) {
    const struct {
        QVariant v;
        FormatParams p;
        const char* text;
    } cases[] = {
        {7, {4, 3, 1, 0}, "007"},
        {-5, {4, 3, 0, 0}, "-005"},
        {-0.4, {4, 2, 0, 0}, "00"},
        {QStringLiteral("0012"), {4, 2, 0, 0}, "12"},
        {QStringLiteral("123456789012345678901"), {15, 3, 0, 0}, "789012345678901"},
        {12, {4, 0, 0, 2}, "12  "},
        {1.5, {4, 0, 0, 0}, "1.5"},
        {12, {4, -3, 0, 0}, "12"},
        {true, {4, 0, 0, 0}, "True"},
        {345, {2, 0, 0, 0}, "45"},
        {QString::fromUtf8("運賃𠮷9"), {2, 0, 0, 0}, "𠮷9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(visibleText(c.v, c.p), QString::fromUtf8(c.text)) << c.v.toString().toStdString();
}

TEST(DegitFormat, PlacesAlwaysNumberKeta) {
    EXPECT_EQ(placeChars(12, {4, 0, 0, 0}), U"  12");
    EXPECT_EQ(placeChars(QString::fromUtf8("𠮷9"), {3, 0, 0, 0}), U" 𠮷9");
    EXPECT_EQ(placeChars(0, {0, 0, 1, 0}), U"");
    EXPECT_EQ(placeChars(5, {99, 0, 0, 0}).size(), 15u);
    EXPECT_EQ(placeChars(5, {4, 0, 0, 30000}), U"    ");
}

TEST(DegitFormat, SizeClassesAndFaces) {
    EXPECT_EQ(sizeClass(0).placeWidth * 15, 195);
    EXPECT_EQ(sizeClass(1).height, 26);
    EXPECT_EQ(sizeClass(2).placeWidth, 19);
    EXPECT_EQ(sizeClass(3).height, 15);
    EXPECT_EQ(sizeClass(7).placeWidth, 13);
    EXPECT_STREQ(faceName(1), "M_DegitB");
    EXPECT_STREQ(faceName(2), "M_DegitC");
    EXPECT_STREQ(faceName(-4), "M_DegitA");
}

TEST(DegitFormat, RenderProfile) {
    const struct {
        int platform, major;
        int extra;
        bool bold;
    } cases[] = {
        {1, 4, 1, false}, {1, 5, 1, false}, {2, 4, 1, false}, {2, 5, 0, true}, {2, 10, 0, true},
    };
    for (const auto& c : cases) {
        const RenderProfile p = renderProfileFor(c.platform, c.major);
        EXPECT_EQ(p.charExtra, c.extra);
        EXPECT_EQ(p.bold, c.bold);
    }
    EXPECT_EQ(currentRenderProfile().charExtra, 0);
    EXPECT_TRUE(currentRenderProfile().bold);
}

}  // namespace
