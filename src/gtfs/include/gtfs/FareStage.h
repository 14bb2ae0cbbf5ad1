#pragma once
// Stage 3 of the importer: the fares of a stop pattern from the feed's fare book. A stop's zone is
// its own, else its station's; a stop whose pole has no fare tries the other poles of its station.
// The stage also words what the board will leave blank: stops of a loop priced from fewer fares
// than meetings, and pairs of stops with no fare at all (counted per file in ImportResult).

#include "gtfs/FeedModel.h"
#include "gtfs/ImportLog.h"
#include "gtfs/PatternSteps.h"

#include <QList>
#include <QString>

#include <vector>

namespace fb::gtfs {

class FareStage {
public:
    explicit FareStage(const FeedModel& model);
    // The fares along the stops seq of a pattern of route (all kNoFare-free zeros when the feed
    // has no fares).
    PatternFares price(int route, const std::vector<int>& seq) const;

private:
    int otherPolesOf(int stop, std::vector<int>& out) const;
    const FeedModel& model;
    std::vector<std::vector<int>> poles;  // per parent station: zones of its poles, in stops.txt order
};

// The warnings of a pattern's fares, and its files' entries in ImportResult::missingFares: parts
// are the pattern's files, numbers their route numbers, where names the pattern of route.
void warnFares(ImportLog& log, const FeedModel& model, const std::vector<int>& seq, const PatternFares& pf,
               const std::vector<PatternPart>& parts, const QList<int>& numbers, const QString& where, int route);

}  // namespace fb::gtfs
