/*
 * Checks how a fare data file becomes the rows of a FareTable, and that a refused load leaves the
 * route already there as it was. Bytes builds file images by hand, the fixture writes them into a
 * temporary folder, and load runs loadRoute on that folder while a RecordingSink gathers the
 * messages. The refusal table, the missing folder and the read error each start from a known
 * 40-row route, clear the sink, provoke the failure and compare the table with that route. The
 * last test needs no file and tries the bounds of the table's own fields.
 */
#include "base/Messages.h"
#include "route/FareTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/QtPrint.h"

#include <functional>

namespace {

using fb::route::FareTable;
using fb::route::LoadResult;
namespace msg = fb::route::fare_messages;

// Fare data bytes written by hand, independently of the program's writer.
struct Bytes {
    QByteArray b;
    // Low byte first, negative numbers in two's complement: 30000 becomes 30 75 and -5 becomes FB
    // FF. Only the low 16 bits are kept, so larger values would wrap.
    Bytes& i16(int v) {
        b.append(char(v & 0xFF));
        b.append(char((v >> 8) & 0xFF));
        return *this;
    }
    // One record: the name as raw CP932 bytes, the ticket number, columns from f(k).
    Bytes& record(const QByteArray& name, int ticket, const std::function<int(int)>& f) {
        // The length counts bytes, not characters, and nothing ends the name, so a wrong length
        // would shift every field after it. A record takes 304 bytes plus the name.
        i16(static_cast<int>(name.size()));
        b.append(name);
        i16(ticket);
        for (int k = 1; k <= 150; ++k) i16(f(k));
        return *this;
    }
    // Row r is named R<r>, has ticket number r and holds r * 100 + k in column k. The numbers
    // expected below come from this, such as 4150 for row 40, column 150.
    Bytes& rows(int first, int last) {
        for (int r = first; r <= last; ++r)
            record(QByteArray("R") + QByteArray::number(r), r, [r](int k) { return r * 100 + k; });
        return *this;
    }
};

// The count in the header and the rows really written can differ: route(6, 3) announces six and
// holds three. A negative stored writes as many as announced.
Bytes route(int count, int stored = -1) {
    Bytes x;
    x.i16(count);
    x.rows(1, stored < 0 ? count : stored);
    return x;
}

class FareLoad : public ::testing::Test {
protected:
    // A failed ASSERT here leaves only this helper, not the calling test. The file is closed on
    // return, so its bytes are on disk before load reads them.
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Every call shares one table and one sink, so messages add up over several loads unless a
    // test clears them.
    LoadResult load(const QString& routeText, int section) {
        return fb::route::loadRoute(table, dir.path(), routeText, static_cast<std::int16_t>(section), sink);
    }
    // A known route in the table, to see that refusals leave it alone.
    void loadBaseline() {
        write(QStringLiteral("40.hy3"), route(40).b);
        ASSERT_EQ(load(QStringLiteral("040"), 7), LoadResult::Loaded);
        // Later comparisons of the sink then see the refusal's message alone.
        sink.messages.clear();
    }
    // FarePos counts from 0, so section 7 is position 6. The last column of the last row is looked
    // at as well, which would show a table cleared or partly overwritten before the refusal.
    void expectBaseline() {
        EXPECT_EQ(table.FareCount, 40);
        EXPECT_EQ(table.FarePos, 6);
        EXPECT_EQ(table.StartSection, 7);
        EXPECT_EQ(table.RouteText, QStringLiteral("040"));
        EXPECT_EQ(table.loadedRows(), 40);
        EXPECT_EQ(table.FareRows(40).StopName, QStringLiteral("R40"));
        EXPECT_EQ(table.FareRows(40).Columns(150), 4150);
    }

    QTemporaryDir dir;
    FareTable table;
    fb::base::RecordingSink sink;
};

// 市役所 is three characters but six bytes, and the half-width ｴｷ is one byte per character. A reader
// counting characters would lose its place, and the rows after would come out wrong. The values
// -32768 and 32767 show that columns are signed 16-bit numbers.
TEST_F(FareLoad, JapaneseNamesCountBytes) {
    Bytes x;
    x.i16(3);
    x.record(QByteArray("\x8e\x73\x96\xf0\x8f\x8a"), 5,
             [](int k) { return k == 1 ? 170 : (k == 150 ? -1 : 0); });  // 市役所, L=6
    x.record(QByteArray(), 6, [](int) { return -32768; });               // L=0
    x.record(QByteArray("\xb4\xb7"), 7, [](int) { return 32767; });      // ｴｷ, L=2
    write(QStringLiteral("5.hy3"), x.b);
    ASSERT_EQ(load(QStringLiteral("5"), 1), LoadResult::Loaded);
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_EQ(table.FareRows(1).StopName, QStringLiteral("市役所"));
    EXPECT_EQ(table.FareRows(1).TicketNumber, 5);
    EXPECT_EQ(table.FareRows(1).Columns(1), 170);
    EXPECT_EQ(table.FareRows(1).Columns(150), -1);
    EXPECT_EQ(table.FareRows(2).StopName, QString());
    EXPECT_EQ(table.FareRows(2).Columns(77), -32768);
    EXPECT_EQ(table.FareRows(3).StopName, QStringLiteral("ｴｷ"));
    EXPECT_EQ(table.FareRows(3).Columns(2), 32767);
    EXPECT_EQ(table.FareCount, 3);
    EXPECT_EQ(table.FarePos, 0);
}

// The start section must lie below the row count: with five rows, 1 to 4 load and 5 is refused.
// The refusal keeps the position of the last good load, section 4 at position 3, and its message
// is the only one in the sink, so the four loads before it reported nothing.
TEST_F(FareLoad, SectionBoundaryOfAFiveRowFile) {
    write(QStringLiteral("9.hy3"), route(5).b);
    for (int section = 1; section <= 4; ++section) {
        ASSERT_EQ(load(QStringLiteral("9"), section), LoadResult::Loaded) << section;
        EXPECT_EQ(table.FarePos, section - 1);
        EXPECT_EQ(table.StartSection, section);
    }
    EXPECT_EQ(table.FareRows(4).StopName, QStringLiteral("R4"));
    EXPECT_EQ(load(QStringLiteral("9"), 5), LoadResult::SectionTooLarge);
    EXPECT_EQ(sink.messages, QStringList{msg::kSection});
    EXPECT_EQ(table.FarePos, 3);
    EXPECT_EQ(table.StartSection, 4);
}

TEST_F(FareLoad, ShorterRouteAfterLongerOneLeavesNoOldRows) {
    loadBaseline();
    write(QStringLiteral("10.hy3"), route(10).b);
    ASSERT_EQ(load(QStringLiteral("10"), 2), LoadResult::Loaded);
    EXPECT_EQ(table.loadedRows(), 10);
    EXPECT_EQ(table.FareRows(10).StopName, QStringLiteral("R10"));
    // Row 11 is the first beyond the new route, 25 and 40 held rows of the old one, and 301 is the
    // table's last.
    for (int r : {11, 25, 40, 301}) {
        EXPECT_TRUE(table.FareRows(r).StopName.isEmpty()) << r;
        EXPECT_EQ(table.FareRows(r).TicketNumber, 0) << r;
        EXPECT_EQ(table.FareRows(r).Columns(1), 0) << r;
    }
}

TEST_F(FareLoad, TrailingBytesAreIgnored) {
    QByteArray b = route(3).b;
    b.append("garbage after the last record \x01\x02\x03");
    write(QStringLiteral("3.hy3"), b);
    ASSERT_EQ(load(QStringLiteral("3"), 1), LoadResult::Loaded);
    EXPECT_EQ(table.loadedRows(), 3);
    EXPECT_EQ(table.FareRows(3).Columns(150), 450);
    EXPECT_TRUE(table.FareRows(4).StopName.isEmpty());
}

// The data ends in the middle of a name length, which is no error: the count stays the announced
// 6, and rows 4 to 6 read as empty.
TEST_F(FareLoad, TruncatedFileLoadsMissingRowsAsEmpty) {
    QByteArray b = route(6, 3).b;
    b.append(char(2));  // half of the next record's name length
    write(QStringLiteral("6.hy3"), b);
    ASSERT_EQ(load(QStringLiteral("6"), 2), LoadResult::Loaded);
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_EQ(table.FareCount, 6);
    EXPECT_EQ(table.FareRows(3).StopName, QStringLiteral("R3"));
    for (int r = 4; r <= 6; ++r) {
        EXPECT_TRUE(table.FareRows(r).StopName.isEmpty());
        EXPECT_EQ(table.FareRows(r).Columns(1), 0);
    }
}

// Leading zeros are dropped for the file name but kept in RouteText, which holds the entry as
// typed.
TEST_F(FareLoad, FileNameFromTheNumericValueOfTheEntry) {
    write(QStringLiteral("123.hy3"), route(4).b);
    write(QStringLiteral("0.hy3"), route(2).b);
    for (const char* entry : {"00123", "0123", "123"}) {
        ASSERT_EQ(load(QString::fromLatin1(entry), 1), LoadResult::Loaded) << entry;
        EXPECT_EQ(table.RouteText, QString::fromLatin1(entry));
        EXPECT_EQ(table.FareCount, 4);
    }
    // An empty entry has the value 0 and so opens 0.hy3.
    ASSERT_EQ(load(QString(), 1), LoadResult::Loaded);
    EXPECT_EQ(table.FareCount, 2);
    EXPECT_EQ(fb::route::fareFileName(QStringLiteral("data"), QStringLiteral("00042")), QStringLiteral("data/42.hy3"));
    EXPECT_EQ(fb::route::fareFileName(QStringLiteral("data/"), QStringLiteral("7")), QStringLiteral("data/7.hy3"));
    EXPECT_EQ(fb::route::fareFileName(QString(), QStringLiteral("7")), QStringLiteral("7.hy3"));

    // A name differing only in letter case is taken when there is no exact one, as on the systems
    // such files come from.
    write(QStringLiteral("88.HY3"), route(5).b);
    ASSERT_EQ(load(QStringLiteral("88"), 1), LoadResult::Loaded);
    EXPECT_EQ(table.FareCount, 5);
    // Where letter case distinguishes files, both now exist and the exact name must win. Where it
    // does not, this write replaces the five-row file, so three rows are right either way.
    write(QStringLiteral("88.hy3"), route(3).b);
    ASSERT_EQ(load(QStringLiteral("88"), 1), LoadResult::Loaded);
    EXPECT_EQ(table.FareCount, 3);
}

// The label is also the last part of the test's name, so labels must still differ once spaces and
// signs have become underscores.
struct RefusalCase {
    const char* label;
    QByteArray bytes;  // empty label "missing" writes no file
    int section;
    LoadResult result;
    QString message;
};

// Google Test finds this by the argument's type and prints the label in place of the struct's
// contents.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.label; }

class FareRefusal : public FareLoad, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(FareRefusal, LeavesTheRouteAsItWas) {
    const RefusalCase& c = GetParam();
    loadBaseline();
    // The label is wrapped because two char pointers would compare addresses, not text. Only the
    // label tells "missing" from "zero bytes", as both have empty bytes.
    if (QByteArray(c.label) != "missing") write(QStringLiteral("77.hy3"), c.bytes);
    EXPECT_EQ(load(QStringLiteral("77"), c.section), c.result);
    EXPECT_EQ(sink.messages, QStringList{c.message});
    expectBaseline();
}

// Count 1 fails with section 1 because no section lies below it, and -5 fails the same way. -32768
// is the one 16-bit value that leaves the range when 1 is taken from it, and it expects the
// overflow message. 302 is one row more than the table holds.
INSTANTIATE_TEST_SUITE_P(
    Table, FareRefusal,
    ::testing::Values(
        RefusalCase{"missing", {}, 1, LoadResult::Missing, msg::kMissing},
        RefusalCase{"zero bytes", QByteArray(), 1, LoadResult::CountZero, msg::kCountZero},
        RefusalCase{"count 0", Bytes().i16(0).rows(1, 2).b, 1, LoadResult::CountZero, msg::kCountZero},
        RefusalCase{"count 1", route(1).b, 1, LoadResult::SectionTooLarge, msg::kSection},
        RefusalCase{"section past the rows", route(10).b, 10, LoadResult::SectionTooLarge, msg::kSection},
        RefusalCase{"negative count", Bytes().i16(-5).rows(1, 2).b, 1, LoadResult::SectionTooLarge, msg::kSection},
        RefusalCase{"count -32768", Bytes().i16(-32768).b, 1, LoadResult::Failed, msg::kOverflow},
        RefusalCase{"count 302", route(302).b, 1, LoadResult::TooManyRows, msg::kTooManyRows},
        RefusalCase{"count 30000", Bytes().i16(30000).rows(1, 3).b, 2, LoadResult::TooManyRows, msg::kTooManyRows}),
    [](const auto& tc) {
        // Google Test allows only letters, digits and underscores here, so "zero bytes" becomes
        // zero_bytes. The cast matters because isalnum is undefined for negative char values.
        std::string s = tc.param.label;
        for (char& ch : s)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

// Both upper limits at once: 301 rows is the most a table takes, and 300 the highest section that
// such a route can start from.
TEST_F(FareLoad, FullTableOf301RowsLoads) {
    write(QStringLiteral("301.hy3"), route(301).b);
    ASSERT_EQ(load(QStringLiteral("301"), 300), LoadResult::Loaded);
    EXPECT_EQ(table.FarePos, 299);
    EXPECT_EQ(table.FareRows(301).StopName, QStringLiteral("R301"));
}

// A folder that does not exist is Failed with a message of its own, unlike a file missing from an
// existing folder, which is Missing.
TEST_F(FareLoad, MissingFolderIsReportedAndChangesNothing) {
    loadBaseline();
    EXPECT_EQ(fb::route::loadRoute(table, dir.filePath(QStringLiteral("nowhere")), QStringLiteral("1"), 1, sink),
              LoadResult::Failed);
    EXPECT_EQ(sink.messages, QStringList{msg::kPathNotFound});
    expectBaseline();
}

#ifdef __linux__
// A file that opens but cannot be read is a failure of its own, not a route without rows.
TEST_F(FareLoad, ReadErrorIsReportedAndChangesNothing) {
    loadBaseline();
    // Linux lets a process open its own memory as a file, but reading from address 0 fails because
    // nothing is mapped there.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), dir.filePath(QStringLiteral("77.hy3"))));
    EXPECT_EQ(load(QStringLiteral("77"), 1), LoadResult::Failed);
    EXPECT_EQ(sink.messages, QStringList{msg::kCannotRead});
    expectBaseline();
}
#endif

// Field 152 lands in column 150, and 153 is past the end. Field 1 refuses a number and field 2 a
// text. Reads outside the table give 0 instead of failing.
TEST(FareTableFields, StoreOutsideTheTableStoresNothing) {
    FareTable t;
    EXPECT_TRUE(t.StoreFareField(301, 152, std::int16_t{9}));
    EXPECT_EQ(t.FareRows(301).Columns(150), 9);
    EXPECT_FALSE(t.StoreFareField(0, 2, std::int16_t{1}));
    EXPECT_FALSE(t.StoreFareField(302, 2, std::int16_t{1}));
    EXPECT_FALSE(t.StoreFareField(1, 153, std::int16_t{1}));
    EXPECT_FALSE(t.StoreFareField(1, 1, std::int16_t{1}));
    EXPECT_FALSE(t.StoreFareField(1, 2, QStringLiteral("x")));
    EXPECT_EQ(t.FareRows(0).Columns(1), 0);
    EXPECT_EQ(t.FareRows(302).TicketNumber, 0);
    EXPECT_EQ(t.FareRows(1).Columns(151), 0);
    t.ClearFareRows();
    EXPECT_EQ(t.FareRows(301).Columns(150), 0);
}

}  // namespace
