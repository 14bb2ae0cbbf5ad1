/*
 * Turns a feed's trips into patterns, their timetables and the numbers their files go by.
 * groupPatterns() comes first, and the rest rely on what it ensures: a pattern has at least one
 * trip, and its trips share one stop sequence of at least one call, so the first trip can speak
 * for them all. tripTimes() gives one vector per trip, in the pattern's trip order, and tripFile()
 * reads them by that same index. RouteNumbers sets aside the routes' own numbers when built, then
 * take() hands numbers out.
 */
#include "gtfs/PatternGrouping.h"

#include "timetable/TripTimes.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace fb::gtfs {

std::vector<std::vector<Pattern>> groupPatterns(const FeedModel& model) {
    // Trips with the same stops in the same order are one pattern; patterns keep the order in
    // which their first trip stands in trips.txt.
    const auto& routes = model.routes;
    const auto& trips = model.trips;
    const auto& calls = model.calls;
    std::vector<std::vector<Pattern>> patterns(routes.size());
    for (size_t r = 0; r < routes.size(); ++r) {
        std::unordered_map<std::uint64_t, std::vector<int>> byStops;
        for (const int ti : routes[r].trips) {
            const Trip& trip = trips[static_cast<size_t>(ti)];
            if (trip.count == 0) continue;
            // The hash only narrows the search. Trips that collide are told apart by the stop by
            // stop comparison below, so a collision costs time but does not merge two patterns.
            std::uint64_t h = 0x84222325CBF29CE4ULL;
            for (std::uint32_t k = 0; k < trip.count; ++k)
                h = (h ^ static_cast<std::uint32_t>(calls[trip.first + k].stop)) * 0x100000001B3ULL;
            std::vector<int>& candidates = byStops[h];
            bool found = false;
            for (const int pi : candidates) {
                const Trip& other = trips[static_cast<size_t>(patterns[r][static_cast<size_t>(pi)].trips.front())];
                if (other.count != trip.count) continue;
                bool same = true;
                for (std::uint32_t k = 0; k < trip.count && same; ++k)
                    same = calls[other.first + k].stop == calls[trip.first + k].stop;
                if (same) {
                    patterns[r][static_cast<size_t>(pi)].trips.push_back(ti);
                    found = true;
                    break;
                }
            }
            if (!found) {
                candidates.push_back(static_cast<int>(patterns[r].size()));
                patterns[r].push_back({static_cast<int>(r), {ti}});
            }
        }
    }
    return patterns;
}

std::vector<int> patternStops(const FeedModel& model, const Pattern& p) {
    const Trip& firstTrip = model.trips[static_cast<size_t>(p.trips.front())];
    const int n = static_cast<int>(firstTrip.count);
    std::vector<int> seq(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        seq[static_cast<size_t>(k)] = model.calls[firstTrip.first + static_cast<std::uint32_t>(k)].stop;
    return seq;
}

// The running best changes only on a strictly higher count, so in a tie the headsign that reached
// the count first wins: A, B, B, A gives B. Empty headsigns don't count, and with no others the
// result is empty.
QString commonHeadsign(const FeedModel& model, const Pattern& p) {
    QString headsign;
    QHash<QString, int> count;
    int best = 0;
    for (const int ti : p.trips) {
        const QString& h = model.trips[static_cast<size_t>(ti)].headsign;
        if (h.isEmpty()) continue;
        const int c = ++count[h];
        if (c > best) {
            best = c;
            headsign = h;
        }
    }
    return headsign;
}

// n must be the pattern's stop count, at least 1. A trip left out still adds an empty vector,
// which keeps the result in step with p.trips.
std::vector<std::vector<int>> tripTimes(const FeedModel& model, const Pattern& p, int n, QStringList& backward,
                                        QStringList& unended) {
    const auto& trips = model.trips;
    const auto& calls = model.calls;
    const auto& tripIds = model.tripIds;
    std::vector<std::vector<int>> out;
    out.reserve(p.trips.size());
    for (const int ti : p.trips) {
        const Trip& trip = trips[static_cast<size_t>(ti)];
        std::vector<int> t(static_cast<size_t>(2 * n), kNoTime);  // arrival, departure of each row
        bool bad = false;
        for (int k = 0; k < n; ++k) {
            const Call& c = calls[trip.first + static_cast<std::uint32_t>(k)];
            if (c.arrival == kBadTime || c.departure == kBadTime) bad = true;
            // A row with one time uses it for both arrival and departure; a row with neither stays
            // negative and is filled in below.
            t[static_cast<size_t>(2 * k)] = c.arrival >= 0 ? c.arrival : c.departure;
            t[static_cast<size_t>(2 * k + 1)] = c.departure >= 0 ? c.departure : c.arrival;
        }
        // Both ends must be known: the fill below starts from an earlier departure and searches
        // forward for a later arrival, which the last row guarantees it finds.
        if (bad || t.front() < 0 || t.back() < 0) {
            // Broken times are warned of where they are read; empty ends only here.
            if (!bad) unended << tripIds.qtext(ti);
            out.emplace_back();
            continue;
        }
        for (int k = 1; k < n; ++k) {
            if (t[static_cast<size_t>(2 * k)] >= 0) continue;
            int next = k;
            while (t[static_cast<size_t>(2 * next)] < 0) ++next;
            // Rows k to next - 1 are spread evenly by row count, not distance. With a departure at
            // 600, two empty rows and an arrival at 900, they get 700 and 800, each as both
            // arrival and departure.
            const int from = t[static_cast<size_t>(2 * k - 1)], to = t[static_cast<size_t>(2 * next)];
            for (int m = k; m < next; ++m) {
                const int v = from + static_cast<int>(std::lround(double(to - from) * (m - k + 1) / (next - k + 1)));
                t[static_cast<size_t>(2 * m)] = t[static_cast<size_t>(2 * m + 1)] = v;
            }
            k = next;
        }
        // Times that go backwards are the feed's mistake; the trip stays out of the timetable.
        bool forwards = true;
        // Equal neighbours pass. Since arrivals and departures alternate, this also checks the
        // stay at a stop, and filled rows between ends that run backwards fail here too.
        for (size_t k = 1; k < t.size() && forwards; ++k) forwards = t[k] >= t[k - 1];
        if (!forwards) {
            backward << tripIds.qtext(ti);
            out.emplace_back();
            continue;
        }
        out.push_back(std::move(t));
    }
    return out;
}

// The part's first and last rows are both included: 3 to 5 gives 3 rows, and r = 0 reads t[6] and
// t[7].
QByteArray tripFile(const FeedModel& model, const Pattern& p, const std::vector<std::vector<int>>& times,
                    const PatternPart& part) {
    const int rows = part.last - part.first + 1;
    timetable::TripFileWriter tt(rows);
    std::vector<int> arr(static_cast<size_t>(rows)), dep(static_cast<size_t>(rows));
    for (size_t k = 0; k < p.trips.size(); ++k) {
        const std::vector<int>& t = times[k];
        if (t.empty()) continue;
        for (int r = 0; r < rows; ++r) {
            arr[static_cast<size_t>(r)] = t[static_cast<size_t>(2 * (part.first + r))];
            dep[static_cast<size_t>(r)] = t[static_cast<size_t>(2 * (part.first + r) + 1)];
        }
        const Trip& trip = model.trips[static_cast<size_t>(p.trips[k])];
        tt.add(model.tripIds.qtext(p.trips[k]), model.serviceIds.qtext(trip.service), trip.headsign, trip.direction,
               arr.data(), dep.data());
    }
    return tt.bytes();
}

void warnLeftOut(ImportLog& log, const QString& where, QStringList backward, QStringList unended, size_t trips) {
    if (!backward.isEmpty()) {
        backward.removeDuplicates();
        log.warn(QStringLiteral("%1: 便 %2%3 の時刻が途中で前より早くなるため、時刻表 (Ntimes.csv) に入れません")
                     .arg(where, backward.mid(0, kListedLines).join(QStringLiteral("・")),
                          backward.size() > kListedLines
                              ? QStringLiteral(" ほか %1 便").arg(backward.size() - kListedLines)
                              : QString()));
    }
    if (!unended.isEmpty()) {
        unended.removeDuplicates();
        log.warn(QStringLiteral(
                     "%1: 便 %2%3 は始発か終着の時刻が空のため、時刻表 (Ntimes.csv) に入れません (%4 便のうち %5 便)")
                     .arg(where, unended.mid(0, kListedLines).join(QStringLiteral("・")),
                          unended.size() > kListedLines
                              ? QStringLiteral(" ほか %1 便").arg(unended.size() - kListedLines)
                              : QString())
                     .arg(trips)
                     .arg(unended.size()));
    }
}

RouteNumbers::RouteNumbers(const FeedModel& model, const std::vector<std::vector<Pattern>>& patterns) {
    // A route with a pattern of two stops or more has a file: the first such route with a
    // number of its own in route_short_name keeps it.
    const auto& routes = model.routes;
    const auto& trips = model.trips;
    numberTaken.assign(kMaxRouteNumber + 1, false);
    ownNumber.assign(routes.size(), -1);
    for (size_t r = 0; r < routes.size(); ++r) {
        const bool writes = std::any_of(patterns[r].begin(), patterns[r].end(), [&](const Pattern& p) {
            return trips[static_cast<size_t>(p.trips.front())].count >= 2;
        });
        if (!writes) continue;
        ++routesWritten_;
        const int n = numberOf(routes[r].shortName);
        // Of two routes named 12, the first in the model keeps the number and the other gets a
        // free one from take().
        if (n >= 0 && !numberTaken[static_cast<size_t>(n)]) {
            numberTaken[static_cast<size_t>(n)] = true;
            ownNumber[r] = n;
        }
    }
}

// Pass firstOfRoute as true at most once per route, as a route's own number is returned again on
// each such call. Other files get the next free number from nextFree on; -1 means none is left up
// to kMaxRouteNumber.
int RouteNumbers::take(int route, bool firstOfRoute) {
    if (firstOfRoute && ownNumber[static_cast<size_t>(route)] >= 0) return ownNumber[static_cast<size_t>(route)];
    while (nextFree <= kMaxRouteNumber && numberTaken[static_cast<size_t>(nextFree)]) ++nextFree;
    if (nextFree > kMaxRouteNumber) return -1;
    numberTaken[static_cast<size_t>(nextFree)] = true;
    return nextFree;
}

// Compatibility normalization turns full-width digits into ASCII ones, so both spellings of 12 are
// the same number; so are 007 and 7. Anything else gives -1. Five digits cap the result at 99999,
// and as the constructor indexes numberTaken with it, kMaxRouteNumber must not be below that.
int RouteNumbers::numberOf(const QString& shortName) {
    const QString s = shortName.normalized(QString::NormalizationForm_KC).trimmed();
    if (s.isEmpty() || s.size() > 5) return -1;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
    return s.toInt();
}

}  // namespace fb::gtfs
