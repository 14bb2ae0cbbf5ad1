/*
 * Turns one trip's times, given in seconds, into milliseconds for each board row, and the tape's
 * step flags into the stretch of tape positions that goes with each row. standingTime joins the
 * two: the tape side lists a row's standing announcements, and the trip side gives the leg they
 * are spread over. Both plans are worked out in their constructors, and their other methods only
 * read them. Rows and tape positions count from 1, so vector lookups subtract one.
 */
#include "run/RunPlan.h"

#include <algorithm>

namespace fb::run {

TripPlan::TripPlan(const timetable::Trip& trip) {
    const int n = static_cast<int>(trip.calls.size());
    time_.reserve(static_cast<size_t>(n));
    for (int r = 1; r <= n; ++r) {
        const timetable::Call& c = trip.calls[static_cast<size_t>(r - 1)];
        arrival_.push_back(qint64(c.arrival) * 1000);
        time_.push_back(qint64(r < n ? c.departure : c.arrival) * 1000);
    }
}

qint64 TripPlan::timeOf(int row) const {
    // Has to come before the clamp, whose upper bound of 0 would lie below its lower bound of 1.
    if (time_.empty()) return 0;
    return time_[static_cast<size_t>(std::clamp(row, 1, rows()) - 1)];
}

qint64 TripPlan::arrivalAt(int row) const {
    if (arrival_.empty()) return 0;
    return arrival_[static_cast<size_t>(std::clamp(row, 1, rows()) - 1)];
}

qint64 TripPlan::departureFrom(int row) const { return timeOf(row); }

qint64 TripPlan::standingMs(int row) const {
    const int n = rows();
    if (n < 2) return kDefaultIntervalSeconds * 1000;
    const auto leg = [this](int r) { return timeOf(r) - timeOf(r - 1); };  // r in 2..n
    const int own = std::clamp(row, 2, n);
    if (leg(own) > 0) return leg(own);
    // Searches outwards from the row's own leg, the later one first at equal distance. With times
    // of 0, 60, 60 and 180 s, row 3 has no length and takes 120 s from row 4, not 60 s from row 2.
    for (int d = 1; d < n; ++d) {
        if (own + d <= n && leg(own + d) > 0) return leg(own + d);
        if (own - d >= 2 && leg(own - d) > 0) return leg(own - d);
    }
    return kDefaultIntervalSeconds * 1000;  // every stop in the same minute
}

// A stop counts as left at its very millisecond: with times of 0, 60 and 120 s, a t of 0 already
// gives row 2.
int TripPlan::rowAt(qint64 t) const {
    const int n = rows();
    int r = 1;
    while (r < n && timeOf(r) <= t) ++r;
    return r;
}

timetable::Trip fixedIntervalTrip(int rows, int seconds) {
    timetable::Trip t;
    t.tripId = QStringLiteral("一定間隔");
    const int s = std::clamp(seconds, kMinIntervalSeconds, kMaxIntervalSeconds);
    for (int r = 0; r < rows; ++r) t.calls.push_back({r * s, r * s});
    return t;
}

TapePlan::TapePlan(const std::vector<bool>& stepRows) : count_(static_cast<int>(stepRows.size())) {
    for (int i = 0; i < count_; ++i)
        if (stepRows[static_cast<size_t>(i)]) steps_.push_back(i + 1);
}

int TapePlan::stepRowTo(int row) const {
    const int k = row - 1;
    return k >= 1 && k <= static_cast<int>(steps_.size()) ? steps_[static_cast<size_t>(k - 1)] : 0;
}

// With step flags 0, 1, 0, 0, 1, row 1 has positions 0 to 1, row 2 has 2 to 4, row 3 has 5 to 5,
// and row 4 gives false with the outputs untouched.
bool TapePlan::rangeOf(int row, int* first, int* last) const {
    if (row < 1) return false;
    int from = 0;
    if (row >= 2) {
        from = stepRowTo(row);
        if (from == 0) return false;
    }
    const int next = stepRowTo(row + 1);
    *first = from;
    *last = next ? next - 1 : count_;
    return true;
}

bool TapePlan::inStep(int row, int tapePos) const {
    int first = 0, last = 0;
    return rangeOf(row, &first, &last) && tapePos >= first && tapePos <= last;
}

std::vector<int> TapePlan::standingRows(int row) const {
    std::vector<int> out;
    int first = 0, last = 0;
    if (!rangeOf(row, &first, &last)) return out;
    for (int p = first + 1; p <= last; ++p) out.push_back(p);
    return out;
}

qint64 standingTime(const TripPlan& trip, const TapePlan& tape, int row, int tapeRow) {
    const std::vector<int> rows = tape.standingRows(row);
    const auto it = std::find(rows.begin(), rows.end(), tapeRow);
    // A tapeRow that is not among the standing rows is timed like the first of them.
    const qint64 i = it == rows.end() ? 0 : it - rows.begin();
    const qint64 m = static_cast<qint64>(rows.size());
    if (row >= trip.rows()) return trip.end();
    const qint64 from = trip.cameTo(row), leg = trip.standingMs(row);
    // The first stop's greeting as the board comes to it; elsewhere after the stepping row's own
    // announcement has had its share of the leg.
    if (row == 1) return from + leg * i / std::max<qint64>(m, 1);
    // Two standing rows in a 60 s leg come 20 and 40 s after the board does; on row 1 they come at
    // 0 and 30 s.
    return from + leg * (i + 1) / (m + 1);
}

}  // namespace fb::run
