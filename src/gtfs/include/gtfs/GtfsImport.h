#pragma once
// Fare data and announcement files from a GTFS-JP feed: one set of files per stop pattern of a
// route (N.hy3, Ntp.csv, Ntimes.csv), with ticket numbers by fare section, and once per feed the
// index routes.csv, the readings readings.csv, the service days services.csv and a ticket plug-in
// ticket.4SP with the operator's name. docs/gtfs-import.md describes every file.

#include "gtfs/FeedTable.h"
#include "gtfs/GtfsFeed.h"
#include "gtfs/PatternSteps.h"
#include "gtfs/Readings.h"
#include "route/Hy3Format.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace fb::gtfs {

inline constexpr int kMaxRouteNumber = 99999;  // five route digits

inline const QString kIndexFile = QStringLiteral("routes.csv");
inline const QString kServicesFile = QStringLiteral("services.csv");
inline const QString kTicketPluginFile = QStringLiteral("ticket.4SP");

struct OutputFile {
    QString name;  // "12.hy3", "12tp.csv", "routes.csv"
    QByteArray bytes;
};

// Where the importer puts each file as soon as it is made.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual bool put(const QString& name, const QByteArray& bytes) = 0;  // false: error() says why
    virtual QString error() const = 0;
};

// One line of routes.csv: one fare data file.
struct RouteEntry {
    int number = 0;
    QString routeId;
    QString routeName;  // route_long_name, else route_short_name
    QString routeShortName;
    QString agency;     // agency_name of the route's operator
    QString direction;  // direction_id as the feed gives it
    QString headsign;   // trip_headsign of the pattern's first trip
    QString firstStop, lastStop;
    QString routeReading, firstStopReading, lastStopReading;  // kana, where known
    QString routeNameEn, headsignEn;                          // English, where the feed has it
    QString firstStopEn, lastStopEn;                          // English, from the feed or made
    int stops = 0;
    int tickets = 0;
    int trips = 0;  // trips that follow the pattern
    int part = 1;   // a pattern too long for one board is cut into parts 1..parts
    int parts = 1;
    std::vector<route::hy3::Record> records;  // what the .hy3 holds, when asked to keep it
    QStringList announcements;                // the Text of each tp.csv row, likewise
};

// Pairs of stops of one file whose fare the feed lacks (written as 0, a blank cell).
struct MissingFares {
    int number = 0;
    QString routeId;
    int pairs = 0;
    QStringList stops;  // stops with no fare to or from any other: 「工大 (0391_A)」
};

struct ImportProgress {
    double fraction = 0;  // of the whole import, 0..1
    QString phase;        // what is being done, in Japanese: 「stop_times.txt を読んでいます」
};
using ProgressFn = std::function<void(const ImportProgress&)>;

struct ImportOptions {
    // readings.csv of the output folder before this import: the user's readings are kept.
    std::vector<ReadingRow> previousReadings;
    bool keepRecords = true;  // RouteEntry::records and announcements
    const CancelFlag* cancel = nullptr;
    ProgressFn progress;
    // Share of the whole progress that the import takes (the rest is the caller's, for moving the
    // files into place).
    double progressShare = 1.0;
};

struct ImportResult {
    QString error;           // what went wrong, naming the feed's file and line; then nothing is to be used
    bool cancelled = false;  // stopped on request (error says so too)
    QStringList warnings;
    std::vector<RouteEntry> routes;
    std::vector<OutputFile> files;  // the files, when made into memory
    std::vector<MissingFares> missingFares;
    int missingPairs = 0;
    int routesInFeed = 0;
    int routesWritten = 0;  // routes of the feed with at least one file
    int stopRows = 0;       // rows written over all files
    // Files an earlier import left in the folder that would mislead, taken out by this one.
    QStringList removedFiles;
};

// Makes every file into sink, in order. On a fault or cancel the sink holds part of the files and
// must be thrown away.
ImportResult importFeed(const Feed& feed, OutputSink& sink, const ImportOptions& options = {});
// The same into memory (ImportResult::files).
ImportResult importFeed(const Feed& feed, const ImportOptions& options = {});

// The ticket plug-in of a feed's operators: their names as the company printed (the first by
// default, the others to switch to).
QByteArray ticketPlugin(const QStringList& agencies);

}  // namespace fb::gtfs
