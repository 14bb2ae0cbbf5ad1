#pragma once
// Stage 5 of the importer: what is shown and said of each stop and route. A stop's name as the
// board holds it (with the warning of what CP932 or the record length changed), its reading (the
// user's from the readings.csv before this import when the speech can say it, else the feed's
// translations, by stop id, station id, then name), what its announcements say, its line of
// Nstops.csv, and the rows of readings.csv. Names in other languages come from translations.txt
// (by stop id, station id, then name); where the feed has no English, the English is made from the
// reading (gtfs/EnglishNames.h). The announcement sentences come from one table
// (gtfs/Sentences.h), which the readings code reads back.

#include "gtfs/FeedModel.h"
#include "gtfs/ImportLog.h"
#include "gtfs/PatternGrouping.h"
#include "gtfs/PatternSteps.h"
#include "gtfs/Readings.h"
#include "gtfs/StopNames.h"
#include "stops/RouteStops.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <map>
#include <vector>

namespace fb::gtfs {

class StopTexts {
public:
    // Takes the user's readings of previous, warning of those the speech cannot say.
    StopTexts(const FeedModel& model, ImportLog& log, const std::vector<ReadingRow>& previous);

    // Board names and spoken forms of every stop of the patterns that make files, made once, so
    // that the const lookups below can run on several threads.
    void prepare(const std::vector<std::vector<Pattern>>& patterns);
    const QByteArray& boardName(int stop) const { return boardName_[static_cast<size_t>(stop)]; }
    const QString& spokenOf(int stop) const { return spokenOf_[static_cast<size_t>(stop)]; }

    QString reading(int stop) const;         // the one the announcements use; empty for none
    QString feedReading(int stop) const;     // the feed's own
    QString spoken(int stop) const;          // the reading in kana for the speech, else the name
    stops::StopRow stopRow(int stop) const;  // its line of Nstops.csv (the writer gives the row)
    QString routeReading(int route) const;

    // The stop's name in l (its English made from the reading where the feed has none); empty for
    // none. Made by prepare for the stops of patterns.
    QString nameIn(int stop, Language l) const;
    stops::NameSource englishSource(int stop) const {
        return static_cast<stops::NameSource>(englishSource_[static_cast<size_t>(stop)]);
    }
    QString routeNameIn(int route, Language l) const;
    // A trip's headsign in l, by the trip's id or the headsign's text; empty for none.
    QString headsignIn(int trip, const QString& headsign, Language l) const;

    // File number holds rows first..last of the pattern seq: which stops it speaks and shows.
    void noteFile(const std::vector<int>& seq, const PatternPart& part, int number);
    // The warnings of names the board shows changed, with the files that show them.
    void warnNames(ImportLog& log) const;
    // The rows of names.csv: every stop name of the patterns with a name in another language, once.
    std::vector<StopNameRow> nameRows() const;
    // The rows of readings.csv: every stop name spoken, then the user's readings of stops this
    // feed no longer has (kept for a later feed).
    std::vector<ReadingRow> readingRows(const std::vector<ReadingRow>& previous) const;

private:
    const QByteArray& boardNameOf(int stop);
    const FeedModel& model;
    // The model's tables these texts are made from.
    const std::vector<Stop>& stops;
    const IdTable &stopIds, &routeIds;
    const QHash<QString, QString>&readingById, &readingByName, &routeReadingById, &routeReadingByName;
    QHash<QString, QString> userReading;  // stop name -> the user's reading
    std::vector<QByteArray> boardName_;   // per stop, made on first use
    std::vector<QString> spokenOf_;       // per stop of a pattern: what its announcements say
    std::vector<QString> english_;        // per stop of a pattern: its English name
    std::vector<char> englishSource_;     // and where it comes from (stops::NameSource)
    std::vector<char> boardDone;
    struct NameNote {
        QString text;
        QList<int> numbers;
    };
    std::map<int, NameNote> nameNotes;       // per stop with a name the board cannot show as written
    std::map<QString, QList<int>> spokenIn;  // stop name -> files whose tapes speak it
};

}  // namespace fb::gtfs
