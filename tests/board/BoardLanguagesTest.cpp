// The board's stop name in turn through its languages: what stands when, on the display's fake
// clock, with the reading the remote passes on; and the dots of the other scripts read back from
// the rendered board against FreeType's own rendering of the same family.

#include "board/BoardLayout.h"
#include "board/BoardWindow.h"
#include "controls/stopname/LanguageFaces.h"
#include "ui/QtColour.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "support/WindowParts.h"

namespace fb::board {
namespace {

using controls::chimei::LanguageTurn;

constexpr qint64 kSecond = 1000000;
constexpr quint32 kFore = 0x00BEFF;    // the name
constexpr quint32 kPrefix = 0x79B9FF;  // 「次は」 and its like

std::vector<LanguageTurn::Line> kashiwa(const QString&) {
    return {{QStringLiteral("en"), QStringLiteral("Kashiwa")},
            {QStringLiteral("ko"), QString::fromUtf8("가시와")},
            {QStringLiteral("zh-Hans"), QString::fromUtf8("柏")},
            {QStringLiteral("zh-Hant"), QString()}};
}

class BoardLanguages : public ::testing::Test {
protected:
    BoardLanguages() {
        display()->setClock([this] { return now; });
        display()->setProperty("ForeColor", kFore);
        board.setNextIsColor(kPrefix);
        board.setStopNames(&kashiwa);
    }
    controls::StopNameDisplay* display() { return fbtest::chimei(board); }
    void after(qint64 us) {
        now += us;
        board.turnLanguage();
    }
    std::pair<QString, QString> shown() const {
        const views::BoardReading r = board.reading();
        return {r.language, r.shown};
    }

    qint64 now = 1000 * kSecond;
    BoardWindow board;
};

using Shown = std::pair<QString, QString>;

TEST_F(BoardLanguages, JapaneseAloneIsTheBoardAsItWas) {
    board.setNextIsMode(2);
    board.showStopName(QString::fromUtf8("柏町"));
    const QImage before = display()->canvas();
    after(60 * kSecond);
    EXPECT_EQ(shown(), Shown(QStringLiteral("ja"), QString::fromUtf8("次は柏町")));
    EXPECT_FALSE(board.languageTurn().turning());
    EXPECT_EQ(display()->canvas(), before);
}

TEST_F(BoardLanguages, TurnsThroughTheLanguagesOnAndBackToJapaneseAtTheNextStop) {
    board.setLanguages(
        {QStringLiteral("zh-Hant"), QStringLiteral("ko"), QStringLiteral("en"), QStringLiteral("zh-Hans")}, 3);
    board.setNextIsMode(2);
    board.showStopName(QString::fromUtf8("柏町"));
    const QImage japanese = display()->canvas();
    struct Case {
        qint64 afterUs;
        const char* language;
        const char* text;
    };
    // zh-Hant has no name for this stop: skipped. The order is the board's, not the list's.
    const Case cases[] = {
        {0, "ja", "次は柏町"},
        {3 * kSecond - 1, "ja", "次は柏町"},
        {1, "en", "Next Kashiwa"},
        {3 * kSecond, "ko", "다음 가시와"},
        {3 * kSecond, "zh-Hans", "下一站 柏"},
        {3 * kSecond, "ja", "次は柏町"},
    };
    for (const Case& c : cases) {
        after(c.afterUs);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shown(), Shown(QString::fromLatin1(c.language), QString::fromUtf8(c.text)));
    }
    // Back in Japanese the dots are the Japanese name's own.
    EXPECT_EQ(display()->canvas(), japanese);

    after(3 * kSecond);
    ASSERT_EQ(shown().first, QStringLiteral("en"));
    board.showStopName(QString::fromUtf8("柏町二丁目"));
    EXPECT_EQ(shown(), Shown(QStringLiteral("ja"), QString::fromUtf8("次は柏町二丁目")));
    EXPECT_EQ(board.reading().stopName, QString::fromUtf8("柏町二丁目"));
}

TEST_F(BoardLanguages, TheFirstRowTurnsWithoutAPrefixAndBlankingEndsTheTurn) {
    board.setLanguages({QStringLiteral("en")}, 4);
    // As route setting shows the first row: no prefix for the name, the mode back afterwards.
    board.setNextIsMode(0);
    board.showStopName(QString::fromUtf8("柏町"));
    board.setNextIsMode(2);
    after(4 * kSecond);
    EXPECT_EQ(shown(), Shown(QStringLiteral("en"), QStringLiteral("Kashiwa")));
    EXPECT_EQ(display()->canvas().pixel(10, 30), ui::toQRgb(display()->BackColor())) << "no prefix drawn";
    after(4 * kSecond);
    EXPECT_EQ(shown(), Shown(QStringLiteral("ja"), QString::fromUtf8("柏町")));

    board.showStopName(QString());
    after(4 * kSecond);
    EXPECT_EQ(shown(), Shown(QString(), QString()));
    EXPECT_FALSE(board.languageTurn().turning());
}

TEST_F(BoardLanguages, ALongNameScrollsThroughOnceBeforeTheNextLanguage) {
    board.setLanguages({QStringLiteral("en")}, 4);
    board.setScrollSpeed(200);  // two pixels a step: the pass takes far longer than four seconds
    board.setScrollStartWait(1500);
    board.setNextIsMode(2);
    const qint64 start = now;
    board.showStopName(QString::fromUtf8("県立中央病院前市役所本庁舎"));
    ASSERT_TRUE(display()->nameScrolls());
    qint64 passEnd = -1, switched = -1;
    QObject::connect(display(), &controls::PlainStopNameDisplay::passEnded, [&] {
        if (passEnd < 0) passEnd = now;
    });
    // The display's timer and the board's, step by step.
    while (switched < 0 && now - start < 30 * kSecond) {
        now += controls::chimei::kStepMicros;
        display()->runDueSteps();
        board.turnLanguage();
        if (shown().first != QLatin1String("ja")) switched = now;
    }
    ASSERT_GT(passEnd, start + 4 * kSecond);
    EXPECT_EQ(switched, passEnd) << "the next language as soon as the name has gone through";
    EXPECT_EQ(shown(), Shown(QStringLiteral("en"), QStringLiteral("Next Kashiwa")));
}

TEST_F(BoardLanguages, ChangedLanguagesTakeEffectAtOnce) {
    board.setLanguages({QStringLiteral("en")}, 4);
    board.setNextIsMode(2);
    board.showStopName(QString::fromUtf8("柏町"));
    after(4 * kSecond);
    ASSERT_EQ(shown().first, QStringLiteral("en"));
    board.setLanguages({QStringLiteral("ja")}, 4);
    EXPECT_EQ(shown(), Shown(QStringLiteral("ja"), QString::fromUtf8("次は柏町")));
    after(8 * kSecond);
    EXPECT_EQ(shown().first, QStringLiteral("ja"));
    board.setLanguages({QStringLiteral("ko")}, 2);
    after(2 * kSecond);
    EXPECT_EQ(shown(), Shown(QStringLiteral("ko"), QString::fromUtf8("다음 가시와")));
}

// ---------------------------------------------------------------------------------------------
// Dots, read back from the board as the window paints it.

// (column, row), the leftmost lit column and the top lit row at 0: the shapes are compared, not
// where the text cell's rounding puts them (the rows are checked apart).
using Dots = std::set<std::pair<int, int>>;

Dots normalised(const Dots& d) {
    if (d.empty()) return d;
    int left = d.begin()->first, top = d.begin()->second;
    for (const auto& p : d) {
        left = std::min(left, p.first);
        top = std::min(top, p.second);
    }
    Dots out;
    for (const auto& [x, y] : d) out.insert({x - left, y - top});
    return out;
}

// FreeType's monochrome rendering of text in a family, glyph after glyph at their advances as
// designed (fractions carried on, each glyph at the whole pixel it falls in), with the top of the
// text cell at row top: one pixel a dot.
Dots freeTypeDots(const char* family, const QString& text, int px, int top) {
    FT_Library lib = nullptr;
    FT_Init_FreeType(&lib);
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcChar8* file = nullptr;
    int index = 0;
    FT_Face face = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FT_New_Face(lib, reinterpret_cast<const char*>(file), index, &face);
    }
    Dots out;
    if (face) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
        // The text cell's ascent from the font's own metrics, scaled and rounded.
        const int ascent = static_cast<int>((static_cast<long>(face->ascender) * px * 2 + face->units_per_EM) /
                                            (2 * face->units_per_EM));
        long long pen16 = 0;  // 16.16
        for (const uint c : text.toUcs4()) {
            const int pen = static_cast<int>(pen16 >> 16);
            if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) continue;
            const FT_Bitmap& bm = face->glyph->bitmap;
            for (unsigned r = 0; r < bm.rows; ++r)
                for (unsigned col = 0; col < bm.width; ++col) {
                    const unsigned char* row = bm.buffer + static_cast<long>(r) * bm.pitch;
                    if (!(row[col / 8] & (0x80 >> (col % 8)))) continue;
                    const int y = top + ascent - face->glyph->bitmap_top + static_cast<int>(r);
                    out.insert({pen + face->glyph->bitmap_left + static_cast<int>(col), y});
                }
            pen16 += face->glyph->linearHoriAdvance;
        }
        FT_Done_Face(face);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pat);
    FT_Done_FreeType(lib);
    return normalised(out);
}

// The dots of a colour on the stop-name display of the rendered board: a dot is a 2 x 2 square at
// a 3-pixel pitch, found by its lower right pixel (the display shows its canvas one pixel up).
// Only the display's columns from `from` for width pixels when width is given.
Dots boardDots(BoardWindow& board, quint32 colour, int from = 0, int width = 0) {
    const QImage& picture = board.shownPicture();
    QRect area = chimeiRect();
    if (width > 0) area = QRect(area.left() + from, area.top(), width, area.height());
    const QRgb want = ui::toQRgb(colour);
    int left = -1;
    for (int x = area.left(); x <= area.right() && left < 0; ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (picture.pixel(x, y) == want) {
                left = x;
                break;
            }
    Dots out;
    if (left < 0) return out;
    for (int X = 0; left + 3 * X + 1 <= area.right(); ++X)
        for (int Y = 0; Y < 18; ++Y) {
            const int px = left + 3 * X, py = area.top() - 1 + 3 * Y;
            // The first row's upper pixels are above the display, out of sight.
            const bool square = picture.pixel(px + 1, py + 1) == want && picture.pixel(px, py + 1) == want &&
                                (Y == 0 || picture.pixel(px + 1, py) == want) && picture.pixel(px + 2, py + 2) != want;
            if (square) out.insert({X, Y});
        }
    return normalised(out);
}

// As a picture, for a failure's message.
std::string drawn(const Dots& d) {
    int right = 0;
    for (const auto& p : d) right = std::max(right, p.first);
    std::string out = "\n";
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x <= right; ++x) out += d.count({x, y}) ? '#' : '.';
        out += '\n';
    }
    return out;
}

void expectSame(const Dots& board, const Dots& font) { EXPECT_EQ(drawn(board), drawn(font)); }

// The rows of the grid a colour's dots take on the board, top and bottom.
std::pair<int, int> boardRows(BoardWindow& board, quint32 colour) {
    const QImage& picture = board.shownPicture();
    const QRect area = chimeiRect();
    const QRgb want = ui::toQRgb(colour);
    int top = 99, bottom = -1;
    for (int Y = 0; Y < 18; ++Y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (picture.pixel(x, area.top() + 3 * Y) == want) {
                top = std::min(top, Y);
                bottom = std::max(bottom, Y);
                break;
            }
    return {top, bottom};
}

// Columns that hold a lit dot, as runs: a gap of empty columns parts one glyph from the next.
int glyphRuns(const Dots& d) {
    std::set<int> cols;
    for (const auto& p : d) cols.insert(p.first);
    int runs = 0, last = -10;
    for (int c : cols) {
        if (c != last + 1) ++runs;
        last = c;
    }
    return runs;
}

TEST_F(BoardLanguages, DotsOfNextAndOfAHangulNameAreTheFontsOwn) {
    board.setLanguages({QStringLiteral("en"), QStringLiteral("ko")}, 4);
    board.setNextIsMode(2);
    board.showStopName(QString::fromUtf8("柏町"));
    after(4 * kSecond);
    ASSERT_EQ(shown().first, QStringLiteral("en"));
    const auto* en = controls::chimei::languageFace(QStringLiteral("en"));
    ASSERT_TRUE(controls::chimei::familyInstalled(en->family)) << "fonts-ipafont-gothic";
    const Dots next = boardDots(board, kPrefix);
    expectSame(next, freeTypeDots("IPAGothic", QStringLiteral("Next"), en->pixelSize, en->top));
    // Every row inside the display (its first row shows only half a dot).
    EXPECT_GE(boardRows(board, kPrefix).first, 1);
    EXPECT_GE(boardRows(board, kFore).first, 1);
    // Shapes a reader would check by eye: four letters; the N's stems stand the cap height.
    EXPECT_EQ(glyphRuns(next), 4);
    int stem = 0;
    for (int y = 0; y < 18; ++y) stem += next.count({0, y});
    EXPECT_GE(stem, 11);
    expectSame(boardDots(board, kFore), freeTypeDots("IPAGothic", QStringLiteral("Kashiwa"), en->pixelSize, en->top));

    after(4 * kSecond);
    ASSERT_EQ(shown().first, QStringLiteral("ko"));
    const auto* ko = controls::chimei::languageFace(QStringLiteral("ko"));
    ASSERT_TRUE(controls::chimei::familyInstalled(ko->family)) << "fonts-nanum";
    const Dots name = boardDots(board, kFore);
    expectSame(name, freeTypeDots("NanumGothic", QString::fromUtf8("가시와"), ko->pixelSize, ko->top));
    EXPECT_GE(boardRows(board, kFore).first, 1);
    EXPECT_GE(boardRows(board, kPrefix).first, 1);
    // Three syllables of about a cell each, filling the rows as the Japanese does.
    std::set<int> rows, cols;
    for (const auto& [x, y] : name) {
        cols.insert(x);
        rows.insert(y);
    }
    EXPECT_GE(*rows.rbegin() - *rows.begin(), 14);
    EXPECT_GE(*cols.rbegin(), 45);
    EXPECT_LE(*cols.rbegin(), 60);
    expectSame(boardDots(board, kPrefix),
               freeTypeDots("NanumGothic", QString::fromUtf8("다음"), ko->pixelSize, ko->top));
}

// Chinese stands in cells as the Japanese does: its prefix in the first three, the name centred on
// the rest; without a prefix where a Japanese name of as many characters would stand.
TEST_F(BoardLanguages, ChineseCharactersStandInCellsLikeTheJapanese) {
    const auto* zh = controls::chimei::languageFace(QStringLiteral("zh-Hans"));
    ASSERT_TRUE(controls::chimei::familyInstalled(zh->family)) << "fonts-wqy-zenhei";
    const auto firstLit = [this](quint32 colour) {
        const QImage& c = display()->canvas();
        for (int x = 0; x < c.width(); ++x)
            for (int y = 0; y < c.height(); ++y)
                if (c.pixel(x, y) == ui::toQRgb(colour)) return x;
        return -1;
    };
    board.setLanguages({QStringLiteral("zh-Hans")}, 4);
    struct Case {
        std::int16_t mode;
        int cell;  // where the name's character stands
    };
    for (const Case& c : {Case{2, 162 + (432 - 4 * 54) / 2}, Case{0, 188}}) {
        SCOPED_TRACE(c.mode);
        board.setNextIsMode(c.mode);
        board.showStopName(QString::fromUtf8("柏町"));
        after(4 * kSecond);
        ASSERT_EQ(shown().first, QStringLiteral("zh-Hans"));
        const Dots want =
            freeTypeDots(zh->family.toUtf8().constData(), QString::fromUtf8("柏"), zh->pixelSize, zh->top);
        ASSERT_FALSE(want.empty());
        expectSame(boardDots(board, kFore), want);
        EXPECT_GE(boardRows(board, kFore).first, 1);
        const int x = firstLit(kFore);
        EXPECT_GE(x, c.cell);
        EXPECT_LT(x, c.cell + 3 * 6);
        if (c.mode != 0) {
            for (int i = 0; i < 3; ++i)
                expectSame(boardDots(board, kPrefix, 54 * i, 54),
                           freeTypeDots(zh->family.toUtf8().constData(), zh->prefix.mid(i, 1), zh->pixelSize, zh->top));
        }
    }
}

}  // namespace
}  // namespace fb::board
