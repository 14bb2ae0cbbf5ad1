/*
 * Builds the row-by-row list of a route's stops from the board names of the fare data and, when it
 * fits, the stops file. loadRouteStops finds the file and has it read; mergeRouteStops then takes
 * all of its rows or none. The board names set the number of rows in either case.
 */
#include "stops/RouteStops.h"

#include "base/Paths.h"

#include <QFileInfo>

namespace fb::stops {

const RouteStop* RouteStops::row(int r) const {
    // The range is checked before the cast, so 0 (what lastBoardName() asks of a route with no
    // rows) gives null, not a huge index. The pointer goes into rows and is good until rows
    // changes.
    return r >= 1 && r <= count() ? &rows[static_cast<size_t>(r - 1)] : nullptr;
}

QString RouteStops::boardName(int r) const {
    const RouteStop* s = row(r);
    return s ? s->boardName : QString();
}

namespace {

RouteStops fromFareData(const QStringList& boardNames) {
    RouteStops out;
    out.rows.resize(static_cast<size_t>(boardNames.size()));
    for (int r = 0; r < static_cast<int>(boardNames.size()); ++r) {
        RouteStop& s = out.rows[static_cast<size_t>(r)];
        s.row = r + 1;
        s.name = s.boardName = boardNames.at(r);
    }
    return out;
}

}  // namespace

RouteStops mergeRouteStops(const QStringList& boardNames, const StopsRead& file, const QString& fileName) {
    RouteStops out;
    const int n = static_cast<int>(boardNames.size());
    out.rows.resize(static_cast<size_t>(n));
    // Through loadRouteStops a wrong row count already arrives as file.error; this comparison
    // serves a StopsRead made without expectedRows.
    const bool fits = file.error.isEmpty() && static_cast<int>(file.rows.size()) == n;
    if (!file.error.isEmpty())
        out.problem = QStringLiteral("%1: %2").arg(fileName, file.error);
    else if (!fits)
        out.problem = QStringLiteral("%1: 停留所が %2 行あり、運賃データの %3 行と合わないため使いません")
                          .arg(fileName)
                          .arg(file.rows.size())
                          .arg(n);
    for (int r = 0; r < n; ++r) {
        RouteStop& s = out.rows[static_cast<size_t>(r)];
        // Assigns the StopRow part alone; boardName is set below.
        if (fits)
            static_cast<StopRow&>(s) = file.rows[static_cast<size_t>(r)];
        else
            s.name = boardNames.at(r);
        s.row = r + 1;
        s.boardName = boardNames.at(r);
    }
    out.fromFile = fits;
    return out;
}

RouteStops loadRouteStops(const QString& folder, int routeNumber, const QStringList& boardNames) {
    const QString path = base::findInFolder(folder, stopsFileName(routeNumber));
    if (routeNumber <= 0 || !QFileInfo::exists(path)) return fromFareData(boardNames);
    return mergeRouteStops(boardNames, loadStops(path, static_cast<int>(boardNames.size())),
                           QFileInfo(path).fileName());
}

}  // namespace fb::stops
