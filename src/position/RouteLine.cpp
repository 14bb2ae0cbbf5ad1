/*
 * Measures places along a route. The constructor lays the points on a flat plane in metres and
 * keeps the running distance of each; project finds where a position falls on the line, while at
 * and headingAt go from a distance back to a place and a direction. stopsAlong and shapeProblem
 * use project to set stops on the line and to check that they lie near it. The distances rise
 * strictly from 0, which the binary searches and divisions rely on.
 */
#include "position/RouteLine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace fb::position {

namespace {

constexpr double kEarthRadiusM = 6371008.8;
constexpr double kRad = std::numbers::pi / 180.0;

}  // namespace

// Great-circle distance by the haversine formula. Rounding can lift the root slightly above 1 for
// opposite points, where asin would give NaN, hence the min.
double distanceM(LatLon a, LatLon b) {
    const double dLat = (b.lat - a.lat) * kRad, dLon = (b.lon - a.lon) * kRad;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(a.lat * kRad) * std::cos(b.lat * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthRadiusM * std::asin(std::min(1.0, std::sqrt(h)));
}

RouteLine::RouteLine(const std::vector<LatLon>& points) {
    if (points.empty()) return;
    // A local plane around the first point: a route of a hundred kilometres stays well within a
    // metre of the sphere's distances along it.
    origin_ = points.front();
    metresPerLat_ = kEarthRadiusM * kRad;
    // A degree of longitude shrinks with latitude: at 35 degrees it is about 91.1 km against 111.2
    // km for one of latitude. The whole line uses the first point's scale.
    metresPerLon_ = metresPerLat_ * std::cos(origin_.lat * kRad);
    for (const LatLon& p : points) {
        if (static_cast<int>(xy_.size()) >= kMaxLinePoints) break;
        if (!std::isfinite(p.lat) || !std::isfinite(p.lon)) continue;
        const XY q = toXY(p);
        // Points less than a centimetre from the last one kept are dropped, so no segment has zero
        // length; project and at divide by that length.
        if (!xy_.empty() && std::hypot(q.x - xy_.back().x, q.y - xy_.back().y) < 0.01) continue;
        along_.push_back(xy_.empty() ? 0 : along_.back() + std::hypot(q.x - xy_.back().x, q.y - xy_.back().y));
        xy_.push_back(q);
    }
}

RouteLine::XY RouteLine::toXY(LatLon p) const {
    return {(p.lon - origin_.lon) * metresPerLon_, (p.lat - origin_.lat) * metresPerLat_};
}

LatLon RouteLine::toLatLon(XY p) const {
    return {origin_.lat + p.y / metresPerLat_, origin_.lon + p.x / metresPerLon_};
}

// Finds the best place for p between alongFrom and alongTo. The result keeps its defaults when the
// line is empty, p is not finite or the window is empty. offset is the true distance from the
// line, without the weighting.
RouteLine::Projection RouteLine::project(LatLon p, double alongFrom, double alongTo, double prefer, double alongWeight,
                                         double behindFactor) const {
    Projection best;
    if (empty() || !std::isfinite(p.lat) || !std::isfinite(p.lon)) return best;
    alongFrom = std::max(0.0, alongFrom);
    alongTo = std::min(length(), alongTo);
    if (alongTo < alongFrom) return best;
    const XY q = toXY(p);
    // The first segment that reaches alongFrom.
    size_t i = static_cast<size_t>(std::upper_bound(along_.begin(), along_.end(), alongFrom) - along_.begin());
    // upper_bound gives the first point beyond alongFrom, so the segment starts one before it.
    // With points at 0, 100 and 250, a start at 100 gives segment 1.
    i = i == 0 ? 0 : i - 1;
    // A metre behind the preferred place costs behindFactor times as much as a metre ahead.
    auto cost = [prefer, behindFactor](double along) {
        return along >= prefer ? along - prefer : behindFactor * (prefer - along);
    };
    double bestScore = std::numeric_limits<double>::infinity();
    for (; i + 1 < xy_.size() && along_[i] <= alongTo; ++i) {
        const XY a = xy_[i], b = xy_[i + 1];
        const double len = along_[i + 1] - along_[i];
        // Only the part of the segment inside the window.
        const double tFrom = std::max(0.0, (alongFrom - along_[i]) / len);
        const double tTo = std::min(1.0, (alongTo - along_[i]) / len);
        // Foot of the perpendicular as a fraction of the segment; the clamp then holds it inside
        // both segment and window.
        double t = ((q.x - a.x) * (b.x - a.x) + (q.y - a.y) * (b.y - a.y)) / (len * len);
        t = std::clamp(t, tFrom, tTo);
        const double x = a.x + t * (b.x - a.x), y = a.y + t * (b.y - a.y);
        const double along = along_[i] + t * len, offset = std::hypot(q.x - x, q.y - y);
        // Of two parts about as near, the one nearer the preferred place along the line.
        const double score = offset + alongWeight * cost(along);
        // With a weight of 0.5, a part 4 m away but 50 m ahead scores 29 and loses to one 10 m
        // away and 5 m ahead, at 12.5. On a tie the earlier part stays.
        if (score < bestScore) {
            bestScore = score;
            best = {along, offset, true};
        }
    }
    return best;
}

LatLon RouteLine::at(double along) const {
    if (xy_.empty()) return origin_;
    if (xy_.size() == 1 || along <= 0) return toLatLon(xy_.front());
    if (along >= length()) return toLatLon(xy_.back());
    // The returns above leave a distance strictly between 0 and the length, so points i and i + 1
    // both exist.
    const size_t i = static_cast<size_t>(std::upper_bound(along_.begin(), along_.end(), along) - along_.begin()) - 1;
    const double t = (along - along_[i]) / (along_[i + 1] - along_[i]);
    return toLatLon({xy_[i].x + t * (xy_[i + 1].x - xy_[i].x), xy_[i].y + t * (xy_[i + 1].y - xy_[i].y)});
}

double RouteLine::headingAt(double along) const {
    if (empty()) return 0;
    size_t i = static_cast<size_t>(std::upper_bound(along_.begin(), along_.end(), along) - along_.begin());
    // At or past the end the last segment's heading holds. The line must have two points here, or
    // size() - 2 would wrap round.
    i = std::clamp<size_t>(i == 0 ? 0 : i - 1, 0, xy_.size() - 2);
    // East goes first in atan2, so the angle runs clockwise from north: due east is 90, due west
    // is -90 and becomes 270.
    const double deg = std::atan2(xy_[i + 1].x - xy_[i].x, xy_[i + 1].y - xy_[i].y) / kRad;
    return deg < 0 ? deg + 360 : deg;
}

// One distance for each stop, never falling, because each search starts at the stop before. The
// small weight means that a part 500 m farther on must be over half a metre nearer to win.
std::vector<double> stopsAlong(const RouteLine& line, const std::vector<LatLon>& stops) {
    std::vector<double> out;
    double from = 0;
    for (const LatLon& s : stops) {
        // The next stop lies ahead of this one; of equally near parts, the first ahead.
        const RouteLine::Projection p = line.project(s, from, line.length(), from, 0.001);
        // A stop that cannot be placed takes the distance of the one before, so the rows still
        // match the stops.
        from = p.found ? p.along : from;
        out.push_back(from);
    }
    return out;
}

// Names the first stop too far from the line, counted from 1, or returns an empty string. Each
// stop is looked up by itself, so their order along the line is not checked.
QString shapeProblem(const std::vector<LatLon>& shape, const std::vector<LatLon>& stops, double reachM) {
    const RouteLine line(shape);
    if (line.empty()) return QStringLiteral("経路の形の点が 2 つに足りません");
    for (size_t k = 0; k < stops.size(); ++k) {
        const RouteLine::Projection p = line.project(stops[k]);
        if (!p.found || p.offset > reachM)
            return QStringLiteral("%1 番目の停留所が経路の形から %2 m 以上離れています")
                .arg(k + 1)
                .arg(static_cast<int>(reachM));
    }
    return {};
}

}  // namespace fb::position
