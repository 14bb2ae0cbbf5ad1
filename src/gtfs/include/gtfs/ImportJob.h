#pragma once
// The whole import as the program and the hy3 command run it: a feed (folder or .zip) into an
// output folder, replaced all or nothing. Safe to run on a worker thread: it touches no GUI object
// and no global state; progress comes back through the callback (on that thread), and setting the
// cancel flag stops it within a fraction of a second, leaving the output folder as it was.

#include "gtfs/GtfsImport.h"

#include <QString>

namespace fb::gtfs {

struct ImportRequest {
    QString feedPath;  // a feed folder or its .zip
    QString outDir;    // made when missing
    FeedLimits limits;
    QString readingsFrom = {};  // the folder whose user readings are carried over; outDir when empty
    QString shownOutDir = {};   // how messages name the output folder; outDir when empty
};

// The summary (ImportResult without records or files). error names the feed once (「feed.zip:
// stops.txt 3 行目: …」) or the output file that could not be written; cancelled is set when
// stopped on request. Either way the output folder is as it was. A feed that yields no route is a
// fault too: nothing is written. A full disk is said as such, naming the feed.
ImportResult runImport(const ImportRequest& request, const ProgressFn& progress = {},
                       const CancelFlag* cancel = nullptr);

}  // namespace fb::gtfs
