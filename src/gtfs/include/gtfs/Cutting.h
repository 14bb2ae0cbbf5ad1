#pragma once
// Stage 4 of the importer: a stop pattern cut into the files a board can hold (at most kMaxTickets
// fare sections and hy3::kMaxRows stops each; the cut stop ends one file and starts the next),
// with the ticket numbers of each file. A pattern that fits is one part.

#include "gtfs/ImportLog.h"
#include "gtfs/PatternSteps.h"

#include <QList>
#include <QString>

#include <vector>

namespace fb::gtfs {

struct BoardPart {
    PatternPart part;     // the pattern's rows the file holds
    PartTickets tickets;  // ticket numbers of those rows
};

std::vector<BoardPart> cutForBoard(const FareMatrix& fares, int maxTickets = kMaxTickets,
                                   int maxRows = route::hy3::kMaxRows);

// The warning of a pattern cut into the files numbers (none for one file); where names the pattern.
void warnCut(ImportLog& log, const QString& where, const QList<int>& numbers);

}  // namespace fb::gtfs
