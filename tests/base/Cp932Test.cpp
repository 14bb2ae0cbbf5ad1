/*
 * Checks the conversion of text to and from CP932 bytes, and the counting and cutting of text by
 * byte position. A table of byte strings feeds decode(), and the encoding tests read their bytes
 * back through decode(), so they rely on it too. What cannot be converted stays visible: U+FFFD
 * when decoding, a question mark when encoding.
 */
#include "base/Cp932.h"

#include <gtest/gtest.h>

#include "support/QtPrint.h"

namespace {

using fb::base::cp932::byteLength;
using fb::base::cp932::decode;
using fb::base::cp932::encode;
using fb::base::cp932::midBytes;

struct DecodeCase {
    const char* label;
    QByteArray bytes;
    QString text;
};

// gtest finds this by argument-dependent lookup and prints the label for a failed case.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.label; }

class Cp932Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Cp932Decode, GivesText) { EXPECT_EQ(decode(GetParam().bytes), GetParam().text) << GetParam().label; }

const QChar kBad(QChar::ReplacementCharacter);

// A bad pair costs its lead byte alone: 81 20 5A gives U+FFFD, then the space and Z are read as
// usual. Tests are named by index because gtest allows no spaces in names.
INSTANTIATE_TEST_SUITE_P(
    Table, Cp932Decode,
    ::testing::Values(DecodeCase{"ascii", "Bus 35", QStringLiteral("Bus 35")},
                      DecodeCase{"kanji", QByteArray("\x8e\x73\x96\xf0\x8f\x8a\x91\x4f"), QStringLiteral("市役所前")},
                      DecodeCase{"half-width kana", QByteArray("\xb4\xb7\xcf\xb4"), QStringLiteral("ｴｷﾏｴ")},
                      DecodeCase{"yen sign byte stays a backslash", QByteArray("a\\b"), QStringLiteral("a\\b")},
                      DecodeCase{"lone lead byte at the end", QByteArray("A\x8e"), QStringLiteral("A") + kBad},
                      DecodeCase{"bad trail byte", QByteArray("\x81\x20Z"), QString(kBad) + QStringLiteral(" Z")},
                      DecodeCase{"undefined byte then text", QByteArray("\xff\x8e\x73"),
                                 QString(kBad) + QStringLiteral("市")},
                      DecodeCase{"empty", QByteArray(), QString()}),
    [](const auto& tc) { return "case" + std::to_string(tc.index); });

TEST(Cp932Encode, RoundTripsJapanese) {
    const QString s = QStringLiteral("県立美術館・文学館前ｱ1");
    const auto e = encode(s);
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(decode(e.bytes), s);
    EXPECT_EQ(e.bytes.size(), 10 * 2 + 2);
}

TEST(Cp932Encode, ReportsTheFirstCharacterItCannotHold) {
    // 鷗 (U+9DD7) and the emoji have no CP932 form; they must be reported, not dropped.
    const QString s = QStringLiteral("森鷗外記念館") + QString::fromUtf8("\xF0\x9F\x9A\x8C");
    const auto e = encode(s);
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.badIndex, 1);
    EXPECT_EQ(e.badChar, QStringLiteral("鷗"));
    // The emoji is two QChars but becomes a single question mark.
    EXPECT_EQ(decode(e.bytes), QStringLiteral("森?外記念館?"));
}

TEST(Cp932Bytes, CountsAndCutsMixedWidths) {
    const QString s = QStringLiteral("ab市役所ｴ");  // 2 + 6 + 1 bytes
    EXPECT_EQ(byteLength(s), 9);
    // Positions count from 1: "ab" fills 1 and 2, 市 3 and 4, 役 5 and 6, so four bytes from 3 give
    // both.
    EXPECT_EQ(midBytes(s, 3, 4), QStringLiteral("市役"));
    EXPECT_EQ(midBytes(s, 9, 1), QStringLiteral("ｴ"));
    EXPECT_EQ(midBytes(s, 1, 3), QStringLiteral("ab") + kBad);  // half of 市
    EXPECT_EQ(midBytes(s, 5), QStringLiteral("役所ｴ"));
    EXPECT_EQ(midBytes(s, 10, 2), QString());
    EXPECT_EQ(byteLength(QString()), 0);
}

}  // namespace
