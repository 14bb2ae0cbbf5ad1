#pragma once
// One model of the stops of the route on the board, row by row: what the fare data show (the
// board's name of each row) with what Nstops.csv adds (the feed's stop_id and name, the reading,
// the coordinates, the names in other languages). A route without Nstops.csv (made by hand), or
// with one that does not fit its fare data, is its fare data alone: every row has its board name
// as its name and nothing else, which is all such a route ever had.

#include "stops/StopsFile.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace fb::stops {

struct RouteStop : StopRow {
    QString boardName;  // the row's name as the fare data hold it (what the board shows)
};

struct RouteStops {
    std::vector<RouteStop> rows;  // one per row of the fare data, in order
    bool fromFile = false;        // Nstops.csv was there and fits
    QString problem;              // why a Nstops.csv that was there is not used; empty otherwise

    int count() const { return static_cast<int>(rows.size()); }
    // Row r, 1-based; null out of range.
    const RouteStop* row(int r) const;
    QString boardName(int r) const;
    QString firstBoardName() const { return boardName(1); }
    QString lastBoardName() const { return boardName(count()); }
};

// The model of fare data rows named boardNames (in order) with the stops file read for them.
// A file with an error or another number of rows is not used, and said so in problem.
RouteStops mergeRouteStops(const QStringList& boardNames, const StopsRead& file, const QString& fileName = {});

// Nstops.csv of route number in folder (the fare data's folder; a name differing in letter case is
// found too), merged with boardNames. No file there is no problem.
RouteStops loadRouteStops(const QString& folder, int routeNumber, const QStringList& boardNames);

}  // namespace fb::stops
