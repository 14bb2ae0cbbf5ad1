// What the display draws: dots from an independent rendering of each glyph, faces, replacements,
// byte cutting, the prefix, colours and the stored properties.

#include "controls/stopname/StopNameDisplay.h"
#include "ui/Fonts.h"
#include "ui/QtColour.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>

using fb::controls::PlainStopNameDisplay;
using fb::controls::StopNameDisplay;

namespace {

using Grid = std::array<std::array<bool, 18>, 18>;

// FreeType's own monochrome rendering of one character, placed as the display places it: the top
// of the text cell at row `top`, the pen at column 0.
class FreeTypeGlyphs {
public:
    FreeTypeGlyphs() { FT_Init_FreeType(&lib_); }
    ~FreeTypeGlyphs() {
        for (auto& [k, f] : faces_) FT_Done_Face(f);
        FT_Done_FreeType(lib_);
    }
    Grid render(const char* family, char32_t ch, int px, int top = 0) {
        FT_Face face = faceOf(family);
        Grid g{};
        if (!face) return g;
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) return g;
        // The text cell's ascent from the font's own metrics, scaled and rounded.
        const int ascent = static_cast<int>((static_cast<long>(face->ascender) * px * 2 + face->units_per_EM) /
                                            (2 * face->units_per_EM));
        const FT_Bitmap& bm = face->glyph->bitmap;
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned col = 0; col < bm.width; ++col) {
                const unsigned char* row = bm.buffer + static_cast<long>(r) * bm.pitch;
                if (!(row[col / 8] & (0x80 >> (col % 8)))) continue;
                const int x = face->glyph->bitmap_left + static_cast<int>(col);
                const int y = top + ascent - face->glyph->bitmap_top + static_cast<int>(r);
                if (x >= 0 && x < 18 && y >= 0 && y < 18) g[y][x] = true;
            }
        return g;
    }

private:
    FT_Face faceOf(const char* family) {
        auto it = faces_.find(family);
        if (it != faces_.end()) return it->second;
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family));
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        FcPattern* match = FcFontMatch(nullptr, pat, &res);
        FT_Face face = nullptr;
        FcChar8* file = nullptr;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            FT_New_Face(lib_, reinterpret_cast<const char*>(file), 0, &face);
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pat);
        faces_[family] = face;
        return face;
    }
    FT_Library lib_ = nullptr;
    std::map<std::string, FT_Face> faces_;
};

FreeTypeGlyphs& ft() {
    static FreeTypeGlyphs g;
    return g;
}

// The dots of the cell at (x, 0) of the canvas in a colour; dots are read at their top-left pixel.
Grid cellDots(const QImage& canvas, int x, quint32 colour) {
    Grid g{};
    const QRgb want = fb::ui::toQRgb(colour);
    for (int Y = 0; Y < 18; ++Y)
        for (int X = 0; X < 18; ++X) {
            const int px = x + 3 * X, py = 3 * Y;
            if (px >= 0 && px + 1 < canvas.width()) g[Y][X] = canvas.pixel(px, py) == want;
        }
    return g;
}

int count(const Grid& g) {
    int n = 0;
    for (const auto& r : g)
        for (bool b : r) n += b;
    return n;
}

int lit(const QImage& img, quint32 colour, QRect area = {}) {
    if (area.isNull()) area = img.rect();
    const QRgb want = fb::ui::toQRgb(colour);
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += img.pixel(x, y) == want;
    return n;
}

constexpr quint32 kFore = 0x00BEFF;
const char* const kGothic = "IPAGothic";
const char* const kMincho = "IPAMincho";

// The single character text shown in the first cell: the dots of drawnAs in the Gothic face, each
// a 2 x 2 square at a 3-pixel pitch with a background gap between.
void expectDrawnAs(const char* text, char32_t drawnAs, int minDots) {
    SCOPED_TRACE(text);
    PlainStopNameDisplay d;
    d.SetChimei(QString::fromUtf8(text));
    const Grid want = ft().render(kGothic, drawnAs, 19);
    ASSERT_GT(count(want), minDots);
    EXPECT_EQ(cellDots(d.canvas(), 188, kFore), want);
    EXPECT_EQ(lit(d.canvas(), kFore), 4 * count(want));
}

TEST(ChimeiDots, DotsAreTheBlackPixelsOfTheGlyph) {
    // A kanji, a kana, a full-width letter, a half-width pair.
    struct Case {
        const char* text;
        char32_t ch;
    };
    for (const Case& c : {Case{"駅", U'駅'}, Case{"あ", U'あ'}, Case{"Ｒ", U'Ｒ'}, Case{"次", U'次'}})
        expectDrawnAs(c.text, c.ch, 10);
}

TEST(ChimeiDots, DrawDot54AtAnyPlaceAndClipped) {
    PlainStopNameDisplay d;
    d.DrawDot54(10, 1, QString::fromUtf8("口"));
    const Grid want = ft().render(kGothic, U'口', 19);
    int n = 0;
    for (int Y = 0; Y < 18; ++Y)
        for (int X = 0; X < 18; ++X)
            if (want[Y][X]) {
                ++n;
                EXPECT_EQ(d.canvas().pixel(10 + 3 * X + 1, 1 + 3 * Y + 1), fb::ui::toQRgb(kFore));
            }
    EXPECT_GT(n, 0);
    // Off the canvas nothing breaks.
    d.DrawDot54(420, 40, QString::fromUtf8("口"));
    d.DrawDot54(-2000000000, 2000000000, QString::fromUtf8("口"));
    d.DrawDot54(0, 0, QString());
}

TEST(ChimeiDots, ReplacedCharacters) {
    struct Case {
        const char* text;
        char32_t drawnAs;
    };
    for (const Case& c : {Case{"丨", U'ー'}, Case{"｜", U'－'}, Case{"↓", U'→'}, Case{"↑", U'←'}})
        expectDrawnAs(c.text, c.drawnAs, 0);
}

TEST(ChimeiDots, FaceByFontModeAndCode) {
    struct Case {
        int mode;
        const char* text;
        char32_t ch;
        const char* family;
    };
    const Case cases[] = {
        {0, "駅", U'駅', kGothic}, {1, "駅", U'駅', kMincho}, {1, "あ", U'あ', kMincho}, {2, "駅", U'駅', kGothic},
        {2, "あ", U'あ', kMincho}, {3, "駅", U'駅', kMincho}, {3, "あ", U'あ', kGothic}, {4, "Ｒ", U'Ｒ', kGothic},
        {4, "駅", U'駅', kMincho}, {4, "あ", U'あ', kMincho}, {9, "あ", U'あ', kGothic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.text);
        PlainStopNameDisplay d;
        d.setFontMode(static_cast<qint16>(c.mode));
        d.SetChimei(QString::fromUtf8(c.text));
        const Grid got = cellDots(d.canvas(), 188, kFore);
        EXPECT_EQ(got, ft().render(c.family, c.ch, 19));
        const char* other = c.family == kGothic ? kMincho : kGothic;
        EXPECT_NE(got, ft().render(other, c.ch, 19));
    }
}

TEST(ChimeiDots, BoldThickensTheName) {
    PlainStopNameDisplay plain, bold;
    bold.setFontBold(true);
    plain.SetChimei(QString::fromUtf8("市役所前"));
    bold.SetChimei(QString::fromUtf8("市役所前"));
    EXPECT_GT(lit(bold.canvas(), kFore), lit(plain.canvas(), kFore) * 11 / 10);
}

TEST(ChimeiDots, CellsOfANameFollowTheLayout) {
    PlainStopNameDisplay d;
    d.SetChimei(QString::fromUtf8("口口"));
    const Grid box = ft().render(kGothic, U'口', 19);
    EXPECT_EQ(cellDots(d.canvas(), 135, kFore), box);
    EXPECT_EQ(cellDots(d.canvas(), 243, kFore), box);
    EXPECT_EQ(lit(d.canvas(), kFore), 8 * count(box));
    // Eight characters fill the width exactly and stand still.
    d.SetChimei(QString::fromUtf8("口口口口口口口口"));
    EXPECT_FALSE(d.isScrolling());
    EXPECT_EQ(d.canvasWidth(), 432);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(cellDots(d.canvas(), 54 * i, kFore), box) << i;
}

TEST(ChimeiDots, OddByteCountsAndHalfWidthPairs) {
    // Two half-width characters share the cell at 188.
    PlainStopNameDisplay d;
    d.SetChimei(QStringLiteral("AB"));
    EXPECT_GT(lit(d.canvas(), kFore, QRect(188, 0, 54, 56)), 0);
    EXPECT_EQ(lit(d.canvas(), kFore), lit(d.canvas(), kFore, QRect(188, 0, 54, 56)));
    // A single byte sits at x 0.
    d.SetChimei(QStringLiteral("A"));
    EXPECT_EQ(lit(d.canvas(), kFore), lit(d.canvas(), kFore, QRect(0, 0, 54, 56)));
    EXPECT_GT(lit(d.canvas(), kFore), 0);
    // Three bytes (c = 1, pitch 0): the last byte lands on top of the first cell.
    d.SetChimei(QString::fromUtf8("口A"));
    EXPECT_EQ(lit(d.canvas(), kFore), lit(d.canvas(), kFore, QRect(188, 0, 54, 56)));
    // Five bytes (c = 2): the odd byte takes the next cell position, 135 + 2 x 108.
    d.SetChimei(QString::fromUtf8("口口A"));
    EXPECT_GT(lit(d.canvas(), kFore, QRect(351, 0, 54, 56)), 0);
    // A half-width character in front shifts the cutting; halves of a character draw nothing.
    d.SetChimei(QString::fromUtf8("A駅前"));
    EXPECT_FALSE(d.isScrolling());
    d.SetChimei(QString::fromUtf8("ｱｲｳ"));
    EXPECT_GT(lit(d.canvas(), kFore), 0);
}

TEST(ChimeiDots, TextWithoutACp932FormOrVeryLongDrawsSafely) {
    StopNameDisplay d;
    d.setClock([] { return 0; });
    d.setTsugiwaMode(1);
    // Characters without a CP932 form count as one byte each and draw as what they encode to.
    d.SetChimei(QString::fromUtf8("😀駅"));
    EXPECT_FALSE(d.isScrolling());
    d.SetChimei(QString(QChar(0xD800)) + QString::fromUtf8("前"));
    d.SetChimei(QStringLiteral("\t\r\n\x01"));
    d.SetChimei(QString(QChar(QChar::ReplacementCharacter)).repeated(5));
    // Past the length limit: the prefix and the first 256 characters.
    d.SetChimei(QString::fromUtf8("中").repeated(2000));
    EXPECT_EQ(d.canvasWidth(), 258 * 54);
    EXPECT_TRUE(d.isScrolling());
    EXPECT_EQ(cellDots(d.canvas(), 54 * 257, kFore), ft().render(kGothic, U'中', 19));
}

TEST(ChimeiDots, AnOverlongNameIsDrawnUpToTheLimit) {
    // A damaged fare file can hold a name of 65535 bytes; the canvas stays a few megabytes and the
    // first 256 characters are drawn as they would be without the limit.
    struct Case {
        int tsugiwaMode;
        QString name;
        int cells;      // canvas width in cells
        int lastDrawn;  // x of the last cell that holds a character
    };
    const QString box = QString::fromUtf8("口");
    const Case cases[] = {
        {0, box.repeated(40), 40, 54 * 39},  // a long real name is drawn whole
        {0, box.repeated(256), 256, 54 * 255},
        {0, box.repeated(257), 256, 54 * 255},
        {0, box.repeated(32767), 256, 54 * 255},
        {2, box.repeated(256), 258, 108 + 54 * 255},
        {2, box.repeated(32767), 258, 108 + 54 * 255},
        {0, QStringLiteral("AB") + box.repeated(32766), 256, 54 * 255},  // 65534 bytes, pairs kept
    };
    const Grid glyph = ft().render(kGothic, U'口', 19);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tsugiwaMode << " " << c.name.size());
        StopNameDisplay d;
        d.setClock([] { return 0; });
        d.setTsugiwaMode(static_cast<qint16>(c.tsugiwaMode));
        d.SetChimei(c.name);
        EXPECT_EQ(d.canvasWidth(), c.cells * 54);
        EXPECT_TRUE(d.isScrolling());
        EXPECT_EQ(cellDots(d.canvas(), c.lastDrawn, kFore), glyph);
        // Nothing past the last drawn cell.
        const int after = c.lastDrawn + 54;
        if (after < d.canvasWidth()) {
            EXPECT_EQ(lit(d.canvas(), kFore, QRect(after, 0, d.canvasWidth() - after, 56)), 0);
        }
    }
}

TEST(ChimeiColours, BackColorWipesForeColorOnlyAfterward) {
    PlainStopNameDisplay d;
    d.SetChimei(QString::fromUtf8("駅"));
    const int dots = lit(d.canvas(), kFore);
    d.setForeColor(0x0000FF);
    EXPECT_EQ(lit(d.canvas(), kFore), dots);
    d.setBackColor(0x404040);
    EXPECT_EQ(lit(d.canvas(), 0x404040), d.canvas().width() * d.canvas().height());
    d.SetChimei(QString::fromUtf8("駅"));
    EXPECT_EQ(lit(d.canvas(), 0x0000FF), dots);
}

TEST(ChimeiColours, WidgetShowsTheCanvasOnePixelUpOverTheFrame) {
    PlainStopNameDisplay d;
    d.setBackColor(0x404040);
    d.SetChimei(QString::fromUtf8("口口口口口口口口"));
    QImage shot(432, 56, QImage::Format_RGB32);
    d.render(&shot);
    EXPECT_EQ(shot.copy(0, 0, 432, 55), d.canvas().copy(0, 1, 432, 55));
}

// --- the prefix ------------------------------------------------------------------------------

constexpr quint32 kPrefix = 0x79B9FF;

TEST(ChimeiPrefix, PositionsSizesAndFaces) {
    struct Case {
        int mode;
        int fontMode;
        const char* tsugiFamily;
        const char* haFamily;
    };
    const Case cases[] = {
        {1, 0, kGothic, kGothic}, {2, 0, kGothic, kGothic}, {1, 1, kGothic, kMincho},
        {2, 2, kMincho, kMincho}, {2, 3, kMincho, kGothic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.fontMode);
        StopNameDisplay d;
        d.setTsugiwaMode(static_cast<qint16>(c.mode));
        d.setTsugiwaFontMode(static_cast<qint16>(c.fontMode));
        d.SetChimei(QString::fromUtf8("駅"));
        EXPECT_EQ(cellDots(d.canvas(), 0, kPrefix), ft().render(c.tsugiFamily, U'次', 19));
        const Grid ha = c.mode == 1 ? ft().render(c.haFamily, U'は', 16, 4) : ft().render(c.haFamily, U'は', 19);
        EXPECT_EQ(cellDots(d.canvas(), 54, kPrefix), ha);
        // The name itself behind it, at 242, in its own colour.
        EXPECT_EQ(cellDots(d.canvas(), 242, kFore), ft().render(kGothic, U'駅', 19));
        // The glyph box is put back for the name.
        EXPECT_EQ(d.glyphBox().pixelSize(), 19);
        EXPECT_EQ(d.glyphBox().top(), 0);
    }
}

TEST(ChimeiPrefix, SmallHaSitsLowerAndIsSmaller) {
    StopNameDisplay small, same;
    small.setTsugiwaMode(1);
    same.setTsugiwaMode(2);
    small.SetChimei(QString::fromUtf8("駅"));
    same.SetChimei(QString::fromUtf8("駅"));
    const Grid a = cellDots(small.canvas(), 54, kPrefix), b = cellDots(same.canvas(), 54, kPrefix);
    EXPECT_LT(count(a), count(b));
    int topA = 18, topB = 18;
    for (int y = 17; y >= 0; --y)
        for (int x = 0; x < 18; ++x) {
            if (a[y][x]) topA = y;
            if (b[y][x]) topB = y;
        }
    EXPECT_GT(topA, topB);
}

TEST(ChimeiPrefix, IndependentOfTheNamesBoldFaceAndColour) {
    StopNameDisplay d;
    d.setTsugiwaMode(2);
    d.setFontBold(true);
    d.setFontMode(1);
    d.setForeColor(0x0000FF);
    d.SetChimei(QString::fromUtf8("駅"));
    d.SetChimei(QString::fromUtf8("駅"));  // a bold name drawn just before
    EXPECT_EQ(cellDots(d.canvas(), 0, kPrefix), ft().render(kGothic, U'次', 19));
    EXPECT_EQ(cellDots(d.canvas(), 54, kPrefix), ft().render(kGothic, U'は', 19));
    EXPECT_EQ(lit(d.canvas(), kPrefix, QRect(108, 0, 324, 56)), 0);
    EXPECT_EQ(lit(d.canvas(), 0x0000FF, QRect(0, 0, 108, 56)), 0);
    // Bold by TsugiwaBold only, and the box leaves bold off.
    StopNameDisplay b;
    b.setTsugiwaMode(2);
    b.setTsugiwaBold(true);
    b.SetChimei(QString::fromUtf8("駅"));
    EXPECT_GT(lit(b.canvas(), kPrefix), lit(d.canvas(), kPrefix));
    EXPECT_EQ(cellDots(b.canvas(), 242, kFore), ft().render(kGothic, U'駅', 19));
    EXPECT_FALSE(b.glyphBox().bold());
}

TEST(ChimeiPrefix, OutOfRangeFaceModeKeepsTheLastFace) {
    StopNameDisplay d;
    d.setTsugiwaMode(2);
    d.setFontMode(1);  // the name leaves the box in Mincho
    d.SetChimei(QString::fromUtf8("駅"));
    d.setTsugiwaFontMode(7);
    d.SetChimei(QString::fromUtf8("駅"));
    EXPECT_EQ(cellDots(d.canvas(), 0, kPrefix), ft().render(kMincho, U'次', 19));
}

TEST(ChimeiPrefix, LayoutBehindThePrefix) {
    StopNameDisplay d;
    d.setTsugiwaMode(2);
    const Grid box = ft().render(kGothic, U'口', 19);
    d.SetChimei(QString::fromUtf8("口口口口口口"));
    EXPECT_FALSE(d.isScrolling());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(cellDots(d.canvas(), 108 + 54 * i, kFore), box) << i;
    // One byte: on top of the 「次」 cell.
    d.SetChimei(QStringLiteral("A"));
    EXPECT_GT(lit(d.canvas(), kFore, QRect(0, 0, 54, 56)), 0);
    EXPECT_EQ(lit(d.canvas(), kFore), lit(d.canvas(), kFore, QRect(0, 0, 54, 56)));
    // Seven characters: the prefix and the name on one 486-pixel canvas.
    d.setClock([] { return 0; });
    d.SetChimei(QString::fromUtf8("口口口口口口口"));
    EXPECT_EQ(d.canvasWidth(), 486);
    EXPECT_TRUE(d.isScrolling());
    EXPECT_GT(lit(d.canvas(), kPrefix, QRect(0, 0, 108, 56)), 0);
    EXPECT_EQ(cellDots(d.canvas(), 432, kFore), box);
}

TEST(ChimeiPrefix, ModeOutOfRangeIsStoredAsZero) {
    StopNameDisplay d;
    for (qint16 m : {qint16(3), qint16(-1), qint16(200)}) {
        d.setTsugiwaMode(2);
        d.setTsugiwaMode(m);
        EXPECT_EQ(d.TsugiwaMode(), 0);
        d.SetChimei(QString::fromUtf8("駅"));
        EXPECT_EQ(lit(d.canvas(), kPrefix), 0);
        EXPECT_EQ(cellDots(d.canvas(), 188, kFore), ft().render(kGothic, U'駅', 19));
    }
}

TEST(ChimeiPrefix, ChangingItRedrawsNothingUntilTheNextName) {
    StopNameDisplay d;
    d.SetChimei(QString::fromUtf8("駅"));
    const QImage before = d.canvas();
    d.setTsugiwaMode(1);
    d.setTsugiwaColor(0x00FF00);
    d.setTsugiwaBold(true);
    EXPECT_EQ(d.canvas(), before);
    d.SetChimei(QString::fromUtf8("駅"));
    EXPECT_GT(lit(d.canvas(), 0x00FF00), 0);
}

// --- properties ------------------------------------------------------------------------------

TEST(ChimeiProperties, UnderTheirNamesWithDefaultsAndStored) {
    StopNameDisplay d;
    const std::map<std::string, QVariant> defaults{
        {"BackColor", QVariant::fromValue<quint32>(0x808080)},
        {"ForeColor", QVariant::fromValue<quint32>(0x00BEFF)},
        {"Speed", QVariant::fromValue<qint16>(5)},
        {"ScrollStartWait", QVariant::fromValue<qint32>(1500)},
        {"Mode", QVariant::fromValue<qint16>(0)},
        {"Appearance", QVariant::fromValue<qint16>(1)},
        {"FontMode", QVariant::fromValue<qint16>(0)},
        {"FontBold", false},
        {"TsugiwaMode", QVariant::fromValue<qint16>(0)},
        {"TsugiwaColor", QVariant::fromValue<quint32>(0x79B9FF)},
        {"TsugiwaFontMode", QVariant::fromValue<qint16>(0)},
        {"TsugiwaBold", false},
    };
    for (const auto& [name, value] : defaults) EXPECT_EQ(d.property(name.c_str()), value) << name;
    EXPECT_TRUE(d.storedProperties().isEmpty());

    int changes = 0;
    QObject::connect(&d, &PlainStopNameDisplay::propertyChanged, [&changes] { ++changes; });
    EXPECT_TRUE(d.setProperty("Speed", QVariant::fromValue<qint16>(-7)));  // no range check
    EXPECT_TRUE(d.setProperty("BackColor", QVariant::fromValue<quint32>(0x404040)));
    EXPECT_TRUE(d.setProperty("TsugiwaMode", QVariant::fromValue<qint16>(2)));
    EXPECT_EQ(changes, 3);
    const QVariantMap stored = d.storedProperties();
    EXPECT_EQ(stored.size(), 3);
    EXPECT_EQ(stored.value("Speed").toInt(), -7);
    EXPECT_EQ(stored.value("BackColor").toUInt(), 0x404040u);

    // Loading takes the values as stored, the prefix mode unchecked, and draws nothing.
    StopNameDisplay e;
    int changesE = 0;
    QObject::connect(&e, &PlainStopNameDisplay::propertyChanged, [&changesE] { ++changesE; });
    e.loadStoredProperties({{"BackColor", 0x404040u}, {"ForeColor", 0x80C0FFu}, {"TsugiwaMode", 5}});
    EXPECT_EQ(e.BackColor(), 0x404040u);
    EXPECT_EQ(e.ForeColor(), 0x80C0FFu);
    EXPECT_EQ(e.TsugiwaMode(), 5);
    EXPECT_EQ(e.Speed(), 5);
    EXPECT_EQ(changesE, 0);
    EXPECT_EQ(lit(e.canvas(), 0x404040), 432 * 56);
}

// --- on the screen ---------------------------------------------------------------------------

// What the window shows of a display: the canvas one pixel up at its left edge, the frame's
// colour wherever the canvas does not reach.
QImage expectedShown(const PlainStopNameDisplay& d) {
    QImage img(432, 56, QImage::Format_RGB32);
    img.fill(fb::ui::toQRgb(d.BackColor()));
    for (int y = 0; y < 55; ++y)
        for (int x = 0; x < 432; ++x) {
            const int cx = x - d.canvasLeft();
            if (cx >= 0 && cx < d.canvas().width()) img.setPixel(x, y, d.canvas().pixel(cx, y + 1));
        }
    return img;
}

// Every frame of a scroll reaches the window as the full picture of that moment, whatever paints
// it: steps, passes, the pause between them and the next name.
TEST(ChimeiScreen, EveryFrameOfAScrollIsShownWhole) {
    StopNameDisplay d;
    qint64 now = 0;
    d.setClock([&now] { return now; });
    d.setBackColor(0x404040);
    d.setTsugiwaMode(1);
    d.setScrollStartWait(50);
    d.move(0, 0);
    d.show();
    QCoreApplication::processEvents();
    auto shown = [&d] {
        return QGuiApplication::primaryScreen()->grabWindow(d.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    struct Phase {
        const char* name;
        qint16 speed;
        int steps;
    };
    for (const Phase& ph : {Phase{"駅前バスターミナル", 400, 80}, Phase{"県立中央病院前・市役所本庁舎", 2000, 120},
                            Phase{"中央通り三丁目北口", 150, 60}}) {
        d.setSpeed(ph.speed);
        d.SetChimei(QString::fromUtf8(ph.name));
        QCoreApplication::processEvents();
        int moves = 0;
        for (int i = 0; i < ph.steps; ++i) {
            const int before = d.canvasLeft();
            now += fb::controls::chimei::kStepMicros;
            d.runDueSteps();
            moves += d.canvasLeft() != before;
            const QImage got = shown();
            ASSERT_EQ(got.size(), QSize(432, 56));
            ASSERT_TRUE(got == expectedShown(d)) << ph.name << ", step " << i << ", canvas at " << d.canvasLeft();
        }
        EXPECT_GT(moves, ph.steps / 2) << ph.name;
    }
    // A short name ends the scroll and stands still, shown once the event loop has run.
    d.SetChimei(QString::fromUtf8("市役所前"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(d.isScrolling() && d.canvasLeft() != 0);
    now += fb::controls::chimei::kStepMicros;
    d.runDueSteps();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown() == expectedShown(d));
}

}  // namespace
