#pragma once
// The per-user route library: one folder per imported feed, each holding what the feed import
// writes (N.hy3, Ntp.csv, routes.csv, readings.csv, names.csv). Reading it needs no windows.

#include "timetable/FeedValidity.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace fb::library {

// One fare data file of an imported feed, as the route list shows it.
struct LibraryRoute {
    QString feed;    // the feed's folder name in the library
    QString folder;  // absolute path of that folder
    int number = 0;  // the route number to key in
    QString routeId;
    QString routeName;
    QString routeNameKana;
    QString routeShortName;
    QString agency;
    QString direction;  // direction_id as the feed gives it
    QString headsign;
    QString firstStop;
    QString lastStop;
    int stops = 0;
    int tickets = 0;
    QString part;                      // "1/2" when a pattern is cut into parts, else empty
    QStringList stopNames;             // from the fare data file, in order
    QStringList stopReadings;          // kana of those stops where readings.csv has one
    QStringList stopNamesEn;           // English of those stops where names.csv has it
    QString routeNameEn, headsignEn;   // English, where the feed has it
    QString firstStopEn, lastStopEn;   // English, from the feed or made from the reading
    timetable::FeedValidity validity;  // the feed's, the same for each of its routes
};

// $XDG_DATA_HOME/fareboard/routes (the folder need not exist yet).
QString defaultRoot();

// The library folder name for a feed given as a .zip or a folder: its base name, with anything
// that could leave the library or trouble a file system replaced by "_".
QString feedFolderName(const QString& feedPath);

struct ScanResult {
    std::vector<LibraryRoute> routes;  // feeds in name order, each feed's routes by number
    QStringList problems;              // feeds, files or lines that could not be read, with the reason
};

// What is wrong with the route's fare data file as it is now (missing, not a file, damaged), in a
// line for the console naming the route and the file; empty when it can be set.
QString fareFileProblem(const LibraryRoute& route);

// Reads every feed folder under root. A damaged or missing file costs only its own feed or route.
ScanResult scan(const QString& root);

// The routes of one feed folder (appended to out); false with a reason when routes.csv is unusable.
// Lines whose route number cannot be read are left out, and *skipped says which.
bool scanFeed(const QString& folder, std::vector<LibraryRoute>& out, QString* problem, QString* skipped = nullptr);

}  // namespace fb::library
