#pragma once
// How the announcements say each stop, kept per feed in readings.csv (UTF-8) in the output folder:
//
//   stop_name,reading,source,feed_reading,route_numbers
//   室蘭駅前,むろらんえきまえ,feed,むろらんえきまえ,3 12 40
//
// source is feed (translations.txt ja-Hrkt), user (set by the user; kept and applied again by every
// later import) or default (no reading known: reading is empty and the announcements say the name as
// written, which the speech reads through its dictionary). feed_reading keeps the feed's own reading
// so that a user's can be undone; route_numbers lists the files whose announcements speak the stop.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace fb::gtfs {

inline const QString kReadingsFile = QStringLiteral("readings.csv");
inline constexpr int kMaxReadingsBytes = 16 * 1024 * 1024;

enum class ReadingSource { Feed, User, Default };
QString sourceName(ReadingSource s);

struct ReadingRow {
    QString stopName;
    QString reading;  // the kana the announcements say; empty for Default
    ReadingSource source = ReadingSource::Default;
    QString feedReading;  // the feed's own reading, kept so that a user's can be undone
    QList<int> routes;    // route numbers whose announcement files speak the stop
};

QByteArray writeReadings(const std::vector<ReadingRow>& rows);

struct ReadingsRead {
    std::vector<ReadingRow> rows;
    QString error;  // a damaged file: the import refuses to write over it
};
ReadingsRead readReadings(const QByteArray& bytes);
// outDir's readings.csv; none there is no rows and no error.
ReadingsRead loadReadings(const QString& outDir);

// What the tape speaks for a kana reading: hiragana in katakana. The speech reads a text through
// MeCab, which splits a run of hiragana into words and may read them otherwise (はへの as ワエノ);
// a run of katakana it keeps as written. Other text stays as it is.
QString spokenKana(const QString& reading);

// What the announcements say for the stop: the reading in use as spokenKana gives it, or its name
// as written when no reading is known.
QString spokenName(const ReadingRow& row);
// The reading the announcements use: a user's reading that the speech cannot say (readings.csv
// edited by hand) is passed over for the feed's; empty when none is known.
QString readingInUse(const ReadingRow& row);

// A reading a user gives, as it is kept: half-width katakana made full width and a voiced mark
// joined to its kana (NFKC), blanks at the ends dropped.
QString normalizedReading(const QString& reading);
// What the speech can say of a reading: hiragana and katakana with the long-vowel mark, up to
// kMaxReadingLength characters. Empty when it can say it, else a short reason in Japanese.
inline constexpr int kMaxReadingLength = 60;
QString readingProblem(const QString& reading);
// What in a reading the speech can say but a listener may not expect: digits, brackets or route
// tags (「3」「(」「A」「系統」), each once; empty when there is none. Stop names carry such things
// (「駅前(3番のりば)」) and a reading made from the name keeps them.
QStringList readingOddities(const QString& reading);

// A text of the announcements that says the stop: the first line of its announcement files in
// outDir that the importer wrote for it, as the tape holds it (the line of the stop's own row where
// the route's Nstops.csv tells, so that a stop said the same way as another is heard as its own);
// empty when there is none.
QString announcementOf(const QString& outDir, const ReadingRow& row);

struct ReadingChange {
    QString error;          // nothing was changed when set
    QStringList rewritten;  // the announcement files rewritten ("12tp.csv")
};
// Sets the reading of a stop in outDir (an imported feed's folder) as the user's, and rewrites the
// announcement files that speak it; all files are replaced together or none. An empty reading
// gives the stop back its feed reading (or none); a reading the speech cannot say is refused.
// Lines of an announcement file that were edited by hand are left as they are, and so are the
// lines of another stop said the same way.
ReadingChange changeReading(const QString& outDir, const QString& stopName, const QString& reading);

}  // namespace fb::gtfs
