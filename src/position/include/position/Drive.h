#pragma once
// A drive made up along a route's line: the bus stands at each stop from its arrival to its
// departure (or passes it at speed), and between two stops speeds up, runs and slows down within
// the time of the leg. With noise, each fix is off the true place by a normal error whose mean
// square is the noise (the accuracy then says so), as a receiver's fixes are. The simulated run
// drives it from a trip's times; the tests drive it with faults laid over.

#include "position/Fix.h"
#include "position/RouteLine.h"

#include <QtGlobal>

#include <vector>

namespace fb::position {

struct DriveStop {
    double along = 0;     // on the line
    qint64 arriveMs = 0;  // track time
    qint64 departMs = 0;
    bool stops = true;  // false: passed at speed (arrive and depart are the same moment)
};

struct DriveOptions {
    qint64 intervalMs = 1000;  // one fix every
    double noiseM = 0;
    quint32 seed = 1;
};

inline constexpr double kDriveAccelMps2 = 1.0;
inline constexpr double kMaxNoiseM = 200;

// The true distance along the line at time t (for tests and the simulated drive alike).
double driveAlong(const std::vector<DriveStop>& stops, qint64 t);
// The fixes from the first arrival to the last.
std::vector<Fix> driveTrack(const RouteLine& line, const std::vector<DriveStop>& stops, const DriveOptions& options);

// Stops timed from a trip's (arrival, departure) seconds: each stop is stood at for at least
// dwellS seconds, and a leg is given at least the time a bus needs for it.
struct TripCall {
    int arrival = 0, departure = 0;
};
std::vector<DriveStop> plannedStops(const std::vector<double>& stopAlong, const std::vector<TripCall>& calls,
                                    qint64 startMs, int dwellS = 20);

}  // namespace fb::position
