#pragma once
// The importer's side of the route stop model: Nstops.csv of one file made from the stops of its
// pattern, and readings.csv laid over a route's stops as the user's corrections (a reading set on
// the page 「読み」 after the import is the one the announcements say, so it is the one the model
// gives).

#include "gtfs/PatternSteps.h"
#include "gtfs/Readings.h"
#include "stops/RouteStops.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace fb::gtfs {

// Nstops.csv of one part of a pattern: rows part.first..part.last of pattern (the stops in
// travelling order, as the importer knows them).
QByteArray stopsFile(const std::vector<stops::StopRow>& pattern, const PatternPart& part);

// Lays readings over stops: a stop that readings.csv lists takes the reading in use there (a
// user's the speech can say, else the feed's, else none) and its source. A row of a route without
// Nstops.csv is matched by its board name too.
void applyReadings(stops::RouteStops& stops, const std::vector<ReadingRow>& readings);

// The model of route number in folder: its Nstops.csv over boardNames, with the folder's
// readings.csv laid over it (a damaged readings.csv is passed over: the file's own readings stay).
stops::RouteStops loadRouteStops(const QString& folder, int routeNumber, const QStringList& boardNames);

}  // namespace fb::gtfs
