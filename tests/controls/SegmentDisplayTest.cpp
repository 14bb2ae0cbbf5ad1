// The segment-digit cell, checked on its rendered face: which places are lit, and with what.

#include "SegmentReader.h"

#include "controls/segment/SegmentDisplay.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"

#include <QComboBox>
#include <QDialog>
#include <QFontInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using fb::controls::SegmentDisplay;

// Tests SegmentDisplay mainly through the picture it renders: the face image is cut into places of
// fixed width and the lit pixels are read back as text. Format properties such as ZeroMode,
// FillZero and Shift take effect at the next drawing, so the tests set them first and the value
// last. Later tests cover setter limits, storing and loading a design, and the settings dialog
// answered by a callback. The constants here are RGB, whereas the colour properties take
// 0x00BBGGRR, so a colour changed in a test must be given to the reader in RGB order.
constexpr QRgb kBack = 0x808080, kUnlit = 0x969696, kLit = 0xF8D272;  // the defaults, as RGB

// Pixel width of one place for each DegitSize. Sizes outside 1 to 3 use the 13 pixels of size 0,
// and the widths must agree with the table in SizeFollowsPlacesAndClass.
int placeWidthOf(int degitSize) {
    switch (degitSize) {
    case 1: return 17;
    case 2: return 19;
    case 3: return 11;
    default: return 13;
    }
}

// Cuts the face by the cell's current Keta and DegitSize, so both must match what was last drawn.
// A test that changes a colour has to pass the new one, or the pixels cannot be matched.
fbtest::CellReading readFace(const SegmentDisplay& d, QRgb back = kBack, QRgb unlit = kUnlit, QRgb lit = kLit) {
    return fbtest::readCell(d.face(), d.Keta(), placeWidthOf(d.DegitSize()), back, unlit, lit);
}

// Reads a face in the default colours and fails the test if the reader reports an error. Faces
// with other colours or with characters that are not segments go through readFace instead.
std::string shown(const SegmentDisplay& d) {
    const auto r = readFace(d);
    EXPECT_EQ(r.error, "");
    return r.text;
}

// One row of the format table. The expected text follows these steps: the zero mode decides what
// 0, -1 or an empty value becomes, FillZero pads the digits, Shift adds spaces on the right, and
// the rightmost keta characters remain.
struct FormatCase {
    const char* name;
    int keta, fillZero, zeroMode, shift;
    QVariant value;
    // The length must equal keta, because the reader gives one character per place.
    const char* expected;  // per place, left to right; ' ' = unlit
};

class DegitShows : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DegitShows, LitPlacesOnTheFace) {
    const FormatCase& c = GetParam();
    // Styles 0 and 1 are read as text; the fourteen-segment style has its own test, which counts
    // pixels.
    for (int style : {0, 1}) {
        SegmentDisplay d;
        d.setDegitStyle(static_cast<qint16>(style));
        d.setKeta(static_cast<qint16>(c.keta));
        d.setFillZero(static_cast<qint16>(c.fillZero));
        d.setZeroMode(static_cast<qint16>(c.zeroMode));
        d.setShift(static_cast<qint16>(c.shift));
        // Comes last because the setters above do not redraw the formatted value. Keta comes first
        // because it bounds FillZero and Shift.
        d.setValue(c.value);
        EXPECT_EQ(shown(d), c.expected) << "style " << style;
        // Value returns what was set, not the formatted text.
        EXPECT_EQ(d.Value(), c.value) << "Value reads back as set";
    }
}

// Mode 0 blanks zero and empty, mode 1 shows both as 0, mode 2 shows -1 as 0 but blanks zero, and
// mode 3 shows 0 for all three. Fill counts digits without the sign, so -5 filled to 3 is -005,
// and it rounds halves away from zero: 2.5 gives 03 and -2.5 gives -03. Numeric text keeps its
// spelling unless a fill applies. In ShiftPushesOut, 345 with three spaces after it is six
// characters, and the last four are "5" and three blanks.
const FormatCase kFormatCases[] = {
    // zero modes: empty, 0, -1, numeric text, non-numeric text
    {"Mode0Zero", 4, 0, 0, 0, 0, "    "},
    {"Mode0Empty", 4, 0, 0, 0, QString(), "    "},
    {"Mode0Unset", 4, 0, 0, 0, QVariant(), "    "},
    {"Mode0MinusOne", 4, 0, 0, 0, -1, "  -1"},
    {"Mode0ZeroText", 4, 0, 0, 0, QStringLiteral("00"), "    "},
    {"Mode1Zero", 4, 0, 1, 0, 0, "   0"},
    {"Mode1Empty", 4, 0, 1, 0, QString(), "   0"},
    {"Mode1MinusOne", 4, 0, 1, 0, -1, "  -1"},
    {"Mode1ZeroText", 4, 0, 1, 0, QStringLiteral("000"), "   0"},
    {"Mode2MinusOne", 4, 0, 2, 0, -1, "   0"},
    {"Mode2MinusOneText", 4, 0, 2, 0, QStringLiteral(" -1 "), "   0"},
    {"Mode2Zero", 4, 0, 2, 0, 0, "    "},
    {"Mode2Empty", 4, 0, 2, 0, QString(), "    "},
    {"Mode3Empty", 4, 0, 3, 0, QString(), "   0"},
    {"Mode3Zero", 4, 0, 3, 0, 0, "   0"},
    {"Mode3MinusOne", 4, 0, 3, 0, -1, "   0"},
    {"OtherModeZero", 4, 0, -1, 0, 0, "   0"},
    {"OtherModeMinusOne", 4, 0, -3, 0, -1, "  -1"},
    {"NumericTextKeptAsWritten", 4, 0, 0, 0, QStringLiteral("012"), " 012"},
    {"NonNumericTextAsIs", 4, 0, 3, 0, QStringLiteral("5-5"), " 5-5"},
    {"RouteNumberText", 4, 0, 1, 0, QStringLiteral("35"), "  35"},
    {"OrdinaryFare", 4, 0, 0, 0, 220, " 220"},
    // zero fill
    {"FillSeven", 4, 3, 1, 0, 7, " 007"},
    {"FillZeroUnderMode1", 4, 3, 1, 0, 0, " 000"},
    {"FillZeroUnderMode0StaysBlank", 4, 3, 0, 0, 0, "    "},
    {"FillNegative", 4, 3, 0, 0, -5, "-005"},
    {"FillMinusOneMode0", 4, 2, 0, 0, -1, " -01"},
    {"FillFractionRoundsUp", 4, 2, 0, 0, 2.5, "  03"},
    {"FillFractionRoundsDown", 4, 3, 0, 0, 7.4, " 007"},
    {"FillNegativeFraction", 4, 2, 0, 0, -2.5, " -03"},
    {"FillNumericText", 4, 3, 0, 0, QStringLiteral("12.6"), " 013"},
    {"FillWiderThanValueNot", 4, 1, 0, 0, 345, " 345"},
    {"FillLeavesTextAlone", 4, 4, 0, 0, QStringLiteral("5-5"), " 5-5"},
    // shift
    {"ShiftOne", 4, 0, 0, 1, 12, " 12 "},
    {"ShiftTwo", 4, 0, 0, 2, 12, "12  "},
    {"ShiftWithFill", 4, 3, 0, 1, 7, "007 "},
    {"ShiftPushesOut", 4, 0, 0, 3, 345, "5   "},
    {"ShiftOfBlank", 4, 0, 0, 2, 0, "    "},
    // longer than the places
    {"LongerLosesLeading", 2, 0, 0, 0, 345, "45"},
    {"LongerNegative", 3, 0, 0, 0, -1234, "234"},
    {"FifteenPlaces", 15, 0, 0, 0, QStringLiteral("123456789012345678"), "456789012345678"},
    {"OnePlace", 1, 0, 1, 0, 0, "0"},
};

// Test names may hold letters and digits but no spaces or punctuation, and must be unique, so the
// same goes for the name in each row.
INSTANTIATE_TEST_SUITE_P(Table, DegitShows, ::testing::ValuesIn(kFormatCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(Degit, OneSpaceIsUnlitInEveryMode) {
    // A single space differs from an empty value, which modes 1 and 3 show as 0. The range also
    // includes -1, which is kept, and 4, which the setter turns into 0.
    for (int mode = -1; mode <= 4; ++mode) {
        SegmentDisplay d;
        d.setZeroMode(static_cast<qint16>(mode));
        d.setValue(QStringLiteral(" "));
        EXPECT_EQ(shown(d), "    ") << "mode " << mode;
    }
}

TEST(Degit, SpacesInsideAValueLeaveTheirPlacesUnlit) {
    SegmentDisplay d;
    // The trailing space keeps its place: the text is not trimmed before it is aligned to the
    // right.
    d.setValue(QStringLiteral("1 2 "));
    EXPECT_EQ(shown(d), "1 2 ");
}

TEST(Degit, EveryStyleAndSizeLightsAllSegmentsOfEight) {
    for (int size = 0; size <= 3; ++size)
        for (int style : {0, 1}) {
            SegmentDisplay d;
            d.setDegitSize(static_cast<qint16>(size));
            d.setDegitStyle(static_cast<qint16>(style));
            // Together the three texts cover the ten digits and the minus sign, and 8 lights all
            // seven segments.
            d.setValue(QStringLiteral("8-10"));
            EXPECT_EQ(shown(d), "8-10") << "size " << size << " style " << style;
            d.setValue(QStringLiteral("2345"));
            EXPECT_EQ(shown(d), "2345") << "size " << size << " style " << style;
            d.setValue(QStringLiteral("6789"));
            EXPECT_EQ(shown(d), "6789") << "size " << size << " style " << style;
        }
}

// The fourteen-segment face is read by its places alone: lit or not, and only the three colours.
TEST(Degit, FourteenSegmentFaceLightsOnlyItsPlaces) {
    SegmentDisplay d;
    d.setDegitStyle(2);
    // Three characters in four places, aligned right: the first place is blank, then come 1, a
    // space and K. So the places with index 1 and 3 are lit.
    d.setValue(QStringLiteral("1 K"));
    const QImage& f = d.face();
    for (int p = 0; p < 4; ++p) {
        int lit = 0, unlit = 0;
        for (int y = 0; y < f.height(); ++y)
            for (int x = p * 13; x < (p + 1) * 13; ++x) {
                // pixel() returns an opaque alpha byte, which the colour constants lack, so it is
                // masked off before comparing.
                const QRgb c = f.pixel(x, y) & 0xFFFFFF;
                ASSERT_TRUE(c == kBack || c == kUnlit || c == kLit);
                lit += c == kLit;
                unlit += c == kUnlit;
            }
        EXPECT_EQ(lit > 0, p == 1 || p == 3) << "place " << p + 1;
        // Unlit segments stay visible in every place, including those that show a character.
        EXPECT_GT(unlit, 0) << "place " << p + 1;
    }
}

TEST(Degit, CharactersOutsideTheFaceTakeOnePlace) {
    SegmentDisplay d;
    d.setValue(QStringLiteral("円9"));
    // 円 is no segment pattern, so a reading error is allowed here and shown() would fail. Just
    // errors that begin with "stray" are refused.
    const auto r = readFace(d);
    EXPECT_EQ(r.text.substr(0, 2), "  ");
    EXPECT_EQ(r.text[3], '9');
    EXPECT_EQ(r.error.rfind("stray", 0), std::string::npos) << r.error;
    int lit = 0;
    // 円9 fills the last two of four places, so 円 stands in the third, at x from 26 to 38.
    for (int y = 0; y < d.face().height(); ++y)
        for (int x = 2 * 13; x < 3 * 13; ++x) lit += (d.face().pixel(x, y) & 0xFFFFFF) == kLit;
    EXPECT_GT(lit, 10) << "the third place shows the character";
}

// The faces keep their one-place blank under "!"; a "!" the value holds must still show.
TEST(Degit, ExclamationMarkInAValueIsLitInEveryStyle) {
    for (int style = 0; style < 3; ++style) {
        SegmentDisplay d;
        d.setDegitStyle(static_cast<qint16>(style));
        d.setValue(QStringLiteral("! !"));
        int lit[4] = {};
        // x / 13 gives the place. The index stays within 0 to 3 because the default cell is four
        // places of 13 pixels.
        for (int y = 0; y < d.face().height(); ++y)
            for (int x = 0; x < d.face().width(); ++x) lit[x / 13] += (d.face().pixel(x, y) & 0xFFFFFF) == kLit;
        EXPECT_EQ(lit[0], 0) << "style " << style;
        EXPECT_GT(lit[1], 5) << "style " << style;
        EXPECT_EQ(lit[2], 0) << "style " << style << ": a space stays unlit";
        EXPECT_GT(lit[3], 5) << "style " << style;
    }
}

TEST(Degit, FacesAreTheInstalledDsegBoldFiles) {
    const char* families[] = {"DSEG7 Classic", "DSEG7 Modern", "DSEG14 Classic"};
    for (int style = 0; style < 3; ++style) {
        const QFont f = fb::ui::fontFor(QString::fromUtf8(fb::controls::segment::faceName(style)), 40, true);
        // QFontInfo tells which font was really matched, while QFont would just repeat the name
        // asked for. A missing face replaced by another font is therefore noticed.
        const QFontInfo info(f);
        EXPECT_EQ(info.family(), QString::fromUtf8(families[style]));
        EXPECT_EQ(info.styleName(), QStringLiteral("Bold"));
    }
}

TEST(Degit, ColoursAreExact) {
    // Black, the grey and pure green read the same in either byte order. The red at the end is
    // what shows that the low byte is red.
    SegmentDisplay d;
    d.setBackColor(0x00000000);
    d.setBaseForeColor(0x00202020);
    d.setDegitForeColor(0x0000FF00);
    d.setValue(42);
    const auto r = readFace(d, 0x000000, 0x202020, 0x00FF00);
    EXPECT_EQ(r.text, "  42");
    EXPECT_EQ(r.error, "");
    d.setDegitForeColor(0x000000FF);  // 0x00BBGGRR: pure red
    EXPECT_EQ(readFace(d, 0x000000, 0x202020, 0xFF0000).text, "  42");
}

struct LimitCase {
    const char* property;
    int keta;  // set first
    int value;
    int expected;
};

// Keta outside 1 to 15 leaves the 4 in place. FillZero is cut to Keta but may be negative, and
// Shift is held within 0 to Keta - 1, so it is 0 when there is one place. ZeroMode above 3 and
// DegitSize outside 0 to 3 become 0, while a negative ZeroMode and an unknown DegitStyle are kept.
TEST(Degit, SetterLimits) {
    const LimitCase cases[] = {
        {"Keta", 4, 0, 4},      {"Keta", 4, -3, 4},      {"Keta", 4, 16, 4},     {"Keta", 4, 15, 15},
        {"Keta", 4, 1, 1},      {"FillZero", 4, 6, 4},   {"FillZero", 4, 2, 2},  {"FillZero", 4, -2, -2},
        {"Shift", 4, 9, 3},     {"Shift", 4, -2, 0},     {"Shift", 4, 3, 3},     {"Shift", 1, 1, 0},
        {"ZeroMode", 4, 7, 0},  {"ZeroMode", 4, 4, 0},   {"ZeroMode", 4, 3, 3},  {"ZeroMode", 4, -1, -1},
        {"DegitSize", 4, 5, 0}, {"DegitSize", 4, -1, 0}, {"DegitSize", 4, 3, 3}, {"DegitStyle", 4, 9, 9},
    };
    for (const auto& c : cases) {
        SegmentDisplay d;
        d.setKeta(static_cast<qint16>(c.keta));
        // setProperty returns false for a name that is not a declared property, so a misspelled
        // name stops the test instead of being stored as a dynamic property.
        ASSERT_TRUE(d.setProperty(c.property, c.value)) << c.property;
        EXPECT_EQ(d.property(c.property).toInt(), c.expected) << c.property << " = " << c.value;
    }
}

TEST(Degit, SizeFollowsPlacesAndClass) {
    const struct {
        int size;
        int w, h;
    } classes[] = {{0, 13, 20}, {1, 17, 26}, {2, 19, 29}, {3, 11, 15}, {5, 13, 20}};
    for (const auto& c : classes) {
        SegmentDisplay d;
        d.setDegitSize(static_cast<qint16>(c.size));
        d.setKeta(2);
        EXPECT_EQ(d.size(), QSize(2 * c.w, c.h)) << "class " << c.size;
        EXPECT_EQ(d.face().size(), QSize(2 * c.w, c.h));
        d.setKeta(4);
        EXPECT_EQ(d.size(), QSize(4 * c.w, c.h));
    }
}

TEST(Degit, FormatSettersWaitForTheNextValue) {
    SegmentDisplay d;
    d.setValue(7);
    ASSERT_EQ(shown(d), "   7");
    const QImage before = d.face();
    d.setFillZero(3);
    d.setShift(1);
    d.setZeroMode(1);
    d.setUserSet(false);
    EXPECT_EQ(d.face(), before);
    // Setting the same value again must still redraw. Then 7 is filled to 007 and shifted by one,
    // giving "007 ".
    d.setValue(d.Value());
    EXPECT_EQ(shown(d), "007 ");

    SegmentDisplay z;
    z.setValue(0);
    z.setZeroMode(1);
    EXPECT_EQ(shown(z), "    ");
    // The colour does not change here, yet the setter redraws, and the waiting mode 1 turns the
    // blank into 0.
    z.setDegitForeColor(z.DegitForeColor());  // any redrawing property applies it too
    EXPECT_EQ(shown(z), "   0");
}

TEST(Degit, ResetDegitLampTestAndBlankKeepTheFormats) {
    SegmentDisplay d;
    d.setZeroMode(3);
    d.setFillZero(4);
    d.setShift(2);
    // The lamp test ignores the formats while it draws: a shift of 2 would otherwise leave the
    // last two places unlit. It also replaces Value with the eights.
    d.ResetDegit(true);
    EXPECT_EQ(shown(d), "8888");
    EXPECT_EQ(d.Value(), QVariant(QStringLiteral("8888")));
    EXPECT_EQ(d.ZeroMode(), 3);
    EXPECT_EQ(d.FillZero(), 4);
    EXPECT_EQ(d.Shift(), 2);
    // An empty value in mode 3 would show 0, so the blank too is drawn with the formats set aside
    // and put back afterwards.
    d.ResetDegit(false);
    EXPECT_EQ(shown(d), "    ");
    EXPECT_EQ(d.Value(), QVariant(QString()));
    EXPECT_EQ(d.ZeroMode(), 3);
    EXPECT_EQ(d.FillZero(), 4);
    EXPECT_EQ(d.Shift(), 2);
    // Lowering Keta leaves FillZero at 4 for now; the cut to 2 comes when ResetDegit restores it.
    d.setKeta(2);
    d.ResetDegit(true);
    EXPECT_EQ(shown(d), "88");
    EXPECT_EQ(d.FillZero(), 2) << "restored through the setter, so bounded by the places";
}

TEST(Degit, DoubleClickRaisesDblClickOnly) {
    SegmentDisplay d;
    QSignalSpy spy(&d, &SegmentDisplay::DblClick);
    d.show();
    // The simulated double click also contains ordinary presses and releases, yet DblClick must
    // come once.
    QTest::mouseDClick(&d, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
}

TEST(Degit, SettersMarkChanged) {
    SegmentDisplay d;
    QSignalSpy spy(&d, &SegmentDisplay::PropertyChanged);
    d.setShift(1);
    d.setValue(3);
    ASSERT_EQ(spy.count(), 2);
    // The signal carries the property's name as a C string, compared here by content, and the
    // signals arrive in the order of the setter calls.
    EXPECT_STREQ(spy.at(0).at(0).value<const char*>(), "Shift");
}

TEST(Degit, StoredDesignKeepsOnlyNonDefaultsAndLoadsWithoutLimits) {
    SegmentDisplay d;
    EXPECT_TRUE(d.storedProperties().isEmpty());
    d.setValue(QStringLiteral("0"));
    d.setUserSet(false);
    d.setKeta(2);
    const QVariantMap m = d.storedProperties();
    // QVariantMap sorts its keys, so the order is alphabetical and not the order of setting. Value
    // is kept because the text "0" is not the number 0.
    EXPECT_EQ(m.keys(), (QStringList{"Keta", "UserSet", "Value"}));
    EXPECT_EQ(m.value("Value").typeId(), QMetaType::QString);

    SegmentDisplay e;
    // Loading goes past the setters' limits: setKeta would refuse 20, but here it is kept as
    // stored. Keys that are absent, such as BackColor, have their defaults.
    e.loadStoredProperties({{"Keta", 20}, {"ZeroMode", 9}, {"Shift", 30}, {"Value", 12}});
    EXPECT_EQ(e.Keta(), 20);
    EXPECT_EQ(e.ZeroMode(), 9);
    EXPECT_EQ(e.Shift(), 30);
    EXPECT_EQ(e.BackColor(), SegmentDisplay::kDefaultBackColor);
    e.DrawDegit();  // damaged values still draw, limited to what a cell can hold
    // Drawing limits itself to 15 places, 195 pixels, although Keta still reports 20.
    EXPECT_EQ(e.face().width(), 15 * 13);
}

TEST(Degit, StoredDesignLeavesOutTheNumberZeroOfAnyWidth) {
    // The number zero is left out whatever its numeric type. The text "0", an empty string and
    // false are different values and are stored, and 0.5 shows that the value is not cut to an
    // integer before the test.
    const struct {
        QVariant value;
        bool stored;
    } cases[] = {
        {QVariant(0), false},         {QVariant(qint16(0)), false},
        {QVariant(qint64(0)), false}, {QVariant(0.0), false},
        {QVariant(qint16(-1)), true}, {QVariant(0.5), true},
        {QStringLiteral("0"), true},  {QString(), true},
        {QVariant(false), true},
    };
    for (const auto& c : cases) {
        SegmentDisplay d;
        d.setValue(c.value);
        EXPECT_EQ(d.storedProperties().contains("Value"), c.stored)
            << c.value.typeName() << " " << c.value.toString().toStdString();
    }
}

TEST(Degit, LoadingAppliesOnlyTheBackColorToTheSurface) {
    SegmentDisplay d;
    d.setValue(42);
    ASSERT_EQ(shown(d), "  42");
    const QSize size = d.size();
    // In 0x00BBGGRR this colour is blue 0x10, green 0x20 and red 0x30, which is why the fill below
    // has the order 0x30, 0x20, 0x10.
    d.loadStoredProperties({{"BackColor", 0x00102030u}, {"Keta", 2}, {"Value", 7}});
    // Wiped to the new colour, neither resized nor drawn.
    EXPECT_EQ(d.size(), size);
    QImage wiped(d.face().size(), QImage::Format_RGB32);
    wiped.fill(qRgb(0x30, 0x20, 0x10));
    EXPECT_EQ(d.face(), wiped);
    QImage shot(d.size(), QImage::Format_RGB32);
    // Rendering the widget checks that painting shows the wiped face and does not draw the loaded
    // value on its own.
    d.render(&shot);
    EXPECT_EQ(shot, wiped);
    // The next drawing change draws the loaded state.
    d.setDegitForeColor(SegmentDisplay::kDefaultDegitForeColor);
    // The face now has the two loaded places and the value 7. The reader takes the background in
    // RGB order, hence 0x302010.
    EXPECT_EQ(readFace(d, 0x302010).text, " 7");
}

// The settings dialog answered by the test as a person would.
TEST(Degit, ShowSetDlgConfirmedStoresTheAnswerAndRedraws) {
    SegmentDisplay d;
    d.setValue(-1);
    ASSERT_EQ(shown(d), "  -1");
    std::string previewShown;
    // The answer must be in place before ShowSetDlg is called, because that call returns after the
    // dialog has been answered.
    fb::ui::ScopedDialogAnswer answer([&](QDialog& dlg) {
        auto* mode2 = dlg.findChild<QRadioButton*>("optZeroMode_2");
        auto* shift = dlg.findChild<QSpinBox*>("spnShift");
        auto* fill = dlg.findChild<QSpinBox*>("spnFillZero");
        ASSERT_TRUE(mode2 && shift && fill);
        EXPECT_TRUE(dlg.findChild<QRadioButton*>("optZeroMode_0")->isChecked());
        // Both maxima come from the four places: Shift may go to Keta - 1 and FillZero to Keta.
        EXPECT_EQ(shift->maximum(), 3);
        EXPECT_EQ(fill->maximum(), 4);
        mode2->click();
        shift->setValue(9);  // bounded by the places
        fill->setValue(2);
        auto* sample = dlg.findChild<QComboBox*>("cboSample");
        sample->setCurrentIndex(sample->findText("-1"));
        // The preview belongs to the dialog, so its text is copied out before OK closes it.
        previewShown = shown(*dlg.findChild<SegmentDisplay*>("preview"));
        dlg.findChild<QPushButton*>("cmdOK")->click();
    });
    EXPECT_EQ(d.ShowSetDlg(), 1);
    EXPECT_EQ(previewShown, "0   ");  // -1 as 0, zero-filled to 00, three spaces after, cut to four
    EXPECT_EQ(d.ZeroMode(), 2);
    EXPECT_EQ(d.Shift(), 3);
    EXPECT_EQ(d.FillZero(), 2);
    // Picking a sample affects the preview alone; the cell keeps its own value.
    EXPECT_EQ(d.Value(), QVariant(-1));
    // The confirmed answer is drawn without a new setValue, unlike a change through the single
    // format setters.
    EXPECT_EQ(shown(d), "0   ");
}

TEST(Degit, ShowSetDlgCancelledChangesNothing) {
    SegmentDisplay d;
    // Formats first, then the value, so the picture saved below already shows mode 1 and shift 1:
    // a 0 in the third place.
    d.setZeroMode(1);
    d.setShift(1);
    d.setValue(0);
    const QImage before = d.face();
    fb::ui::ScopedDialogAnswer answer([](QDialog& dlg) {
        // The controls are changed before Cancel, so the checks below show that these edits stay
        // in the dialog.
        dlg.findChild<QRadioButton*>("optZeroMode_3")->click();
        dlg.findChild<QSpinBox*>("spnFillZero")->setValue(4);
        dlg.findChild<QPushButton*>("cmdCancel")->click();
    });
    EXPECT_EQ(d.ShowSetDlg(), 0);
    EXPECT_EQ(d.ZeroMode(), 1);
    EXPECT_EQ(d.Shift(), 1);
    EXPECT_EQ(d.FillZero(), 0);
    EXPECT_EQ(d.face(), before);
}

}  // namespace
