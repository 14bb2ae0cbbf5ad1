#pragma once
// When a trip puts the board on each of its rows, and which announcement rows go with each row.
//
// Row r of the fare data (1-based) is the stop the bus heads for: the board comes to row r + 1 when
// the bus leaves stop r, so the step to the next row comes at each departure, and the run ends on
// the arrival at the terminal. The board stands on row r for the leg from stop r - 1 to stop r. A
// run at a speed starts at the first departure; the first row is given the first leg only when the
// board is brought back to it, or in 実時刻 while the first departure is still to come.
//
// The announcement rows whose step flag is 1 each step the fares once, in order: the k-th of them
// brings the board to row k + 1. The rows between two of them (a greeting, a notice) belong to the
// row the board then shows and are spoken where they stand: at the first stop from the moment the
// board comes to it (a run at a speed presses them just before its first step), on a later row
// spread over its leg, at the terminal on the arrival.

#include "timetable/TripTimes.h"

#include <QString>
#include <QtGlobal>

#include <vector>

namespace fb::run {

inline constexpr int kDefaultIntervalSeconds = 60;
inline constexpr int kMinIntervalSeconds = 5;
inline constexpr int kMaxIntervalSeconds = 3600;

// The times of one trip over the rows of the board, in milliseconds of its service day.
class TripPlan {
public:
    TripPlan() = default;
    explicit TripPlan(const timetable::Trip& trip);

    int rows() const { return static_cast<int>(time_.size()); }
    bool empty() const { return time_.size() < 2; }
    // The departure from stop r (r < rows()); the arrival at the terminal for r = rows().
    qint64 timeOf(int row) const;
    qint64 arrivalAt(int row) const;
    qint64 departureFrom(int row) const;
    // How long the board stands on row r: the leg from stop r - 1; on the first row, the first leg.
    // A leg of no length (two stops in the same minute) takes the nearest leg that has one, so that
    // the board never leaves a row at the moment it comes to it.
    qint64 standingMs(int row) const;
    // When the board comes to row r.
    qint64 cameTo(int row) const { return timeOf(row) - standingMs(row); }
    // The row the board shows at trip time t: 1 before the first departure, rows() from the last.
    int rowAt(qint64 t) const;
    // Where a run at a speed starts: the first departure.
    qint64 start() const { return departureFrom(1); }
    qint64 end() const { return timeOf(rows()); }

private:
    std::vector<qint64> time_;  // time_[r - 1] = timeOf(r)
    std::vector<qint64> arrival_;
};

// A trip for a route without times: one stop every `seconds`.
timetable::Trip fixedIntervalTrip(int rows, int seconds);

// The announcement rows over the board's rows.
class TapePlan {
public:
    TapePlan() = default;
    // stepFlags[i] is the step flag of announcement row i + 1.
    explicit TapePlan(const std::vector<bool>& stepRows);

    int count() const { return count_; }
    // The announcement row that brings the board to row r (r >= 2), 0 when the tape has none.
    int stepRowTo(int row) const;
    // The announcement positions that go with board row r: from the row that brought the board
    // there (0 on the first row, before any) to the last before the next one that steps. False when
    // the tape has too few stepping rows to reach row r.
    bool rangeOf(int row, int* first, int* last) const;
    bool inStep(int row, int tapePos) const;
    // The rows spoken where they stand on board row r, in order.
    std::vector<int> standingRows(int row) const;

private:
    int count_ = 0;
    std::vector<int> steps_;  // steps_[k - 1] = the k-th stepping row
};

// When the standing announcement row `tapeRow` of board row r is spoken.
qint64 standingTime(const TripPlan& trip, const TapePlan& tape, int row, int tapeRow);

}  // namespace fb::run
