// Nstops.csv: what is written reads back, damaged files are refused with a line number, and a file
// with its columns moved or more of them still reads.

#include "stops/StopsFile.h"

#include <gtest/gtest.h>

#include "support/QtPrint.h"

// Messages of failed checks name files and values as text.
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }

using namespace fb::stops;

namespace {

QByteArray utf8(const char* s) { return QByteArray(s); }

// Fills twelve of the thirteen columns; the one for name_en_source keeps its default. The ids have
// a leading zero, which would be lost if they were read as numbers.
StopRow full(int row, const QString& name) {
    StopRow s;
    s.row = row;
    s.stopId = QStringLiteral("0391_A");
    s.name = name;
    s.reading = QStringLiteral("むろらんえきまえ");
    s.readingSource = ReadingSource::Feed;
    s.lat = 42.315958;
    s.lon = -140.973861;
    s.parentStation = QStringLiteral("0391");
    s.nameEn = QStringLiteral("Muroran Sta.");
    s.nameZhHans = QStringLiteral("室兰站前");
    s.nameZhHant = QStringLiteral("室蘭站前");
    s.nameKo = QStringLiteral("무로란역앞");
    return s;
}

}  // namespace

TEST(StopsFile, WhatIsWrittenReadsBackWithBomAndCrLf) {
    // Only the row number and the name are set, so this row shows what happens to values that are
    // absent.
    StopRow bare;
    bare.row = 3;
    bare.name = QStringLiteral("工業団地");
    StopRow user = full(2, QStringLiteral("東町\"５\"丁目, 北\n口"));  // quotes, comma and line break in a name
    user.readingSource = ReadingSource::User;
    // Minus zero must not reach the file with its sign, and 180 is the last longitude allowed.
    user.lat = -0.0;
    user.lon = 180;
    const std::vector<StopRow> rows{full(1, QStringLiteral("室蘭駅前")), user, bare};
    const QByteArray bytes = writeStops(rows);
    EXPECT_TRUE(
        bytes.startsWith("\xEF\xBB\xBFrow,stop_id,name,reading,reading_source,lat,lon,parent_station,name_en,"
                         "name_zh_hans,name_zh_hant,name_ko,name_en_source\r\n"));
    EXPECT_TRUE(
        bytes.contains(QStringLiteral("1,0391_A,室蘭駅前,むろらんえきまえ,feed,42.315958,-140.973861,0391,").toUtf8()));
    // Ten commas follow the name, one for each column left of the thirteen. A missing coordinate
    // is therefore an empty field and not 0, which would be a real place.
    EXPECT_TRUE(
        bytes.contains("\r\n3,,\xE5\xB7\xA5\xE6\xA5\xAD\xE5\x9B\xA3\xE5\x9C\xB0,,,,,,,,,,\r\n"));  // empty is empty
    // The second argument is the number of rows the fare data have; another count would refuse the
    // file.
    const StopsRead back = readStops(bytes, 3);
    ASSERT_TRUE(back.error.isEmpty()) << back.error;
    std::vector<StopRow> expected = rows;
    // Equality takes -0.0 and 0.0 as the same, so this comparison cannot see the sign; the
    // formatDegrees check further down does.
    expected[1].lat = 0.0;
    EXPECT_EQ(back.rows, expected);
}

TEST(StopsFile, LongValuesAreCutWithoutSplittingACharacter) {
    StopRow s;
    // The limit counts UTF-16 units and 𠮷 takes two. A cut exactly at the limit would keep half of
    // the first one, so the whole character goes and kMaxFieldChars - 1 letters remain.
    s.name = QString(kMaxFieldChars - 1, QLatin1Char('a')) + QStringLiteral("𠮷𠮷");
    const StopsRead back = readStops(writeStops({s}));
    ASSERT_TRUE(back.error.isEmpty()) << back.error;
    EXPECT_EQ(back.rows[0].name, QString(kMaxFieldChars - 1, QLatin1Char('a')));
    EXPECT_EQ(back.rows[0].row, 1);  // rows are numbered by their place
}

TEST(StopsFile, CoordinatesAreDecimalDegreesInRange) {
    EXPECT_EQ(formatDegrees(42.315958), QStringLiteral("42.315958"));
    EXPECT_EQ(formatDegrees(140.0), QStringLiteral("140"));
    EXPECT_EQ(formatDegrees(-0.0), QStringLiteral("0"));
    // A tiny value becomes plain 0 and not an exponent, which parseDegrees would refuse on the way
    // back.
    EXPECT_EQ(formatDegrees(1e-9), QStringLiteral("0"));
    // The second argument bounds the value on both sides, 90 for latitude and 180 for longitude,
    // with the bound itself allowed. Blanks around the number are ignored.
    EXPECT_EQ(parseDegrees(QStringLiteral(" 42.3324005 "), 90), 42.3324005);
    EXPECT_EQ(parseDegrees(QStringLiteral("-180"), 180), -180.0);
    // 1e1 would be 10 and 0x10 would be 16, both in range, but only plain decimal notation in
    // ASCII digits is accepted.
    for (const char* bad : {"", "90.0001", "-91", "1e1", "nan", "inf", "0x10", "４２", "42,3", "1.2.3", "北緯42"})
        EXPECT_FALSE(parseDegrees(QString::fromUtf8(bad), 90)) << bad;
}

TEST(StopsFile, ColumnsAreFoundByNameSoMoreCanCome) {
    // The unknown name_fr column is skipped. The emptied line takes no row number, so B is still
    // row 2 and the count of 2 fits.
    const StopsRead r = readStops(utf8("name,lat,row,lon,name_fr,reading_source,reading\n"
                                       "A,42.5,1,141,Arrêt,user,あ\n"
                                       ",,,,,,\n"  // a line emptied in a spreadsheet
                                       "B,,2,,,,\n"),
                                  2);
    ASSERT_TRUE(r.error.isEmpty()) << r.error;
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0].name, QStringLiteral("A"));
    EXPECT_EQ(r.rows[0].lat, 42.5);
    EXPECT_EQ(r.rows[0].lon, 141.0);
    EXPECT_EQ(r.rows[0].readingSource, ReadingSource::User);
    EXPECT_EQ(r.rows[0].reading, QStringLiteral("あ"));
    EXPECT_TRUE(r.rows[0].stopId.isEmpty());
    EXPECT_FALSE(r.rows[1].lat);
    EXPECT_EQ(r.rows[1].readingSource, ReadingSource::None);
}

TEST(StopsFile, DamagedFilesAreRefusedNamingTheLine) {
    // Seven of the thirteen columns are enough; the others may be absent.
    const QByteArray head = "row,stop_id,name,reading,reading_source,lat,lon\r\n";
    QByteArray tooMany = head;
    for (int r = 1; r <= kMaxRows + 1; ++r) tooMany += QByteArray::number(r) + ",,x,,,,\r\n";
    QByteArray wide = head;
    // This many commas separate one field more than the limit.
    wide += "1" + QByteArray(kMaxColumns, ',') + "\r\n";
    const struct {
        QByteArray bytes;
        // -1 leaves out the comparison with the fare data's row count; the case with 2 is the one
        // that tests it.
        int expectedRows;
        const char* error;
    } cases[] = {
        {"", -1, "見出しがありません"},
        {"stop_id,reading\r\n1,a\r\n", -1, "1 行目: 見出しに row と name がありません"},
        {head + "2,,A,,,,\r\n", -1, "2 行目: row が 1 ではありません"},
        {head + "1,,A,,,,\r\n1,,B,,,,\r\n", -1, "3 行目: row が 2 ではありません"},
        {head + "x,,A,,,,\r\n", -1, "2 行目: row が 1 ではありません"},
        {head + "1,,A,,default,,\r\n", -1, "2 行目: reading_source「default」は feed、user、空のどれでもありません"},
        {head + "1,,A,,,91,140\r\n", -1, "2 行目: lat「91」は緯度として読めません"},
        {head + "1,,A,,,42,nan\r\n", -1, "2 行目: lon「nan」は経度として読めません"},
        {head + "1,,\"A,,,,\r\n", -1, "2 行目: "},
        {head + "1,,\xFF,,,,\r\n", -1, "UTF-8 として読めないバイトがあります"},
        {head + "1,," + QByteArray(kMaxFieldChars + 1, 'a') + ",,,,\r\n", -1, "2 行目: 長すぎる値があります"},
        {tooMany, -1, "303 行目: 行が 301 を超えています"},
        {wide, -1, "2 行目: 列が多すぎます"},
        {head + "1,,A,,,,\r\n", 2, "停留所が 1 行あり、運賃データの 2 行と合いません"},
        {QByteArray(kMaxFileBytes + 1, ' '), -1, "ファイルが大きすぎます"},
    };
    for (const auto& c : cases) {
        const StopsRead r = readStops(c.bytes, c.expectedRows);
        // Only the start is compared, so the broken quote case can fix the line number and leave
        // the rest of its message open.
        EXPECT_TRUE(r.error.startsWith(QString::fromUtf8(c.error))) << c.error << " got " << r.error.toStdString();
        // Good rows before the damage are dropped too, as in the case where row 1 is followed by a
        // second row 1.
        EXPECT_TRUE(r.rows.empty()) << c.error;
    }
}

TEST(StopsFile, FileNameFollowsTheRouteNumber) {
    EXPECT_EQ(stopsFileName(12), QStringLiteral("12stops.csv"));
    // The same thirteen names stand in the header checked above, so a new column has to be entered
    // in both places.
    EXPECT_EQ(columns().size(), 13);
}
