// Reading a tape's lines in other languages: the fixture files as the importer writes them, the
// forms a file may take, what damages one, and the files of a route's folder.

#include "route/TapeLanguageFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/TestFiles.h"

namespace fb::route {
namespace {

using Lines = std::map<std::int32_t, QString>;

// FB_SOURCE_DIR is a string macro set by the build and joined to the literal after it, so the
// fixtures are found whatever directory the tests are started from.
QString fixtures() { return QStringLiteral(FB_SOURCE_DIR "/tests/route/data/tape-languages"); }

// The fixtures give rows 1, 2 and 4 and nothing for row 3: a row without a sentence is left out of
// the map and is no error. The maps are compared whole, so an extra line fails as surely as a
// missing one.
TEST(TapeLanguageFile, ReadsTheFixturesOfEachLanguage) {
    struct Case {
        const char* language;
        Lines lines;
    };
    const Case cases[] = {
        {"en",
         {{1, QStringLiteral("This bus is bound for Obihiro Sta.")},
          {2, QStringLiteral("The next stop is Kashiwa-machi 1-chome.")},
          {4, QStringLiteral("The next stop is Obihiro Sta., the last stop.")}}},
        {"ko",
         {{1, QStringLiteral("이 버스는 오비히로역행입니다.")},
          {2, QStringLiteral("다음은 가시와마치 1초메입니다.")},
          {4, QStringLiteral("다음은 종점, 오비히로역입니다.")}}},
        {"zh-Hans",
         {{1, QStringLiteral("本车开往带广站。")},
          {2, QStringLiteral("下一站是柏町一丁目。")},
          {4, QStringLiteral("下一站是终点站,带广站。")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const QString path = tapelanguages::pathFor(fixtures(), QStringLiteral("12"), QString::fromLatin1(c.language));
        // The 4 is the tape's row count and the highest row a line may name, so the fixtures' last
        // row sits right at the bound.
        const tapelanguages::ReadResult r = tapelanguages::read(path, 4);
        // ASSERT leaves the whole test, not just this turn of the loop: once one language's file
        // is missing, the later ones are not tried.
        ASSERT_TRUE(r.present);
        EXPECT_EQ(r.parsed.error.toStdString(), "");
        EXPECT_EQ(r.parsed.lines, c.lines);
    }
}

// Only `present` tells this case from a file holding nothing but its header, which also parses
// without error and without lines.
TEST(TapeLanguageFile, AMissingFileIsNoLanguageAndNoProblem) {
    const tapelanguages::ReadResult r =
        tapelanguages::read(tapelanguages::pathFor(fixtures(), QStringLiteral("12"), QStringLiteral("zh-Hant")), 4);
    EXPECT_FALSE(r.present);
    EXPECT_TRUE(r.parsed.ok());
    EXPECT_TRUE(r.parsed.lines.empty());
}

// One accepted file and all the lines it must give. The content is held as bytes, because the byte
// order mark, the line ends and the encoding are themselves under test.
struct FormCase {
    const char* name;
    QByteArray bytes;
    Lines lines;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FormCase. Without it a failing case would be shown as a dump of the object's bytes.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class TapeLanguageForms : public ::testing::TestWithParam<FormCase> {};

// Parsed for a tape of 5 rows, so the cases that use row 5 test the upper bound. Sentences left
// out must be absent from the map, not there as empty strings.
TEST_P(TapeLanguageForms, GiveTheLines) {
    const tapelanguages::Parsed p = tapelanguages::parse(GetParam().bytes, 5);
    EXPECT_EQ(p.error.toStdString(), "");
    EXPECT_EQ(p.lines, GetParam().lines);
}

// A hex escape takes in every hex digit that follows: "\xBFline" works because `l` is not one, but
// a text starting with a digit or a to f would need the literal split there. In the quoted case
// each doubled quote becomes one and the comma stays in the sentence. An empty sentence is dropped
// whether bare or written as "".
INSTANTIATE_TEST_SUITE_P(
    Files, TapeLanguageForms,
    ::testing::Values(
        FormCase{"bom crlf", "\xEF\xBB\xBFline,text\r\n1,One.\r\n3,Three.\r\n", {{1, "One."}, {3, "Three."}}},
        FormCase{"no bom, lf", "line,text\n2,Two.\n", {{2, "Two."}}},
        FormCase{"last line without end", "line,text\r\n5,Five.", {{5, "Five."}}},
        FormCase{"header only", "\xEF\xBB\xBFline,text\r\n", {}},
        FormCase{"blank lines between", "line,text\r\n\r\n1,One.\r\n\r\n", {{1, "One."}}},
        FormCase{"quoted comma and quotes",
                 "line,text\r\n1,\"Say \"\"stop\"\", please, now.\"\r\n",
                 {{1, "Say \"stop\", please, now."}}},
        FormCase{"quoted line end kept", "line,text\r\n1,\"One\r\nmore.\"\r\n", {{1, "One\r\nmore."}}},
        FormCase{"rows in any order", "line,text\r\n4,Four.\r\n2,Two.\r\n", {{2, "Two."}, {4, "Four."}}},
        FormCase{"blanks around fields", "line , text\r\n 3 ,  Three.  \r\n", {{3, "Three."}}},
        FormCase{"empty sentence left out", "line,text\r\n1,\r\n2,\"\"\r\n3,Three.\r\n", {{3, "Three."}}},
        FormCase{"leading zeros", "line,text\r\n005,Five.\r\n", {{5, "Five."}}},
        FormCase{"utf-8 of every script",
                 "line,text\r\n1,\xEB\x8B\xA4\xEC\x9D\x8C\r\n2,\xE4\xB8\x8B\xE4\xB8\x80\xE7\xAB\x99\r\n",
                 {{1, QStringLiteral("다음")}, {2, QStringLiteral("下一站")}}}));

// One refused file, with a fragment its error must hold, so the wording around the fragment can
// change without breaking the case.
struct DamageCase {
    const char* name;
    QByteArray bytes;
    const char* says;  // a part of the error
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class TapeLanguageDamage : public ::testing::TestWithParam<DamageCase> {};

// Several cases have a good row before the bad one, so this also checks that lines already read
// are dropped once damage is found.
TEST_P(TapeLanguageDamage, LeavesTheWholeFileOutAndSaysWhy) {
    const tapelanguages::Parsed p = tapelanguages::parse(GetParam().bytes, 5);
    EXPECT_FALSE(p.ok());
    EXPECT_TRUE(p.lines.empty()) << "not a part of a damaged file";
    EXPECT_TRUE(p.error.contains(QString::fromUtf8(GetParam().says))) << p.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, TapeLanguageDamage,
    ::testing::Values(DamageCase{"empty", "", "見出し"}, DamageCase{"bom only", "\xEF\xBB\xBF", "見出し"},
                      DamageCase{"no header", "1,One.\r\n", "1 行目"},
                      DamageCase{"other header", "row,sentence\r\n1,One.\r\n", "line,text"},
                      DamageCase{"row past the tape", "line,text\r\n1,One.\r\n6,Six.\r\n", "3 行目"},
                      DamageCase{"row zero", "line,text\r\n0,Zero.\r\n", "「0」"},
                      DamageCase{"negative row", "line,text\r\n-1,Minus.\r\n", "「-1」"},
                      DamageCase{"row not a number", "line,text\r\nx,What.\r\n", "「x」"},
                      DamageCase{"row huge", "line,text\r\n99999999999999999999,Far.\r\n", "2 行目"},
                      DamageCase{"row twice", "line,text\r\n2,Two.\r\n2,Again.\r\n", "二度"},
                      DamageCase{"unquoted comma", "line,text\r\n1,One, two.\r\n", "欄が 2 つ"},
                      DamageCase{"sentence missing", "line,text\r\n1\r\n", "欄が 2 つ"},
                      DamageCase{"open quote", "line,text\r\n1,\"One.\r\n", "引用符"},
                      DamageCase{"text after quote", "line,text\r\n1,\"One\" two\r\n", "引用符"},
                      DamageCase{"not utf-8", "line,text\r\n1,\x83\x6F\x83\x58\r\n", "UTF-8"},
                      DamageCase{"cp932 tape given", "\x8E\x9F\x82\xCD,1,1\r\n", "UTF-8"}));

TEST(TapeLanguageFile, HostileSizesAreRefusedWithoutTakingThemIn) {
    // A sentence at the limit is taken, one past it is not.
    const QByteArray atLimit = "line,text\r\n1," + QByteArray(tapelanguages::kMaxTextChars, 'a') + "\r\n";
    // The filler is ASCII, one byte to a character, so the sentence has exactly kMaxTextChars
    // characters however they are counted.
    EXPECT_TRUE(tapelanguages::parse(atLimit, 1).ok());
    const tapelanguages::Parsed tooLong =
        tapelanguages::parse("line,text\r\n1," + QByteArray(tapelanguages::kMaxTextChars + 1, 'a') + "\r\n", 1);
    EXPECT_TRUE(tooLong.error.contains(QStringLiteral("長すぎ"))) << tooLong.error.toStdString();

    // A file past its limit is not read through, whatever it holds.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each added row is 5 bytes, so the loop stops 1 to 5 bytes past the limit. The rows all
    // repeat row 1, which would be an error of its own; getting the size error instead shows that
    // the size is judged first.
    QByteArray big = "line,text\r\n";
    while (big.size() <= tapelanguages::kMaxFileBytes) big += "1,x\r\n";
    const QString path = QDir(dir.path()).filePath(QStringLiteral("7tp.en.csv"));
    fbtest::writeFile(path, big);
    const tapelanguages::ReadResult r = tapelanguages::read(path, 1);
    // A file refused for its size still counts as present, so it is reported as a problem and not
    // taken for a missing language.
    EXPECT_TRUE(r.present);
    EXPECT_TRUE(r.parsed.error.contains(QStringLiteral("大きすぎ"))) << r.parsed.error.toStdString();

    // A tape without rows takes no line at all.
    EXPECT_FALSE(tapelanguages::parse("line,text\r\n1,One.\r\n", 0).ok());
}

TEST(TapeLanguageFile, PathsFollowTheRouteAndTheLanguageInAnyLetterCase) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Written in capitals while the lookup asks for "zh-Hans": where file names are
    // case-sensitive, a path merely put together from route and language would miss it. The name
    // as it stands on disk must come back.
    fbtest::writeFile(QDir(dir.path()).filePath(QStringLiteral("35TP.ZH-HANS.CSV")), "line,text\r\n");
    EXPECT_EQ(QFileInfo(tapelanguages::pathFor(dir.path(), QStringLiteral("35"), QStringLiteral("zh-Hans"))).fileName(),
              QStringLiteral("35TP.ZH-HANS.CSV"));
    // No English file exists here, so the path falls back to the usual spelling, made from the
    // route and the language.
    EXPECT_EQ(QFileInfo(tapelanguages::pathFor(dir.path(), QStringLiteral("35"), QStringLiteral("en"))).fileName(),
              QStringLiteral("35tp.en.csv"));
    // A folder is no file.
    QDir(dir.path()).mkdir(QStringLiteral("8tp.en.csv"));
    // The folder bears exactly the name looked for, so a check that the path exists would not be
    // enough.
    EXPECT_FALSE(
        tapelanguages::read(tapelanguages::pathFor(dir.path(), QStringLiteral("8"), QStringLiteral("en")), 3).present);
}

// The list is compared in order, so a language added or moved must be changed here too. Names are
// found in any letter case, and an unknown code comes back as it was given.
TEST(TapeLanguageFile, LanguagesAreSaidInTheirOrderAndNamedInJapanese) {
    EXPECT_EQ(tapelanguages::languages(), (QStringList{"en", "ko", "zh-Hans", "zh-Hant"}));
    EXPECT_EQ(tapelanguages::languageName(QStringLiteral("en")), QStringLiteral("英語"));
    EXPECT_EQ(tapelanguages::languageName(QStringLiteral("ZH-hant")), QStringLiteral("中国語(繁体字)"));
    EXPECT_EQ(tapelanguages::languageName(QStringLiteral("fr")), QStringLiteral("fr"));
}

}  // namespace
}  // namespace fb::route
