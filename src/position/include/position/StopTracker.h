#pragma once
// Where the bus is on its route, stop by stop, from a stream of fixes: a pure state machine with
// the time given by its caller (the fixes' own time, and `now` on the same clock), so that a
// replay at any speed and a test see the same thing.
//
// The board's row r is the stop the bus heads for: the board steps to r + 1 when the bus leaves
// stop r, and the run ends on the arrival at the last stop. Everything is measured along the
// route's line (RouteLine.h), never as the nearest stop: a loop that passes a stop twice meets it
// twice, a U-turn's two sides are two places.
//
// - Leaving: the bus was seen standing at stop r and is now past it by a margin that follows the
//   spacing of the stops and the fix's accuracy, and moving (the fix's speed, or the speed along
//   the line over the last seconds when the fix has none) — or it is far enough past the stop
//   that it cannot be standing there, or past it by the accuracy at a pace no bus slowing into
//   the stop has there, or moving past it for a few fixes (a pass) —
//   for kLeaveFixes fixes in a row and kLeaveMs. Passing a stop without stopping is leaving it.
// - The row never goes back by itself and is never more than one stop ahead of the last stop
//   left: when fixes come back far ahead (after a tunnel), the stops on the way are stepped one at
//   a time, kCatchUpMs apart.
// - A fix farther from the last good one than a bus can go (kMaxSpeedMps, with the accuracies) is
//   a bad fix and ignored; kSeedFixes such fixes that agree with each other are taken as the truth
//   (the last good one was the bad one). A fix farther than kOffRouteM from the line (plus its
//   accuracy) is not on the route: it moves nothing and is told (offRoute).
// - The arrival at the last stop: within its arrival radius (half the spacing to the stop
//   before, kMinRadiusM..kMaxRadiusM) and slow, or close to it.
// - Announcements that belong to a row are due announceM before its stop, or at once when the
//   stop before is nearer than that.
// - After the operator moved the board (reanchor), the bus is taken as heading for that row's
//   stop: seen before it, the step comes when it leaves it; seen past it, when it leaves the next
//   stop it reaches (from there on the board catches up as after a tunnel).

#include "position/Fix.h"
#include "position/RouteLine.h"

#include <QtGlobal>

#include <deque>
#include <vector>

namespace fb::position {

inline constexpr double kMinRadiusM = 75;
inline constexpr double kMaxRadiusM = 200;
inline constexpr double kDefaultAnnounceM = 300;
inline constexpr double kMinAnnounceM = 0;
inline constexpr double kMaxAnnounceM = 2000;
inline constexpr double kMaxSpeedMps = 40;  // no route bus goes faster
inline constexpr double kMovingMps = 2.5;   // slower is standing (a fix's speed jitters below it)
inline constexpr double kStoppedMps = 1.5;
inline constexpr double kPassingMps = 5;
inline constexpr double kOffRouteM = 80;
inline constexpr int kLeaveFixes = 2;
inline constexpr qint64 kLeaveMs = 1000;
inline constexpr qint64 kCatchUpMs = 3000;
inline constexpr int kSeedFixes = 3;
inline constexpr qint64 kSpeedWindowMs = 8000;  // the speed along the line, when fixes have none
// No fix for this long: the run holds and says so.
inline constexpr qint64 kNoFixMs = 5000;

class StopTracker {
public:
    StopTracker() = default;
    // stopAlong[r - 1]: the distance along `line` of the stop of row r, never decreasing.
    StopTracker(RouteLine line, std::vector<double> stopAlong);

    int rows() const { return static_cast<int>(stops_.size()); }
    const RouteLine& line() const { return line_; }
    double stopAlong(int row) const;
    void setAnnounceDistance(double metres);
    double announceDistance() const { return announceM_; }
    // The arrival radius of a row's stop.
    double radius(int row) const;

    // The board is on `row` as following begins; what was seen of the bus stays.
    void begin(int row, qint64 nowMs);
    // The board was moved to `row` by someone else.
    void reanchor(int row);
    void addFix(const Fix& fix);
    // The board went to row() + 1 at nowMs.
    void stepped(qint64 nowMs);

    enum class Due { None, Step, End };
    Due due(qint64 nowMs) const;
    bool announceDue(int row) const;
    int row() const { return row_; }

    struct View {
        bool located = false;  // a position on the route is known
        double along = 0;
        double toNext = 0;  // metres along the route to the stop of row()
        bool offRoute = false;
        double offsetM = 0;       // from the line, of the latest fix
        bool noFix = false;       // no fix for kNoFixMs
        qint64 fixAgeMs = -1;     // since the latest fix; -1 none yet
        Fix fix;                  // the latest fix taken
        double speedMps = -1;     // the fix's, or along the line
        int ignored = 0;          // bad fixes passed over
        bool catchingUp = false;  // more than one stop behind the bus
    };
    View view(qint64 nowMs) const;

private:
    double gapBefore(int row) const;
    double gapAfter(int row) const;
    double leaveNear(int row, double accuracy) const;
    double leaveFar(int row, double accuracy) const;
    double speedNow() const;
    void take(const Fix& fix, bool seeded);
    bool plausible(const Fix& from, const Fix& to) const;

    RouteLine line_;
    std::vector<double> stops_;
    double announceM_ = kDefaultAnnounceM;
    int row_ = 1;
    bool located_ = false;
    double along_ = 0;
    double floor_ = -1e18;  // a reanchor: leaving is counted from where the bus then was
    bool offRoute_ = false;
    double offset_ = 0;
    bool haveFix_ = false;
    Fix last_;                   // the latest good fix
    std::vector<Fix> suspects_;  // bad fixes in a row
    int ignored_ = 0;
    int leaveCount_ = 0;
    qint64 leaveSince_ = 0;
    qint64 lastStep_ = -1;
    qint64 alongTime_ = 0;
    bool standingSeen_ = false;
    int movingPast_ = 0;
    double priorSpeed_ = -1, latestSpeed_ = -1;  // the fix's speed before the latest, and the latest
    struct Sample {
        qint64 t;
        double along;
    };
    std::deque<Sample> samples_;
};

}  // namespace fb::position
