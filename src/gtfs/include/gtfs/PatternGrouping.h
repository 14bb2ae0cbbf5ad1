#pragma once
// Stage 2 of the importer: the trips of each route grouped into stop patterns (trips with the same
// stops in the same order, loops included: a stop met twice is two rows), the times of a
// pattern's trips at its stops, and the route numbers of the files. Patterns keep the order in
// which their first trip stands in trips.txt; a pattern's first trip gives its stops and
// direction.

#include "gtfs/FeedModel.h"
#include "gtfs/ImportLog.h"
#include "gtfs/PatternSteps.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace fb::gtfs {

struct Pattern {
    int route;
    std::vector<int> trips;  // in trips.txt order; the first gives the stops
};

// The patterns of every route, by route number.
std::vector<std::vector<Pattern>> groupPatterns(const FeedModel& model);

// The stops of a pattern in order (the first trip's calls).
std::vector<int> patternStops(const FeedModel& model, const Pattern& p);

// The headsign most of the pattern's trips show (the first of equals), or none.
QString commonHeadsign(const FeedModel& model, const Pattern& p);

// Times of every trip of a pattern at each of its n stops (arrival, departure of each row); a stop
// the feed leaves without a time takes one between its neighbours'. A trip whose times are broken,
// go backwards (listed in backward) or are missing at either end (listed in unended) is left out
// (empty).
std::vector<std::vector<int>> tripTimes(const FeedModel& model, const Pattern& p, int n, QStringList& backward,
                                        QStringList& unended);
// Ntimes.csv of rows part.first..part.last of pattern p, from the times tripTimes made.
QByteArray tripFile(const FeedModel& model, const Pattern& p, const std::vector<std::vector<int>>& times,
                    const PatternPart& part);
// The warnings of trips tripTimes left out of the timetable; where names the pattern.
void warnLeftOut(ImportLog& log, const QString& where, QStringList backward, QStringList unended, size_t trips);

// Route numbers of the files: a route with a pattern of two stops or more has a file, and the
// first such route with a number of its own in route_short_name keeps it for its first file;
// every other file takes the lowest free number.
class RouteNumbers {
public:
    RouteNumbers(const FeedModel& model, const std::vector<std::vector<Pattern>>& patterns);
    int routesWritten() const { return routesWritten_; }
    // -1 once the five digits run out.
    int take(int route, bool firstOfRoute);
    // A route_short_name that is a number of up to five digits (full width too), else -1.
    static int numberOf(const QString& shortName);

private:
    std::vector<bool> numberTaken;
    std::vector<int> ownNumber;  // per route: its own number, or -1
    int nextFree = 1;
    int routesWritten_ = 0;
};

}  // namespace fb::gtfs
