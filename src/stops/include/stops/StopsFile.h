#pragma once
// The stops of one fare data file N.hy3, in the UTF-8 file Nstops.csv beside it (BOM, CR LF), one
// line a row of N.hy3, in order:
//
//   row,stop_id,name,reading,reading_source,lat,lon,parent_station,name_en,name_zh_hans,name_zh_hant,name_ko,name_en_source
//   1,0391_A,室蘭駅前,むろらんえきまえ,feed,42.315958,140.973861,0391,Muroran Sta.,,,,made
//
// name is the feed's stop_name as written (the fare data hold it as the board shows it), reading
// the kana the announcements say it by when the file was written (as readings.csv writes it;
// reading_source feed, user or empty for none), lat and lon in degrees. A value the feed does not
// give is empty. name_en_source says where the English name comes from: feed (translations.txt),
// made (from the reading, by the importer) or empty for none. The importer is the only writer; columns are found by their names, so that later
// columns can be added. docs/gtfs-import.md describes the file.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace fb::stops {

// Bounds that keep a damaged or hostile file harmless.
inline constexpr int kMaxRows = 301;                    // rows of a fare data file
inline constexpr int kMaxFieldChars = 1024;             // any one value; the writer cuts longer ones
inline constexpr int kMaxFileBytes = 16 * 1024 * 1024;  // kMaxRows lines of the widest fields, and more
inline constexpr int kMaxColumns = 64;                  // room for languages to come

// The columns every file has, in the order they are written.
const QStringList& columns();

// "%1stops.csv" for route number n.
QString stopsFileName(int routeNumber);

enum class ReadingSource { None, Feed, User };
QString sourceName(ReadingSource s);  // "", "feed", "user"

enum class NameSource { None, Feed, Made };
QString nameSourceName(NameSource s);  // "", "feed", "made"

struct StopRow {
    int row = 0;  // 1-based row of N.hy3
    QString stopId;
    QString name;
    QString reading;
    ReadingSource readingSource = ReadingSource::None;
    std::optional<double> lat, lon;
    QString parentStation;
    QString nameEn, nameZhHans, nameZhHant, nameKo;
    NameSource nameEnSource = NameSource::None;
    bool operator==(const StopRow&) const = default;
};

// A coordinate as the file writes it: decimal degrees, no exponent, at most eight places.
QString formatDegrees(double degrees);
// A coordinate in range (|lat| <= 90, |lon| <= 180) as GTFS writes it, or nothing.
std::optional<double> parseDegrees(const QString& text, double limit);

// Rows are numbered by their place (row is not looked at); a value longer than kMaxFieldChars is
// cut, never in the middle of a character, so that what is written always reads back.
QByteArray writeStops(const std::vector<StopRow>& rows);

struct StopsRead {
    std::vector<StopRow> rows;
    QString error;  // the file cannot be used (then rows is empty): short, in Japanese, naming the line
};
// expectedRows, when given, is the row count of the fare data file the stops go with.
StopsRead readStops(const QByteArray& bytes, int expectedRows = -1);
// The file at path, within kMaxFileBytes.
StopsRead loadStops(const QString& path, int expectedRows = -1);

}  // namespace fb::stops
