/*
 * Checks the conversion between a route CSV and the binary route format in both directions, then
 * the command built on it. The first tests work in process: build turns text into records,
 * serialize turns records into bytes, and dump turns bytes back into text. A refused build is
 * expected to give a message that points at the fault and no records. The fixture further down
 * starts the hy3 binary in a temporary directory and looks at exit codes, both output streams and
 * the files left behind. Many expectations match pieces of the Japanese messages, so rewording
 * those in the tool breaks tests here.
 */
#include "Hy3Csv.h"
#include "base/Csv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/FileSizeCap.h"
#include "support/QtPrint.h"

namespace {

using fb::hy3tool::build;
using fb::hy3tool::dump;

// With the default of 150 this is the full header that dump writes; a smaller count gives the
// short headers that build also takes.
QString header(int columns = 150) {
    QString h = QStringLiteral("row,name,ticket");
    for (int k = 1; k <= columns; ++k) h += QStringLiteral(",c%1").arg(k);
    return h;
}

// Each zero brings its own leading comma, so the result can be appended straight to a row that
// already has cells.
QString zeros(int n) {
    QString s;
    for (int i = 0; i < n; ++i) s += QStringLiteral(",0");
    return s;
}

TEST(Hy3Csv, RoundTripKeepsNamesNumbersAndQuoting) {
    // Every row comes to 150 fares: three written out plus 147 zeros, one plus 149, and none plus
    // 150. The first row holds both ends of the signed 16-bit range.
    const QString csv = header() + "\n" + "1,\"県立美術館・文学館前\",1,-1,32767,-32768" + zeros(147) + "\n" +
                        "2,\"A, \"\"quoted\"\" stop\",2,170" + zeros(149) + "\n" + "3,,0" + zeros(150) + "\n";
    const auto b = build(csv);
    ASSERT_TRUE(b.error.isEmpty()) << b.error.toStdString();
    ASSERT_EQ(b.records.size(), 3u);
    const QByteArray file = fb::route::hy3::serialize(b.records);
    // Two bytes of row count, then per record 2 for the name length, 2 for the ticket and 150 * 2
    // for the fares, which makes 304. The names add 10 double-byte characters (20 bytes), 16 ASCII
    // bytes and nothing for the empty one.
    EXPECT_EQ(file.size(), 2 + 3 * 304 + 20 + 16);
    const auto d = dump(file);
    ASSERT_TRUE(d.error.isEmpty());
    const QStringList lines = d.csv.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], header());
    // The quotes around the first name are gone because nothing in it needs them; its middle dot
    // is not a comma. The second name has commas and quotes of its own and keeps its quoting.
    EXPECT_EQ(lines[1], QStringLiteral("1,県立美術館・文学館前,1,-1,32767,-32768") + zeros(147));
    EXPECT_EQ(lines[2], QStringLiteral("2,\"A, \"\"quoted\"\" stop\",2,170") + zeros(149));
    EXPECT_EQ(build(d.csv).records.size(), 3u);
    // Text can differ in quoting and still mean the same route, so the final comparison is made on
    // the serialized bytes.
    EXPECT_EQ(fb::route::hy3::serialize(build(d.csv).records), file);
}

TEST(Hy3Csv, DumpReadsHandWrittenBytes) {
    QByteArray b;
    // Appends a 16-bit value low byte first. Negative values come out in two's complement: -2 is
    // written as FE FF.
    auto i16 = [&b](int v) {
        b.append(char(v & 0xFF));
        b.append(char((v >> 8) & 0xFF));
    };
    // The row count comes first. Each record then follows as name length in bytes, name, ticket
    // and 150 fares; building the bytes by hand keeps a mistake shared by serialize and dump from
    // hiding itself.
    i16(2);
    i16(4);
    b.append("\x89\x77\x91\x4f");  // 駅前
    i16(7);
    for (int k = 1; k <= 150; ++k) i16(k == 150 ? -2 : k);
    // The second record has a zero name length, so its ticket of -1 follows at once with no name
    // bytes between.
    i16(0);
    i16(-1);
    for (int k = 1; k <= 150; ++k) i16(0);
    const auto d = dump(b);
    ASSERT_TRUE(d.error.isEmpty());
    const QStringList lines = d.csv.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // The leading 1 is not in the bytes: dump numbers the rows itself, starting from one.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1,駅前,7,1,2,3,")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",149,-2")));
    EXPECT_EQ(lines[2], QStringLiteral("2,,-1") + zeros(150));
}

TEST(Hy3Csv, ShortRowsAndHeadersFillWithZero) {
    // The row cell does not have to match the position: 99 and an empty cell are both taken. The
    // second row stops after its ticket, and its fares must still read as zero up to the last
    // column, index 149.
    const auto b = build(QStringLiteral("row,name,ticket,c1,c2\n99,駅,3,170\n,終点,4\n"));
    ASSERT_TRUE(b.error.isEmpty()) << b.error.toStdString();
    ASSERT_EQ(b.records.size(), 2u);
    EXPECT_EQ(b.records[0].ticket, 3);
    EXPECT_EQ(b.records[0].columns[0], 170);
    EXPECT_EQ(b.records[0].columns[1], 0);
    EXPECT_EQ(b.records[1].columns[149], 0);
}

struct BadCsv {
    const char* label;
    QString csv;
    QString mustMention;  // line and column in the message
};

// GoogleTest finds this overload through the argument's type and prints the label in place of a
// raw dump of the struct.
void PrintTo(const BadCsv& c, std::ostream* os) { *os << c.label; }

class Hy3BuildRefuses : public ::testing::TestWithParam<BadCsv> {};

TEST_P(Hy3BuildRefuses, NamesLineAndColumn) {
    const auto b = build(GetParam().csv);
    EXPECT_TRUE(b.records.empty());
    EXPECT_TRUE(b.error.contains(GetParam().mustMention)) << b.error.toStdString();
}

// Rows with the one-letter name \"s\" and no fare columns. Both %1 marks are filled by the single
// arg call, so row number and ticket are equal.
QString manyRows(int n) {
    QString s = QStringLiteral("row,name,ticket\n");
    for (int i = 1; i <= n; ++i) s += QStringLiteral("%1,s,%1\n").arg(i);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Hy3BuildRefuses,
    ::testing::Values(
        BadCsv{"name without CP932 form", QStringLiteral("row,name,ticket\n1,駅,1\n2,森鷗外記念館,2\n"),
               QStringLiteral("3 行目, name 列")},
        BadCsv{"above 16 bits", QStringLiteral("row,name,ticket,c1\n1,a,1,32768\n"), QStringLiteral("2 行目, c1 列")},
        BadCsv{"below 16 bits", QStringLiteral("row,name,ticket,c1,c2\n1,a,1,0,-32769\n"),
               QStringLiteral("2 行目, c2 列")},
        BadCsv{"not a number", QStringLiteral("row,name,ticket\n1,a,x1\n"), QStringLiteral("2 行目, ticket 列")},
        BadCsv{"fraction", QStringLiteral("row,name,ticket,c1\n1,a,1,1.5\n"), QStringLiteral("c1 列")},
        BadCsv{"302 rows", manyRows(302), QStringLiteral("303 行目")},
        BadCsv{"no header", QStringLiteral("1,a,1\n"), QStringLiteral("1 行目")},
        BadCsv{"columns out of order", QStringLiteral("row,name,ticket,c2\n"), QStringLiteral("c1")},
        BadCsv{"more fields than header", QStringLiteral("row,name,ticket\n1,a,1,5\n"), QStringLiteral("2 行目")},
        BadCsv{"open quote", QStringLiteral("row,name,ticket\n1,\"a,1\n"), QStringLiteral("2 行目")}),
    [](const auto& tc) { return "case" + std::to_string(tc.index); });

// What a spreadsheet leaves in a CSV it saves: empty columns after the last one used, and lines of
// empty cells where rows were deleted. Neither is a stop or a fault; a value under no header is.
TEST(Hy3Csv, ASpreadsheetsEmptyCellsAreNotStops) {
    // The last line has spaces in two of its cells and must still count as empty. Only the two
    // real stops may remain, without a warning.
    const auto b =
        build(QStringLiteral("row,name,ticket,c1,,\r\n1,駅前,1,0,,\r\n,,,,,\r\n2,終点,1,170,,\r\n , ,,,,\r\n"));
    ASSERT_TRUE(b.error.isEmpty()) << b.error.toStdString();
    ASSERT_EQ(b.records.size(), 2u);
    EXPECT_EQ(b.records[1].name(), QStringLiteral("終点"));
    EXPECT_EQ(b.records[1].columns[0], 170);
    EXPECT_TRUE(b.warnings.isEmpty());

    // The limit of 301 applies to stops, not to lines: three blank lines after a full table must
    // not push it over.
    QString full = manyRows(301);
    for (int i = 0; i < 3; ++i) full += QStringLiteral(",,\n");
    EXPECT_EQ(build(full).records.size(), 301u);

    // The 5 stands in the sixth cell, under an empty header. Dropping it quietly would lose a
    // value, so the build is refused at that line.
    const auto stray = build(QStringLiteral("row,name,ticket,c1,,\n1,駅前,1,0,,\n2,終点,1,170,,5\n"));
    EXPECT_TRUE(stray.records.empty());
    EXPECT_TRUE(stray.error.contains(QStringLiteral("3 行目"))) << stray.error.toStdString();
}

TEST(Hy3Csv, FullWidthDigitsReadAsNumbers) {
    // Full-width digits are used in the row, ticket and fare cells, and a full-width minus in the
    // last one. The first row also leaves c2 empty, which is accepted.
    const auto b = build(QStringLiteral("row,name,ticket,c1,c2\n１,駅前,１,０,\n２,終点,２,１６０,－１\n"));
    ASSERT_TRUE(b.error.isEmpty()) << b.error.toStdString();
    ASSERT_EQ(b.records.size(), 2u);
    EXPECT_EQ(b.records[1].ticket, 2);
    EXPECT_EQ(b.records[1].columns[0], 160);
    EXPECT_EQ(b.records[1].columns[1], -1);
    // The tolerance ends at digits and sign: a unit written after the number is still refused.
    EXPECT_FALSE(build(QStringLiteral("row,name,ticket,c1\n1,駅前,1,160円\n")).error.isEmpty());
}

TEST(Hy3Csv, ANameTooLongForARecordIsCutWholeWithAWarning) {
    // 40,000 double-byte characters: 80,000 bytes, cut as the importer cuts, at 65,534.
    const auto b = build(header(1) + "\n1," + QString(40000, QChar(0x99C5)) + ",1,0\n2,終点,1,150\n");
    ASSERT_TRUE(b.error.isEmpty()) << b.error.toStdString();
    // 65,534 is the largest even number that fits in 16 unsigned bits. Being even, it ends on a
    // character boundary: 32,767 characters of two bytes each.
    EXPECT_EQ(b.records[0].nameBytes.size(), 65534);
    EXPECT_EQ(b.records[0].name(), QString(32767, QChar(0x99C5)));
    // On a string list, contains compares whole entries, so this pins the full text of the warning
    // and not just a part of it.
    EXPECT_TRUE(b.warnings.contains(QStringLiteral("2 行目, name 列: 名前が長すぎるため 65534 バイトで切りました")))
        << b.warnings.join(QLatin1Char('\n')).toStdString();
}

TEST(Hy3Csv, ThreeHundredAndOneRowsAreAccepted) { EXPECT_EQ(build(manyRows(301)).records.size(), 301u); }

// The board draws two bytes of a name to a cell: an odd run of half-width characters before a
// full-width one cuts that one in halves on the board. The file is still written, with a warning.
TEST(Hy3Csv, NamesTheBoardWouldSplitAreWarnedAbout) {
    struct Case {
        QString name;
        QString split;  // the character named in the warning, empty for none
    };
    // Worked through for the third name: the first two characters take bytes 1 to 4, the digit
    // takes byte 5, and the next character takes bytes 6 and 7, which lie in cells 3 and 4. Two
    // half-width letters, as in the fifth name, fill one cell and shift nothing.
    const Case cases[] = {
        {QStringLiteral("ｼﾞｬｽｺ前"), QStringLiteral("前")},
        {QStringLiteral("NHK前"), QStringLiteral("前")},
        {QStringLiteral("大沢1丁目"), QStringLiteral("丁")},
        {QStringLiteral("ﾊﾞｽﾀｰﾐﾅﾙ前"), {}},  // eight half-width characters fill four cells
        {QStringLiteral("JR駅"), {}},
        {QStringLiteral("ﾊﾞｽ"), {}},  // a last half-width character has a cell of its own
        {QStringLiteral("中央通り"), {}},
    };
    for (const Case& c : cases) {
        const auto b = build(QStringLiteral("row,name,ticket\n1,駅前,1\n2,%1,1\n").arg(c.name));
        ASSERT_TRUE(b.error.isEmpty()) << b.error.toStdString();
        ASSERT_EQ(b.records.size(), 2u);
        if (c.split.isEmpty()) {
            EXPECT_TRUE(b.warnings.isEmpty()) << c.name.toStdString() << ": " << b.warnings.join('|').toStdString();
        } else {
            // One warning per name, for the first character that is split. In the third name the
            // character after it is shifted too, yet adds no second warning.
            ASSERT_EQ(b.warnings.size(), 1) << c.name.toStdString();
            EXPECT_TRUE(b.warnings[0].contains(QStringLiteral("3 行目, name 列"))) << b.warnings[0].toStdString();
            EXPECT_TRUE(b.warnings[0].contains(QStringLiteral("「%1」").arg(c.split))) << b.warnings[0].toStdString();
        }
    }
}

// A file the board cannot set a route from is refused (no rows) or warned about (one row: the
// section must be below the row count).
TEST(Hy3Csv, TooFewRowsForARoute) {
    const auto none = build(QStringLiteral("row,name,ticket,c1\n"));
    EXPECT_TRUE(none.records.empty());
    EXPECT_TRUE(none.error.contains(QStringLiteral("2 行目"))) << none.error.toStdString();
    const auto one = build(QStringLiteral("row,name,ticket\n1,駅前,1\n"));
    ASSERT_TRUE(one.error.isEmpty());
    EXPECT_EQ(one.records.size(), 1u);
    ASSERT_EQ(one.warnings.size(), 1);
    EXPECT_TRUE(one.warnings[0].contains(QStringLiteral("区間"))) << one.warnings[0].toStdString();
}

TEST(Hy3Csv, DumpRefusesWhatTheSimulatorCannotLoad) {
    // Counts are given as two bytes, low byte first: none at all, zero, FB FF (-5 when read as
    // signed) and 2E 01, which is 302, one more than build accepts. The explicit lengths are
    // needed because a plain string literal would end at the first zero byte.
    for (const QByteArray& b :
         {QByteArray(), QByteArray("\x00\x00", 2), QByteArray("\xfb\xff", 2), QByteArray("\x2e\x01", 2)})
        EXPECT_FALSE(dump(b).error.isEmpty()) << b.toHex().toStdString();
}

// The tool as a user runs it: exit codes, and a refused build leaves an existing file alone.
class Hy3Command : public ::testing::Test {
protected:
    // Returns the exit code, or -1 when the program does not start or is not done within 20
    // seconds. In that case out and err still hold the text of the run before.
    int run(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(FB_BINARY_DIR "/tools/hy3/hy3"), args);
        if (!p.waitForFinished(20000)) return -1;
        out = p.readAllStandardOutput();
        err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }
    QString path(const char* n) { return dir.filePath(QString::fromLatin1(n)); }
    // The assertion inside leaves only this helper, not the calling test, and it requires a
    // function that returns void.
    void write(const char* n, const QByteArray& b) {
        QFile f(path(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    // A file that cannot be opened reads as empty, so callers that compare contents must first
    // make sure the expected bytes are not empty.
    QByteArray read(const char* n) {
        QFile f(path(n));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    QByteArray out;
    QString err;
};

TEST_F(Hy3Command, BuildDumpAndFailures) {
    write("good.csv", "row,name,ticket,c1\n1,駅前,1,0\n2,終点,2,170\n");
    ASSERT_EQ(run({"build", path("good.csv"), path("r.hy3")}), 0) << err.toStdString();
    // Kept to show, after the refused build below, that the output file is unchanged to the byte.
    const QByteArray before = read("r.hy3");
    ASSERT_FALSE(before.isEmpty());
    ASSERT_EQ(run({"dump", path("r.hy3")}), 0);
    EXPECT_TRUE(out.startsWith("row,name,ticket,c1,"));
    EXPECT_TRUE(QString::fromUtf8(out).contains(QStringLiteral("\n2,終点,2,170,0,")));

    write("bad.csv", "row,name,ticket\n1,駅前,abc\n");
    EXPECT_EQ(run({"build", path("bad.csv"), path("r.hy3")}), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("2 行目"))) << err.toStdString();
    EXPECT_EQ(read("r.hy3"), before);

    write("zero.hy3", QByteArray(2, '\0'));
    EXPECT_EQ(run({"dump", path("zero.hy3")}), 1);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(run({"dump", path("absent.hy3")}), 1);
#ifdef __linux__
    // This file opens normally but fails on reading, since nothing is mapped at address zero. It
    // reaches the read error, which a missing file does not.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), path("unreadable.hy3")));
    EXPECT_EQ(run({"dump", path("unreadable.hy3")}), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("読めません"))) << err.toStdString();
#endif
    // Exit code 2 stands for a command line that makes no sense; 1 is for input or files that
    // could not be used.
    EXPECT_EQ(run({"dump"}), 2);
    EXPECT_EQ(run({"frobnicate", "x", "y"}), 2);
}

#ifdef FB_HAVE_FILE_SIZE_CAP
// The file layer refuses to let the new file grow past a few bytes, as a full disk would: the
// write is reported and the file that was there stays whole.
TEST(Hy3Write, FullDiskIsReportedAndKeepsThePreviousFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("35.hy3"));
    const QByteArray before = fb::route::hy3::serialize(build(manyRows(2)).records);
    // An empty string means the write succeeded. This file is 612 bytes, two for the count and 305
    // for each row.
    ASSERT_TRUE(fb::hy3tool::writeAtomically(path, before).isEmpty());

    const QByteArray bigger = fb::route::hy3::serialize(build(manyRows(20)).records);
    // Guards the setup: 20 rows make 6,102 bytes, so the write below is sure to run into the cap
    // of 1,000.
    ASSERT_GT(bigger.size(), 1000);
    const QString error = fbtest::underFileSizeCap(1000, [&] { return fb::hy3tool::writeAtomically(path, bigger); });

    EXPECT_FALSE(error.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // Checks that the failed attempt leaves no partly written file listed beside the route.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("35.hy3")});
}
#endif

}  // namespace

namespace {

// A spreadsheet's Shift-JIS save is refused as what it is, with its line, not as a name that
// has no Shift-JIS form.
TEST_F(Hy3Command, ShiftJisCsvIsRefusedAsNotUtf8) {
    write("sjis.csv", "row,name,ticket,c1\n1,abc,1,0\n2,\x89\x77\x91\x4f,2,170\n");  // 駅前 in CP932
    EXPECT_EQ(run({"build", path("sjis.csv"), path("s.hy3")}), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("3 行目"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("UTF-8"))) << err.toStdString();
    EXPECT_FALSE(QFile::exists(path("s.hy3")));

    // E9 opens a three-byte UTF-8 sequence, but a comma comes where its third byte should be.
    write("cut.csv", "row,name,ticket\n1,\xE9\xA7,1");  // a character cut at the end of the file
    EXPECT_EQ(run({"build", path("cut.csv"), path("s.hy3")}), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("2 行目"))) << err.toStdString();

    // A byte order mark is accepted and must not become part of the first header cell. The hex
    // escape ends at the r only because r is not a hex digit; a letter from a to f there would be
    // read into it.
    write("bom.csv", "\xEF\xBB\xBFrow,name,ticket\n1,駅前,1\n2,終点,2\n");
    ASSERT_EQ(run({"build", path("bom.csv"), path("s.hy3")}), 0) << err.toStdString();
    ASSERT_EQ(run({"dump", path("s.hy3")}), 0);
    EXPECT_TRUE(QString::fromUtf8(out).contains(QStringLiteral("\n1,駅前,1,")));
}

// What a first user types: help on request, and a file name the board will never look for
// is written but pointed out.
TEST_F(Hy3Command, HelpUsageAndRouteFileNames) {
    for (const char* h : {"--help", "-h", "help"}) {
        // Requested help goes to standard output with code 0, while the usage errors below go to
        // standard error with code 2.
        ASSERT_EQ(run({h}), 0) << h;
        const QString text = QString::fromUtf8(out);
        EXPECT_TRUE(text.contains(QStringLiteral("hy3 build CSV FILE"))) << h;
        EXPECT_TRUE(text.contains(QStringLiteral("row,name,ticket,c1"))) << h;
        EXPECT_TRUE(err.isEmpty()) << h;
    }
    EXPECT_EQ(run({}), 2);
    EXPECT_TRUE(err.contains(QStringLiteral("--help"))) << err.toStdString();
    EXPECT_EQ(run({"build", "only-one.csv"}), 2);
    EXPECT_TRUE(err.contains(QStringLiteral("usage: hy3 build CSV FILE"))) << err.toStdString();

    write("r.csv", "row,name,ticket,c1\n1,駅前,1,0\n2,終点,1,170\n");
    struct Case {
        const char* file;
        bool warned;
    };
    // Names that pass are a number of up to five digits without a leading zero, 0 itself included,
    // with the extension in either case. Six digits, 088 and any further text before the extension
    // bring the warning.
    for (const Case c :
         {Case{"88.hy3", false}, Case{"88.HY3", false}, Case{"0.hy3", false}, Case{"99999.hy3", false},
          Case{"my-route.hy3", true}, Case{"088.hy3", true}, Case{"123456.hy3", true}, Case{"88.csv.hy3", true}}) {
        // The warning does not turn the build into a failure: the code stays 0 and the file is
        // there under the name asked for.
        ASSERT_EQ(run({"build", path("r.csv"), path(c.file)}), 0) << c.file << err.toStdString();
        EXPECT_TRUE(QFile::exists(path(c.file))) << c.file;
        EXPECT_EQ(err.contains(QStringLiteral("系統番号の名前")), c.warned) << c.file << ": " << err.toStdString();
    }
}

}  // namespace
