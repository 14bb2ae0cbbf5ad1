#pragma once
// The line a route drives along (its shape, or straight lines from stop to stop) with the distance
// along it. Positions are projected on the line near where the bus was, not on the nearest part
// of it anywhere: a loop or a U-turn passes the same place twice, and each pass is its own
// distance along the route.

#include <QString>
#include <QtGlobal>

#include <vector>

namespace fb::position {

struct LatLon {
    double lat = 0, lon = 0;
};

// Metres on the earth's surface (haversine, mean radius).
double distanceM(LatLon a, LatLon b);

inline constexpr int kMaxLinePoints = 200000;

class RouteLine {
public:
    RouteLine() = default;
    // Points in order; repeated points are dropped, and beyond kMaxLinePoints the rest.
    explicit RouteLine(const std::vector<LatLon>& points);

    bool empty() const { return xy_.size() < 2; }
    double length() const { return along_.empty() ? 0 : along_.back(); }
    int points() const { return static_cast<int>(xy_.size()); }

    struct Projection {
        double along = 0;   // metres from the line's start
        double offset = 0;  // metres from the line
        bool found = false;
    };
    // The point on the line between alongFrom and alongTo that best fits p: its distance from p
    // plus alongWeight times its distance along the line from `prefer`, behindFactor times that
    // behind it (a moving bus goes forward). A weight of 0 is the nearest point.
    Projection project(LatLon p, double alongFrom, double alongTo, double prefer, double alongWeight,
                       double behindFactor = 1) const;
    Projection project(LatLon p) const { return project(p, 0, length(), 0, 0); }
    // The position at distance `along` from the start, and the heading there (degrees).
    LatLon at(double along) const;
    double headingAt(double along) const;

private:
    struct XY {
        double x = 0, y = 0;
    };
    XY toXY(LatLon p) const;
    LatLon toLatLon(XY p) const;

    LatLon origin_;
    double metresPerLon_ = 0, metresPerLat_ = 0;
    std::vector<XY> xy_;
    std::vector<double> along_;
};

// The distance along `line` of each of `stops`, in order and never backwards: each stop is
// projected on the line from the one before it on (so a loop's second pass is found again).
std::vector<double> stopsAlong(const RouteLine& line, const std::vector<LatLon>& stops);

// How far a stop may lie from a route's shape for the shape to stand for the route.
inline constexpr double kShapeStopReachM = 300;

// Why shape cannot be the line of a route through stops (too few points, or a stop farther than
// reachM from it), short and in Japanese; empty when it can.
QString shapeProblem(const std::vector<LatLon>& shape, const std::vector<LatLon>& stops,
                     double reachM = kShapeStopReachM);

}  // namespace fb::position
