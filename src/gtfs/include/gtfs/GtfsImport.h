#pragma once
// Fare data and announcement files from a GTFS-JP feed: one pair of files per stop pattern of a
// route, with ticket numbers by fare section, and an index of what was written.

#include "gtfs/GtfsFeed.h"
#include "route/Hy3Format.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace fb::gtfs {

inline constexpr int kMaxTickets = 50;       // fare cells of the board
inline constexpr int kMaxRouteNumber = 99999;  // five route digits

struct OutputFile {
    QString name;  // "12.hy3", "12tp.csv", "routes.csv"
    QByteArray bytes;
};

// One line of routes.csv: one fare data file.
struct RouteEntry {
    int number = 0;
    QString routeId;
    QString routeName;
    QString direction;  // direction_id as the feed gives it
    QString firstStop;
    QString lastStop;
    int stops = 0;
    int tickets = 0;
    int part = 1;   // a pattern too long for one board is cut into parts 1..parts
    int parts = 1;
    std::vector<hy3::Record> records;  // what the .hy3 holds, for callers that check it
    QStringList announcements;         // the Text of each tp.csv row
};

struct ImportResult {
    QString error;  // file and line of the fault; then nothing is to be written
    QStringList warnings;
    std::vector<RouteEntry> routes;
    std::vector<OutputFile> files;
    int routesInFeed = 0;
    int stopRows = 0;  // rows written over all files
};

using Progress = std::function<void(int done, int total)>;

ImportResult importFeed(const FeedFiles& feed, const Progress& progress = {});

// Writes the files into outDir (created when missing). All files are first written beside it and
// moved in only when every one is complete. Returns an empty string or the reason.
QString writeOutput(const std::vector<OutputFile>& files, const QString& outDir);

}  // namespace fb::gtfs
