// Nstops.csv as the importer writes it: on the real feed every file's rows are its fare data's
// rows with the feed's stops, coordinates and the readings its announcements say; on small feeds
// the parts of a cut pattern, coordinates the feed lacks, and readings.csv laid over the model.

#include "GtfsTestUtil.h"
#include "base/Cp932.h"
#include "base/Csv.h"
#include "gtfs/GtfsImport.h"
#include "gtfs/StopsOutput.h"
#include "stops/StopsFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/QtPrint.h"

// Messages of failed checks name files and values as text.
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }

using namespace fb;
using gtfstest::fileBytes;
using gtfstest::findRoute;
using gtfstest::MiniFeed;

namespace {

// FB_SHARED_DIR has to be a string literal, since it is joined to the path by literal
// concatenation at compile time. The directory may be missing on a machine, so the caller checks
// for it before importing.
QString sharedFeed() { return QStringLiteral(FB_SHARED_DIR "/gtfs/donanbus"); }

// The stop's fields as text, just as stops.txt spells them, so that a test decides itself when to
// turn a coordinate into a number.
struct FeedStop {
    QString name, lat, lon, parent;
};

// Reads stops.txt without going through readFeed, so the importer's rows are checked against a
// second reading of the feed. The result is keyed by stop_id, and a repeated id would keep its
// last row. A file that can't be opened, or is empty, gives an empty hash, which then fails the
// caller's contains check.
QHash<QString, FeedStop> feedStops(const QString& dir) {
    QFile f(QDir(dir).filePath(QStringLiteral("stops.txt")));
    QHash<QString, FeedStop> out;
    if (!f.open(QIODevice::ReadOnly)) return out;
    const base::csv::Table t = base::csv::parse(QString::fromUtf8(f.readAll()));
    if (t.lines.empty()) return out;
    const QStringList& h = t.lines.front().fields;
    // A column the header lacks gives -1, and QStringList::value returns an empty string for an
    // index out of range. A missing column or a short row therefore reads as empty text instead of
    // going out of bounds.
    const auto col = [&](const char* n) { return static_cast<int>(h.indexOf(QString::fromLatin1(n))); };
    for (size_t i = 1; i < t.lines.size(); ++i) {
        const QStringList& l = t.lines[i].fields;
        out.insert(l.value(col("stop_id")), {l.value(col("stop_name")), l.value(col("stop_lat")),
                                             l.value(col("stop_lon")), l.value(col("parent_station"))});
    }
    return out;
}

// Has to return void, because ASSERT_TRUE returns from the function it stands in. A failed open
// ends only this function: the failure is recorded, but the calling test runs on. The directory
// must already exist, as QFile does not create it.
void writeOut(const gtfs::ImportResult& r, const QString& dir) {
    for (const gtfs::OutputFile& f : r.files) {
        QFile out(QDir(dir).filePath(f.name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f.bytes);
    }
}

// A line feed of these stops, read as translations says (its rows after the header), imported and
// written into out.
gtfs::ImportResult importLine(const QStringList& stops, const QString& translations, const QString& out) {
    // The stops get the ids S0, S1 and so on in the order given, so the stop in row 2 of the route
    // is S1.
    MiniFeed f = gtfstest::lineFeed(static_cast<int>(stops.size()), {}, {}, stops);
    f.files[QStringLiteral("translations.txt")] = QStringLiteral("trans_id,lang,translation\n") + translations;
    // The feed lives only as long as this call; what the tests read afterwards is what was written
    // to out.
    QTemporaryDir feedDir;
    f.write(feedDir.path());
    gtfs::ImportResult r = gtfs::importFeed(gtfs::readFeed(feedDir.path()));
    // A failed import writes nothing and leaves its message in r.error, so callers assert on that
    // before they look into out.
    if (r.error.isEmpty()) writeOut(r, out);
    return r;
}

}  // namespace

TEST(StopsFileOfImport, EveryRouteOfTheSharedFeedHasItsStopsCoordinatesAndReadings) {
    if (!QDir(sharedFeed()).exists()) GTEST_SKIP() << "feed not present: " << sharedFeed().toStdString();
    const gtfs::ImportResult r = gtfs::importFeed(gtfs::readFeed(sharedFeed()));
    ASSERT_TRUE(r.error.isEmpty()) << r.error;
    // Keeps the loop below from passing on a handful of routes, or on none.
    ASSERT_GT(r.routes.size(), 50u);
    const QHash<QString, FeedStop> feed = feedStops(sharedFeed());
    const gtfs::ReadingsRead readings = gtfs::readReadings(fileBytes(r, gtfs::kReadingsFile));
    ASSERT_TRUE(readings.error.isEmpty());
    // Keyed by the feed's stop name, with the reading the speech really uses, so a row of a stops
    // file can be looked up by its name column.
    QHash<QString, QString> inUse;
    for (const gtfs::ReadingRow& row : readings.rows) inUse.insert(row.stopName, gtfs::readingInUse(row));
    int placed = 0, read = 0;
    for (const gtfs::RouteEntry& e : r.routes) {
        const QString name = stops::stopsFileName(e.number);
        const QByteArray bytes = fileBytes(r, name);
        ASSERT_TRUE(
            bytes.startsWith("\xEF\xBB\xBFrow,stop_id,name,reading,reading_source,lat,lon,parent_station,name_en,"
                             "name_zh_hans,name_zh_hant,name_ko,name_en_source\r\n"))
            << name;
        // One line for the header and one for each stop, each ended by CRLF: a route of 20 stops
        // has 21 of them. The count of bare line feeds must be the same, which shows that no line
        // ends in LF alone.
        EXPECT_EQ(bytes.count("\r\n"), e.stops + 1) << name;
        EXPECT_EQ(bytes.count('\n'), e.stops + 1) << name;
        const stops::StopsRead s = stops::readStops(bytes, e.stops);
        ASSERT_TRUE(s.error.isEmpty()) << name << ": " << s.error;
        // An assertion that ends the test, because the loop uses k for both lists.
        ASSERT_EQ(e.records.size(), s.rows.size());
        for (size_t k = 0; k < s.rows.size(); ++k) {
            const stops::StopRow& row = s.rows[k];
            const QString where = QStringLiteral("%1 row %2").arg(name).arg(k + 1);
            ASSERT_TRUE(feed.contains(row.stopId)) << where;
            const FeedStop& f = feed[row.stopId];
            EXPECT_EQ(row.name, f.name) << where;
            EXPECT_EQ(e.records[k].nameBytes, gtfs::boardName(row.name).bytes) << where;  // the row of N.hy3
            EXPECT_EQ(row.parentStation, f.parent) << where;
            // Both coordinates are optional, so they are asserted before they are dereferenced
            // below.
            ASSERT_TRUE(row.lat && row.lon) << where;
            EXPECT_DOUBLE_EQ(*row.lat, f.lat.toDouble()) << where;
            EXPECT_DOUBLE_EQ(*row.lon, f.lon.toDouble()) << where;
            ++placed;
            // The reading is the one the announcements say, as readings.csv has it (it lists the stops
            // the announcements speak, which a first stop need not be).
            if (inUse.contains(row.name))
                EXPECT_EQ(row.reading, inUse.value(row.name)) << where;
            else
                EXPECT_EQ(k, 0u) << where;
            // This import is given no earlier readings, so a reading can only come from the feed,
            // and User never appears here.
            EXPECT_EQ(row.readingSource,
                      row.reading.isEmpty() ? stops::ReadingSource::None : stops::ReadingSource::Feed)
                << where;
            // A stop with a reading is spoken in the kana made from it (おおさわ is said オオサワ); a stop
            // without one is spoken by its name, so that is the text to look for.
            const QString said = row.reading.isEmpty() ? row.name : gtfs::spokenKana(row.reading);
            // The announcement at index k belongs to row k + 1 of the file. The first stop is left
            // out because its line need not speak its name.
            if (k > 0) {
                EXPECT_TRUE(e.announcements[static_cast<qsizetype>(k)].contains(said))
                    << where << " " << e.announcements[static_cast<qsizetype>(k)];
            }
            if (!row.reading.isEmpty()) ++read;
            // The feed gives kana readings and no other language: the English is made from the reading.
            EXPECT_TRUE(row.nameZhHans.isEmpty() && row.nameZhHant.isEmpty() && row.nameKo.isEmpty()) << where;
            if (!row.reading.isEmpty()) {
                // An English name made from the reading has to be marked Made, so that it can be
                // told from one the feed gives.
                EXPECT_FALSE(row.nameEn.isEmpty()) << where;
                EXPECT_EQ(row.nameEnSource, stops::NameSource::Made) << where;
            }
        }
        EXPECT_EQ(s.rows.front().reading, e.firstStopReading) << name;
        EXPECT_EQ(s.rows.back().reading, e.lastStopReading) << name;
    }
    // The importer's own total must equal the rows met here, summed over the routes; a stop served
    // by several routes counts once in each.
    EXPECT_EQ(placed, r.stopRows);
    EXPECT_GT(read, placed / 2);  // the feed reads most of its stops
}

TEST(StopsFileOfImport, ACutPatternGivesEachFileItsOwnRows) {
    // The stops are S0 to S302. The first file takes 301 of them, S0 to S300, and the second
    // repeats S300 and goes on with S301 and S302, so the two hold 304 rows for 303 stops.
    MiniFeed f = gtfstest::lineFeed(303, {}, {});
    QTemporaryDir dir;
    f.write(dir.path());
    const gtfs::ImportResult cut = gtfs::importFeed(gtfs::readFeed(dir.path()));
    ASSERT_TRUE(cut.error.isEmpty()) << cut.error;
    const gtfs::RouteEntry* one = findRoute(cut, QStringLiteral("R1"), 1);
    const gtfs::RouteEntry* two = findRoute(cut, QStringLiteral("R1"), 2);
    ASSERT_TRUE(one && two);
    const stops::StopsRead a = stops::readStops(fileBytes(cut, stops::stopsFileName(one->number)), one->stops);
    const stops::StopsRead b = stops::readStops(fileBytes(cut, stops::stopsFileName(two->number)), two->stops);
    ASSERT_TRUE(a.error.isEmpty() && b.error.isEmpty()) << a.error << b.error;
    EXPECT_EQ(a.rows.size(), 301u);
    EXPECT_EQ(a.rows.front().stopId, QStringLiteral("S0"));
    EXPECT_EQ(a.rows.back().stopId, QStringLiteral("S300"));
    EXPECT_EQ(b.rows.front().stopId, QStringLiteral("S300"));  // the cut stop ends one file and starts the next
    // Row numbers start again in each file; they are not positions in the uncut pattern, where
    // S300 would be 301.
    EXPECT_EQ(b.rows.front().row, 1);
    EXPECT_EQ(b.rows.back().stopId, QStringLiteral("S302"));
}

TEST(StopsFileOfImport, WhatTheFeedDoesNotGiveIsEmpty) {
    MiniFeed f = gtfstest::lineFeed(3, {}, {}, {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    // 乙 has no place, 丙 half of one (a place is both or none); 甲 is a pole of station P.
    f.files[QStringLiteral("stops.txt")] = QStringLiteral(
        "stop_id,stop_name,stop_lat,stop_lon,parent_station\n"
        "P,甲駅,42.5,141.25,\nS0,甲,-33.8688,151.2093,P\nS1,乙,,,\nS2,丙,42.1,北緯,\n");
    f.files[QStringLiteral("translations.txt")] =
        QStringLiteral("trans_id,lang,translation\n甲,ja-Hrkt,こう\n乙,ja-Hrkt,おつ\n");
    gtfs::ImportOptions opt;
    // A correction kept from an earlier import: the user's おとめ for 乙, with the feed's おつ beside
    // it. It has to win over the translations row above.
    opt.previousReadings = {
        {QStringLiteral("乙"), QStringLiteral("おとめ"), gtfs::ReadingSource::User, QStringLiteral("おつ"), {1}}};
    QTemporaryDir dir;
    f.write(dir.path());
    const gtfs::ImportResult r = gtfs::importFeed(gtfs::readFeed(dir.path()), opt);
    ASSERT_TRUE(r.error.isEmpty()) << r.error;
    ASSERT_EQ(r.routes.size(), 1u);
    const stops::StopsRead s = stops::readStops(fileBytes(r, stops::stopsFileName(r.routes[0].number)), 3);
    ASSERT_TRUE(s.error.isEmpty()) << s.error;
    EXPECT_EQ(s.rows[0].parentStation, QStringLiteral("P"));
    // Comparing the optional with a number also fails when it is empty, so no check is needed
    // first. The match is exact: the southern latitude has to come back from the text as the same
    // double.
    EXPECT_EQ(s.rows[0].lat, -33.8688);
    EXPECT_EQ(s.rows[0].lon, 151.2093);
    EXPECT_EQ(s.rows[0].reading, QStringLiteral("こう"));
    EXPECT_EQ(s.rows[0].readingSource, stops::ReadingSource::Feed);
    EXPECT_FALSE(s.rows[1].lat || s.rows[1].lon);
    EXPECT_EQ(s.rows[1].reading, QStringLiteral("おとめ"));  // the user's, as the announcements say it
    EXPECT_EQ(s.rows[1].readingSource, stops::ReadingSource::User);
    // 北緯 is not a number, and the good latitude 42.1 is dropped along with it.
    EXPECT_FALSE(s.rows[2].lat || s.rows[2].lon);
    EXPECT_TRUE(s.rows[2].reading.isEmpty());
    EXPECT_EQ(s.rows[2].readingSource, stops::ReadingSource::None);
    EXPECT_TRUE(s.rows[2].parentStation.isEmpty());
}

TEST(StopsFileOfImport, ReadingsCsvStaysTheUsersCorrectionsOverTheModel) {
    QTemporaryDir out;
    // The order fixes the rows used below, counted from one: 丙 is 1, 乙 is 2 and 甲1 is 3. 丙 is
    // given no translation, so it has no reading.
    const gtfs::ImportResult r =
        importLine(QStringList{QStringLiteral("丙"), QStringLiteral("乙"), QStringLiteral("甲1")},
                   QStringLiteral("甲1,ja-Hrkt,こういち\n乙,ja-Hrkt,おつ\n"), out.path());
    ASSERT_TRUE(r.error.isEmpty()) << r.error;
    const int number = r.routes[0].number;
    // The names as the board shows them, where the half-width 1 of 甲1 has become a full-width １.
    // The stops file and readings.csv keep the feed's spelling, so matching has to bridge the two.
    const QStringList board{QStringLiteral("丙"), QStringLiteral("乙"), QStringLiteral("甲１")};

    stops::RouteStops m = gtfs::loadRouteStops(out.path(), number, board);
    ASSERT_TRUE(m.fromFile) << m.problem;
    EXPECT_EQ(m.row(2)->reading, QStringLiteral("おつ"));
    EXPECT_EQ(m.row(2)->readingSource, stops::ReadingSource::Feed);

    // Both changes are made in the output directory and not in m, so the model has to be loaded
    // again to show them. The first stop is named by a text that is the same on the board; the
    // second by the feed's spelling.
    ASSERT_TRUE(gtfs::changeReading(out.path(), QStringLiteral("乙"), QStringLiteral("きのと")).error.isEmpty());
    ASSERT_TRUE(gtfs::changeReading(out.path(), QStringLiteral("甲1"), QStringLiteral("こうわん")).error.isEmpty());
    m = gtfs::loadRouteStops(out.path(), number, board);
    EXPECT_EQ(m.row(2)->reading, QStringLiteral("きのと"));
    EXPECT_EQ(m.row(2)->readingSource, stops::ReadingSource::User);
    EXPECT_EQ(m.row(3)->reading, QStringLiteral("こうわん"));
    EXPECT_EQ(m.row(3)->readingSource, stops::ReadingSource::User);
    EXPECT_EQ(m.row(2)->stopId, QStringLiteral("S1"));  // the rest is the file's

    // An empty reading withdraws the user's correction, and the feed's reading comes back with its
    // source.
    ASSERT_TRUE(gtfs::changeReading(out.path(), QStringLiteral("乙"), QString()).error.isEmpty());  // 元に戻す
    m = gtfs::loadRouteStops(out.path(), number, board);
    EXPECT_EQ(m.row(2)->reading, QStringLiteral("おつ"));
    EXPECT_EQ(m.row(2)->readingSource, stops::ReadingSource::Feed);

    // Hand-edited into what the speech cannot say: the announcements say the feed's, so does the model.
    std::vector<gtfs::ReadingRow> rows = gtfs::loadReadings(out.path()).rows;
    // The rows are changed in memory only and laid over m directly; readings.csv on disk stays as
    // it was, so the later load does not see 乙乙.
    for (gtfs::ReadingRow& row : rows)
        if (row.stopName == QStringLiteral("乙")) {
            row.reading = QStringLiteral("乙乙");
            row.source = gtfs::ReadingSource::User;
        }
    gtfs::applyReadings(m, rows);
    EXPECT_EQ(m.row(2)->reading, QStringLiteral("おつ"));
    EXPECT_EQ(m.row(2)->readingSource, stops::ReadingSource::Feed);

    // An import of before this file: the fare data's rows, read by their board names.
    ASSERT_TRUE(QFile::remove(QDir(out.path()).filePath(stops::stopsFileName(number))));
    // A missing stops file is an ordinary case: fromFile is false, but problem stays empty. The
    // names are then the board's, and the correction saved for 甲1 must still be found for 甲１.
    m = gtfs::loadRouteStops(out.path(), number, board);
    EXPECT_FALSE(m.fromFile);
    EXPECT_TRUE(m.problem.isEmpty());
    EXPECT_EQ(m.row(3)->name, QStringLiteral("甲１"));
    EXPECT_EQ(m.row(3)->reading, QStringLiteral("こうわん"));
    EXPECT_EQ(m.row(3)->readingSource, stops::ReadingSource::User);
    EXPECT_EQ(m.row(2)->reading, QStringLiteral("おつ"));
    EXPECT_TRUE(m.row(1)->reading.isEmpty());
}

TEST(StopsFileOfImport, APartIsItsRowsNumberedFromOne) {
    std::vector<stops::StopRow> pattern(4);
    for (int k = 0; k < 4; ++k) pattern[static_cast<size_t>(k)].stopId = QStringLiteral("S%1").arg(k);
    // The range counts from 0 and includes both ends: {1, 2} out of S0 to S3 takes S1 and S2,
    // which become rows 1 and 2.
    const stops::StopsRead r = stops::readStops(gtfs::stopsFile(pattern, {1, 2}), 2);
    ASSERT_TRUE(r.error.isEmpty()) << r.error;
    EXPECT_EQ(r.rows[0].stopId, QStringLiteral("S1"));
    EXPECT_EQ(r.rows[0].row, 1);
    EXPECT_EQ(r.rows[1].stopId, QStringLiteral("S2"));
    EXPECT_EQ(r.rows[1].row, 2);
}

TEST(StopsFileOfImport, AChangedReadingRewritesTheLineOfItsOwnStopWhereTheBoardShowsTwoAlike) {
    // 大沢1丁目 and 大沢１丁目 are two stops of the feed; the board shows both as 大沢１丁目, and both
    // are said おおさわ. Only the stops file tells whose line is whose.
    QTemporaryDir out;
    const gtfs::ImportResult r =
        importLine(QStringList{QStringLiteral("甲"), QStringLiteral("大沢1丁目"), QStringLiteral("大沢１丁目"),
                               QStringLiteral("乙")},
                   QStringLiteral("大沢1丁目,ja-Hrkt,おおさわ\n大沢１丁目,ja-Hrkt,おおさわ\n"), out.path());
    ASSERT_TRUE(r.error.isEmpty()) << r.error;
    const int number = r.routes[0].number;
    // The name with the full-width １ is the stop in row 3. Before the change rows 2 and 3 are
    // spoken alike, so a search by board name or by spoken text would stop at row 2, the wrong
    // one.
    const gtfs::ReadingChange c =
        gtfs::changeReading(out.path(), QStringLiteral("大沢１丁目"), QStringLiteral("おおさわにし"));
    ASSERT_TRUE(c.error.isEmpty()) << c.error;
    QFile tp(QDir(out.path()).filePath(QStringLiteral("%1tp.csv").arg(number)));
    ASSERT_TRUE(tp.open(QIODevice::ReadOnly));
    // The announcement file is in code page 932 and has to be decoded before it is compared. It
    // has one line for each stop and no header, so lines[k] belongs to row k + 1.
    const QStringList lines = base::cp932::decode(tp.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    // The neighbour with the half-width 1 keeps its old line.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\"次は、オオサワです。\""))) << lines[1];
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("\"次は、オオサワニシです。\""))) << lines[2];
    // The model says the same.
    const stops::RouteStops m = gtfs::loadRouteStops(
        out.path(), number,
        {QStringLiteral("甲"), QStringLiteral("大沢１丁目"), QStringLiteral("大沢１丁目"), QStringLiteral("乙")});
    EXPECT_EQ(m.row(2)->reading, QStringLiteral("おおさわ"));
    EXPECT_EQ(m.row(3)->reading, QStringLiteral("おおさわにし"));
}

TEST(StopsFileOfImport, TheAnnouncementHeardForAStopIsTheLineOfItsOwnRow) {
    // 乙 and 丁 are both said ミドリ; 丁 is the terminal, whose line is the 終点 one.
    QTemporaryDir out;
    const gtfs::ImportResult r =
        importLine(QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")},
                   QStringLiteral("乙,ja-Hrkt,みどり\n丁,ja-Hrkt,みどり\n"), out.path());
    ASSERT_TRUE(r.error.isEmpty()) << r.error;
    const gtfs::ReadingsRead readings = gtfs::loadReadings(out.path());
    // A name missing from the readings gives an empty string, which fails the comparison instead
    // of passing unseen. The readings are loaded once, but announcementOf is given the directory
    // on each call, so the removal of the stops file below takes effect.
    const auto of = [&](const QString& name) {
        for (const gtfs::ReadingRow& row : readings.rows)
            if (row.stopName == name) return gtfs::announcementOf(out.path(), row);
        return QString();
    };
    EXPECT_EQ(of(QStringLiteral("乙")), QStringLiteral("次は、ミドリです。"));
    // 乙 in row 2 is said the same way, so a search for ミドリ alone would answer with its line; the
    // row of 丁 leads to the fourth line.
    EXPECT_EQ(of(QStringLiteral("丁")), QStringLiteral("次は、終点、ミドリです。"));
    // Without the stops file the first line that says it, as before.
    ASSERT_TRUE(QFile::remove(QDir(out.path()).filePath(stops::stopsFileName(r.routes[0].number))));
    EXPECT_EQ(of(QStringLiteral("丁")), QStringLiteral("次は、ミドリです。"));
}
