// Reading announcement files: lines, fields, quotes, flags, CP932 and the file name.

#include "base/Cp932.h"
#include "route/AnnouncementFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fb::announce {
namespace {

// The parser takes raw file bytes while the literals here are Unicode, so text outside ASCII is
// encoded to CP932 first.
QByteArray sjis(const QString& s) { return base::cp932::encode(s).bytes; }

struct ParseCase {
    const char* name;
    QByteArray bytes;
    std::vector<route::TapeRow> rows;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of a dump of the struct's bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, GivesTheRows) {
    const ParseCase& c = GetParam();
    const std::vector<route::TapeRow> rows = route::tapefile::parse(c.bytes);
    // A wrong row count has to end the test here, because the loop indexes the expected rows by
    // the parsed count.
    ASSERT_EQ(rows.size(), c.rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Text, c.rows[i].Text) << "row " << i + 1;
        EXPECT_EQ(rows[i].StepFlag, c.rows[i].StepFlag) << "row " << i + 1;
        EXPECT_EQ(rows[i].SoundFlag, c.rows[i].SoundFlag) << "row " << i + 1;
    }
}

// A line end closes a row and does not open another: no bytes give no row, a lone CRLF gives one
// blank row. Missing flags are 0, and so is a flag that is not wholly an integer or does not fit
// 16 bits: 1.5, 2z and 70000 give 0, while -32768 still fits. Blanks before an unquoted text are
// dropped, those inside quotes kept. An open quote takes the rest of its line, comma included,
// which leaves both flags 0. In the last case 0x81 is a lead byte that a comma cannot complete, so
// it becomes a replacement character and the comma still separates.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseTable,
    ::testing::Values(
        ParseCase{"empty", QByteArray(), {}}, ParseCase{"crlf", "a,1,2\r\nb,0,3\r\n", {{"a", 1, 2}, {"b", 0, 3}}},
        ParseCase{"lf", "a,1,2\nb,0,3\n", {{"a", 1, 2}, {"b", 0, 3}}},
        ParseCase{"last line without end", "a,1,2\r\nb,0,3", {{"a", 1, 2}, {"b", 0, 3}}},
        ParseCase{"blank lines are rows", "\r\na,1,1\r\n\r\n", {{"", 0, 0}, {"a", 1, 1}, {"", 0, 0}}},
        ParseCase{"one line end only", "\r\n", {{"", 0, 0}}},
        ParseCase{
            "quoted commas", sjis(QStringLiteral("\"はい,次です\",1,2\r\n")), {{QStringLiteral("はい,次です"), 1, 2}}},
        ParseCase{"quoted ascii commas", "\"a, b, c\",0,1\r\n", {{"a, b, c", 0, 1}}},
        ParseCase{"doubled quote", "\"say \"\"hi\"\"\",1,0\r\n", {{"say \"hi\"", 1, 0}}},
        ParseCase{"unterminated quote", "\"open, text\r\n", {{"open, text", 0, 0}}},
        ParseCase{"junk after closing quote", "\"a\"xyz,1,3\r\n", {{"a", 1, 3}}},
        ParseCase{"leading blanks", "   text,  1,\t 2\r\n", {{"text", 1, 2}}},
        ParseCase{"blank before quote", "  \" kept \" , 1 , 3 \r\n", {{" kept ", 1, 3}}},
        ParseCase{"text only", "hello\r\n", {{"hello", 0, 0}}},
        ParseCase{"two fields", "hello,1\r\n", {{"hello", 1, 0}}},
        ParseCase{"extra fields ignored", "hello,1,2,3,4,\"x,y\"\r\n", {{"hello", 1, 2}}},
        ParseCase{"empty fields", ",,\r\n", {{"", 0, 0}}},
        ParseCase{"flags not numbers", "a,x,1.5\r\nb,,2z\r\n", {{"a", 0, 0}, {"b", 0, 0}}},
        ParseCase{"flags out of 16 bits", "a,70000,-32768\r\n", {{"a", 0, -32768}}},
        ParseCase{"negative and signed flags", "a,-1,+3\r\n", {{"a", -1, 3}}},
        ParseCase{"quoted flags", "a,\"1\",\" 2\"\r\n", {{"a", 1, 2}}},
        ParseCase{"cp932 text",
                  sjis(QStringLiteral("次は、市役所前です。,1,1\r\n")),
                  {{QStringLiteral("次は、市役所前です。"), 1, 1}}},
        ParseCase{"cp932 quoted",
                  sjis(QStringLiteral("\"次は、市役所前です。\",1,1\r\n")),
                  {{QStringLiteral("次は、市役所前です。"), 1, 1}}},
        // 0x5C (the yen sign's byte) and 0x7C are trail bytes of ソ and ポ; they must stay text.
        ParseCase{"cp932 trail bytes", sjis(QStringLiteral("ソポ表,1,2\r\n")), {{QStringLiteral("ソポ表"), 1, 2}}},
        ParseCase{"bad bytes decode", QByteArray("\x81,1,2\r\n"), {{QString(QChar::ReplacementCharacter), 1, 2}}}));

// There is one field more than there are separating commas, so an empty line is one empty field
// and a trailing comma adds an empty one at the end.
TEST(TapeFileSplit, KeepsFieldsApart) {
    EXPECT_EQ(route::tapefile::splitFields(QStringLiteral("a,b,c")), (std::vector<QString>{"a", "b", "c"}));
    EXPECT_EQ(route::tapefile::splitFields(QString()), (std::vector<QString>{""}));
    EXPECT_EQ(route::tapefile::splitFields(QStringLiteral("a,")), (std::vector<QString>{"a", ""}));
}

// Every test gets a fresh temporary folder, which QTemporaryDir removes when the fixture is
// destroyed.
class TapeFilePath : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // A failed ASSERT_TRUE leaves only this helper, not the test that called it. The file is
    // closed when f goes out of scope, so the bytes are on disk for the caller to read.
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
};

// The folder does not exist here, so the path is built from its parts alone: a separator is added
// only when the folder lacks one, and an empty folder gives the bare file name.
TEST_F(TapeFilePath, FolderRule) {
    const QString sep = QDir::separator();
    EXPECT_EQ(route::tapefile::pathFor(QStringLiteral("/nowhere/tape"), QStringLiteral("123")),
              QStringLiteral("/nowhere/tape") + sep + QStringLiteral("123tp.csv"));
    EXPECT_EQ(route::tapefile::pathFor(QStringLiteral("/nowhere/tape") + sep, QStringLiteral("123")),
              QStringLiteral("/nowhere/tape") + sep + QStringLiteral("123tp.csv"));
    EXPECT_EQ(route::tapefile::pathFor(QString(), QStringLiteral("0")), QStringLiteral("0tp.csv"));
}

TEST_F(TapeFilePath, TakesAFileThatDiffersOnlyInCase) {
    write(QStringLiteral("35Tp.CSV"), "a,1,1\r\n");
    EXPECT_EQ(route::tapefile::pathFor(dir.path(), QStringLiteral("35")),
              QDir(dir.path()).filePath(QStringLiteral("35Tp.CSV")));
    // With both spellings present, the exact lower-case name wins over the one that differs in
    // case.
    write(QStringLiteral("35tp.csv"), "b,1,1\r\n");
    EXPECT_EQ(route::tapefile::pathFor(dir.path(), QStringLiteral("35")),
              QDir(dir.path()).filePath(QStringLiteral("35tp.csv")));
}

// The opened flag is what tells a missing file from an empty one: an empty file is a good read
// that has no rows.
TEST_F(TapeFilePath, ReadReportsAMissingFile) {
    const route::tapefile::ReadResult missing =
        route::tapefile::read(QDir(dir.path()).filePath(QStringLiteral("9tp.csv")));
    EXPECT_FALSE(missing.opened);
    write(QStringLiteral("9tp.csv"), QByteArray());
    const route::tapefile::ReadResult empty =
        route::tapefile::read(QDir(dir.path()).filePath(QStringLiteral("9tp.csv")));
    EXPECT_TRUE(empty.opened);
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.rows.empty());
}

TEST(TapeFileSamples, EveryRowOfTheSampleRoutesReads) {
    for (const char* route : {"35", "7"}) {
        const QString path =
            QStringLiteral(FB_SOURCE_DIR "/data/samples/") + QLatin1String(route) + QStringLiteral("tp.csv");
        QFile f(path);
        // An ASSERT ends the whole test, so if the first route's file cannot be opened the second
        // route is not checked.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << route;
        const QByteArray bytes = f.readAll();
        // The decoder puts a replacement character where bytes are not valid CP932, so finding
        // none shows that the sample decodes in full.
        EXPECT_TRUE(base::cp932::decode(bytes).indexOf(QChar::ReplacementCharacter) < 0) << route;
        const std::vector<route::TapeRow> rows = route::tapefile::parse(bytes);
        ASSERT_GT(rows.size(), 3u) << route;
        int steps = 0;
        for (const route::TapeRow& r : rows) {
            EXPECT_FALSE(r.Text.isEmpty()) << route;
            EXPECT_TRUE(r.SoundFlag >= 0 && r.SoundFlag <= 3) << route;
            // The comparison adds 1 for a row whose flag is exactly 1 and 0 for any other value.
            steps += r.StepFlag == 1;
        }
        EXPECT_GT(steps, 0) << route;

        // Every stop after the first is announced as the next stop.
        QFile fares(QStringLiteral(FB_SOURCE_DIR "/data/samples/") + QLatin1String(route) + QStringLiteral(".csv"));
        ASSERT_TRUE(fares.open(QIODevice::ReadOnly | QIODevice::Text));
        // Two lines are read and dropped, so the check begins with the third line of the fare
        // file.
        fares.readLine();
        fares.readLine();
        while (!fares.atEnd()) {
            // The fare file is read as UTF-8, unlike the CP932 tape file. Sections count from 0,
            // so 1,1 picks the second field: "2,柏町,100" gives 柏町. A line without a comma gives an
            // empty name and is passed over.
            const QString name = QString::fromUtf8(fares.readLine()).section(QLatin1Char(','), 1, 1);
            if (name.isEmpty()) continue;
            const QString next = QStringLiteral("次は、") + name;
            bool found = false;
            // The phrase may stand anywhere in a row's text, so a row reading 次は、柏町です。 satisfies
            // the stop 柏町. One matching row is enough, and the order of the rows is not compared
            // with that of the stops.
            for (const route::TapeRow& r : rows) found = found || r.Text.contains(next);
            EXPECT_TRUE(found) << route << " " << name.toStdString();
        }
    }
}

}  // namespace
}  // namespace fb::announce
