/*
 * Loads a route's timetable from the fare data folder, with the services calendar when there is
 * one, and lists the trips for a given moment. loadRouteTimes gathers the problems of both files,
 * each marked with its file's name. tripsFromNow turns the table into choices that begin with the
 * next trip, and tripsOnDate folds choices that look alike into one. A choice refers to its trip
 * by index, so it has meaning only beside the RouteTimes it was made from.
 */
#include "run/RouteTimes.h"

#include "base/Paths.h"

#include <QFileInfo>
#include <QHash>
#include <QTime>

namespace fb::run {

namespace {

// Spaces around the number are allowed, so " 12 " gives 12; text that is no whole number gives 0,
// just as "0" does.
int routeNumber(const QString& routeText) {
    bool ok = false;
    const int n = routeText.trimmed().toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

RouteTimes loadRouteTimes(const QString& fareDataDir, const QString& routeText, int rows) {
    RouteTimes out;
    out.timesPath = base::findInFolder(fareDataDir, timetable::tripFileName(routeNumber(routeText)));
    // No timetable file is not reported as a problem: the result goes back with hasTimes
    // untouched.
    if (!QFileInfo(out.timesPath).isFile()) return out;
    out.hasTimes = true;
    out.table = timetable::loadTrips(out.timesPath, rows);
    // Named with the file: its lines are the file's, not the route's stops.
    const QString file = QFileInfo(out.timesPath).fileName();
    for (const QString& p : out.table.problems)
        out.problems << file + (!p.isEmpty() && p.front().isDigit() ? QStringLiteral(" ") : QStringLiteral(": ")) + p;
    const QString services = base::findInFolder(fareDataDir, QStringLiteral("services.csv"));
    if (QFileInfo(services).isFile()) {
        timetable::CalendarRead cal = timetable::loadServices(services);
        out.calendar = std::move(cal.calendar);
        for (const QString& p : cal.problems) out.problems << QStringLiteral("services.csv: ") + p;
    }
    return out;
}

std::vector<TripChoice> tripsFromNow(const RouteTimes& times, const QDateTime& now) {
    const auto& trips = times.table.trips;
    std::vector<TripChoice> out;
    if (trips.empty()) return out;
    const QDate today = now.date();
    const int seconds = QTime(0, 0).secsTo(now.time());
    const timetable::NextTrip next = timetable::nextTrip(times.table, times.calendar, today, seconds);
    size_t first = 0;
    // This subtraction needs next.trip to point into this very table, not at a copy.
    if (next.trip) first = static_cast<size_t>(next.trip - trips.data());
    for (size_t k = 0; k < trips.size(); ++k) {
        // Wraps round, so earlier trips follow the last one: with five trips and first at 3 the
        // order is 3, 4, 0, 1, 2.
        const size_t i = (first + k) % trips.size();
        TripChoice c;
        c.index = static_cast<int>(i);
        c.runsToday = times.calendar.runsOn(trips[i].serviceId, today);
        c.next = next.trip == &trips[i];
        c.services << trips[i].serviceId;
        c.tripIds << trips[i].tripId;
        out.push_back(c);
    }
    return out;
}

std::vector<TripChoice> tripsOnDate(const RouteTimes& times, const QDateTime& at) {
    const auto& trips = times.table.trips;
    std::vector<TripChoice> out;
    QHash<QString, size_t> seen;  // what a trip is, without its id and service -> its place in out
    for (TripChoice c : tripsFromNow(times, at)) {
        const timetable::Trip& t = trips[static_cast<size_t>(c.index)];
        QString key = t.headsign + QLatin1Char('\n') + t.direction;
        for (const timetable::Call& call : t.calls)
            key += QStringLiteral(",%1/%2").arg(call.arrival).arg(call.departure);
        const auto it = seen.constFind(key);
        if (it == seen.constEnd()) {
            // The size is read before the push, so it is the index the new choice will have.
            seen.insert(key, out.size());
            out.push_back(std::move(c));
            continue;
        }
        TripChoice& kept = out[*it];
        for (const QString& s : c.services)
            if (!kept.services.contains(s)) kept.services << s;
        kept.tripIds << c.tripIds;
        // The first alike trip that runs today becomes the one the choice stands for; later ones
        // add only their ids and services.
        if (c.runsToday && !kept.runsToday) {
            kept.index = c.index;
            kept.runsToday = true;
        }
        kept.next = kept.next || c.next;
    }
    return out;
}

}  // namespace fb::run
