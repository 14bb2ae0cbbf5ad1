/*
 * Cuts the stops of one part out of a pattern for its stops file, and lays the folder's readings
 * over the stops loaded for a route. If the readings cannot be loaded, the stops keep the readings
 * they came with.
 */
#include "gtfs/StopsOutput.h"

#include "base/Cp932.h"
#include "route/Hy3Format.h"

#include <algorithm>

#include <QHash>

namespace fb::gtfs {

static_assert(stops::kMaxRows == route::hy3::kMaxRows,
              "a stops file has a line for every row a fare data file can hold");

// Both ends of the part are inclusive and are clamped to the pattern: part 2 to 9 of a 6-stop
// pattern gives rows 2 to 5. An empty range still yields a file, written from no rows.
QByteArray stopsFile(const std::vector<stops::StopRow>& pattern, const PatternPart& part) {
    const int first = std::max(part.first, 0);
    const int last = std::min(part.last, static_cast<int>(pattern.size()) - 1);
    std::vector<stops::StopRow> rows;
    if (last >= first) rows.assign(pattern.begin() + first, pattern.begin() + last + 1);
    return stops::writeStops(rows);
}

void applyReadings(stops::RouteStops& stops, const std::vector<ReadingRow>& readings) {
    if (readings.empty()) return;
    // The pointers refer into readings, so the maps must not outlive this call. For a repeated
    // name the last row wins.
    QHash<QString, const ReadingRow*> byName, byBoard;
    for (const ReadingRow& r : readings) byName.insert(r.stopName, &r);
    if (!stops.fromFile)
        for (const ReadingRow& r : readings) byBoard.insert(base::cp932::decode(boardName(r.stopName).bytes), &r);
    for (stops::RouteStop& s : stops.rows) {
        const ReadingRow* r = byName.value(s.name);
        // Stops that did not come from a file can also match by board name, compared after the
        // same conversion to CP932 and back.
        if (!r && !stops.fromFile) r = byBoard.value(s.boardName);
        if (!r) continue;
        s.reading = readingInUse(*r);
        if (s.reading.isEmpty())
            s.readingSource = stops::ReadingSource::None;
        else if (r->source == ReadingSource::User && s.reading == normalizedReading(r->reading))
            s.readingSource = stops::ReadingSource::User;
        else
            s.readingSource = stops::ReadingSource::Feed;
    }
}

stops::RouteStops loadRouteStops(const QString& folder, int routeNumber, const QStringList& boardNames) {
    stops::RouteStops out = stops::loadRouteStops(folder, routeNumber, boardNames);
    const ReadingsRead readings = loadReadings(folder);
    if (readings.error.isEmpty()) applyReadings(out, readings.rows);
    return out;
}

}  // namespace fb::gtfs
