// The readers of the timetable run on arbitrary bytes. The first byte picks the file: the trips of
// a route (Ntimes.csv), the service days (services.csv) or the feed's dates (feed_info.csv). What
// reads is written again and reads back the same, and the lookups over it stay within the table.

#include "timetable/FeedValidity.h"
#include "timetable/ServiceCalendar.h"
#include "timetable/TripTimes.h"

#include <cstdint>

// Sends the bytes after the first to one of three readers and traps when the result breaks an
// order rule or does not survive being written and read again. Trips are also looked up through a
// small calendar, and service days are compared by the dates they run on. Problems found in the
// input itself are accepted; problems in what the writers produce are not.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    // A fixed date keeps the result of an input independent of the day it is replayed.
    const QDate day(2024, 4, 29);
    // Even bytes go to the trips; of the odd ones, 3 and 7 go to the feed's dates, 1 and 5 to the
    // service days.
    if (data[0] % 2 == 0) {
        const fb::timetable::TripTable t = fb::timetable::readTrips(rest);
        fb::timetable::TripFileWriter w(t.rows);
        int previous = -1;
        for (const fb::timetable::Trip& trip : t.trips) {
            // Trips have to come sorted by first departure, ties allowed. The call count matters
            // for add below, which gets bare pointers without a length.
            if (static_cast<int>(trip.calls.size()) != t.rows || trip.firstDeparture() < previous) __builtin_trap();
            previous = trip.firstDeparture();
            std::vector<int> a, d;
            for (size_t k = 0; k < trip.calls.size(); ++k) {
                // Times may stand still but not run back: after a departure at 120, an arrival at
                // 120 passes and 119 traps.
                if (trip.calls[k].departure < trip.calls[k].arrival ||
                    (k > 0 && trip.calls[k].arrival < trip.calls[k - 1].departure))
                    __builtin_trap();
                a.push_back(trip.calls[k].arrival);
                d.push_back(trip.calls[k].departure);
            }
            w.add(trip.tripId, trip.serviceId, trip.headsign, trip.direction, a.data(), d.data());
        }
        if (t.rows > 0) {
            const fb::timetable::TripTable back = fb::timetable::readTrips(w.bytes(), t.rows);
            if (!back.problems.isEmpty() || back.trips.size() != t.trips.size()) __builtin_trap();
            fb::timetable::Service all;
            all.added.push_back(day);
            // The id ends as that of the last trip, so the calendar knows one service, running on
            // the one added day.
            for (const auto& trip : t.trips) all.id = trip.serviceId;
            const fb::timetable::ServiceCalendar cal({all});
            // Rows are sampled: 10 rows give step 3 and rows 0, 3, 6, 9; fewer than six give step
            // 1.
            for (const int s : {0, 8 * 3600, 23 * 3600 + 59 * 60})
                for (int row = 0; row < t.rows; row += std::max(1, t.rows / 3)) {
                    const fb::timetable::NextTrip n = fb::timetable::nextTrip(t, cal, day, s, row);
                    if (n.trip && n.departure < s) __builtin_trap();
                }
        }
    } else if (data[0] % 4 == 3) {
        // The feed's dates: what reads is written again and reads back the same.
        const fb::timetable::FeedValidity v = fb::timetable::readFeedInfo(rest);
        if (v.from.isValid() && v.to.isValid() && v.from > v.to) __builtin_trap();
        const fb::timetable::FeedValidity back = fb::timetable::readFeedInfo(fb::timetable::writeFeedInfo(v));
        // An end that was not set has to come back unset too.
        if (back.from != v.from || back.to != v.to) __builtin_trap();
        (void)fb::timetable::validityText(v, day);
        (void)fb::timetable::validityWarning(v, day);
    } else {
        const fb::timetable::CalendarRead c = fb::timetable::readServices(rest);
        const fb::timetable::CalendarRead back =
            fb::timetable::readServices(fb::timetable::writeServices(c.calendar.services()));
        if (!back.problems.isEmpty() || back.calendar.services().size() != c.calendar.services().size())
            __builtin_trap();
        for (const fb::timetable::Service& s : c.calendar.services())
            for (int k = 0; k < 10; ++k) {
                // 37 days is five weeks and two days, so the weekday moves by two each time and
                // the ten dates meet every weekday.
                const QDate d = day.addDays(k * 37);
                if (c.calendar.runsOn(s.id, d) != back.calendar.runsOn(s.id, d)) __builtin_trap();
            }
    }
    return 0;
}
