#pragma once
// Routes and drives made from the shared feed's stop coordinates, with the faults a receiver
// shows laid over them: noise, dropouts, bad jumps, passes without stopping.

#include "position/Drive.h"
#include "position/RouteLine.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace fbtest {

using fb::position::LatLon;

// The stops, in order, of the feed's trip with the most stops (or of `tripId`).
inline std::vector<LatLon> feedTripStops(const QString& feed, QString tripId = {}) {
    QHash<QString, LatLon> at;
    QFile stops(feed + QStringLiteral("/stops.txt"));
    if (!stops.open(QIODevice::ReadOnly)) return {};
    const QStringList head = QString::fromUtf8(stops.readLine()).trimmed().remove(QChar(0xFEFF)).split(',');
    const int id = head.indexOf(QStringLiteral("stop_id")), la = head.indexOf(QStringLiteral("stop_lat")),
              lo = head.indexOf(QStringLiteral("stop_lon"));
    while (!stops.atEnd()) {
        const QStringList f = QString::fromUtf8(stops.readLine()).trimmed().split(',');
        if (f.size() > std::max({id, la, lo})) at.insert(f[id], {f[la].toDouble(), f[lo].toDouble()});
    }
    QFile times(feed + QStringLiteral("/stop_times.txt"));
    if (!times.open(QIODevice::ReadOnly)) return {};
    const QStringList th = QString::fromUtf8(times.readLine()).trimmed().remove(QChar(0xFEFF)).split(',');
    const int tt = th.indexOf(QStringLiteral("trip_id")), ts = th.indexOf(QStringLiteral("stop_id")),
              tq = th.indexOf(QStringLiteral("stop_sequence"));
    std::map<QString, std::map<int, QString>> trips;
    while (!times.atEnd()) {
        const QStringList f = QString::fromUtf8(times.readLine()).trimmed().split(',');
        if (f.size() > std::max({tt, ts, tq})) trips[f[tt]][f[tq].toInt()] = f[ts];
    }
    if (tripId.isEmpty())
        for (const auto& [t, calls] : trips)
            if (tripId.isEmpty() || calls.size() > trips[tripId].size()) tripId = t;
    std::vector<LatLon> out;
    for (const auto& [seq, stop] : trips[tripId])
        if (at.contains(stop)) out.push_back(at.value(stop));
    return out;
}

// A point `metres` from a toward b.
inline LatLon towards(LatLon a, LatLon b, double metres) {
    const double d = fb::position::distanceM(a, b);
    const double t = d > 0 ? metres / d : 0;
    return {a.lat + (b.lat - a.lat) * t, a.lon + (b.lon - a.lon) * t};
}

// A point `metres` to the side (east) of p.
inline LatLon beside(LatLon p, double metres) {
    return {p.lat, p.lon + metres / (111195.0 * std::cos(p.lat * 3.14159265358979 / 180.0))};
}

// Each stop stood at for dwellS seconds unless in `passes` (0-based), legs at a bus's pace.
inline std::vector<fb::position::DriveStop> driveStops(const std::vector<double>& along, std::vector<int> passes,
                                                       int dwellS = 20, qint64 startMs = 1'600'000'000'000LL) {
    std::vector<fb::position::DriveStop> out;
    qint64 t = startMs;
    for (size_t i = 0; i < along.size(); ++i) {
        if (i > 0) t += static_cast<qint64>(1000.0 * ((along[i] - along[i - 1]) / 9.0 + 12));
        fb::position::DriveStop s;
        s.along = along[i];
        s.arriveMs = t;
        const bool pass = std::find(passes.begin(), passes.end(), static_cast<int>(i)) != passes.end();
        s.stops = !pass;
        if (!pass) t += 1000LL * dwellS;
        s.departMs = t;
        out.push_back(s);
    }
    return out;
}

}  // namespace fbtest
