/*
 * Plays a bus run as motion along a route line. plannedStops turns a trip's calls into stops with
 * arrival and departure times, driveAlong gives the distance along the line at one moment, and
 * driveTrack samples that at a fixed interval into fixes, with noise if asked. The leg under way
 * is solved again from its two stops at each call, so nothing is kept between calls. The stops
 * must be in order of time.
 */
#include "position/Drive.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace fb::position {

namespace {

constexpr double kMaxLegSpeedMps = 12;

// One run between two neighbouring stops, in metres, milliseconds and metres per second. vc is the
// cruising speed between the ramps; when linear is set the speeds are not used and the distance
// grows evenly with time.
struct Leg {
    double from, length;
    qint64 start, ms;
    double v0, v1, vc = 0, a = kDriveAccelMps2;
    bool linear = false;
};

// Speed at a stop passed without halting: nine tenths of the slower average of the legs beside it.
// Both legs use the same value, so the speed does not jump between them. With 10 m/s before and 8
// m/s after it is 7.2 m/s.
double passSpeed(const std::vector<DriveStop>& s, size_t i) {
    double v = kMaxLegSpeedMps;
    auto legSpeed = [&](size_t k) {
        const double t = static_cast<double>(s[k + 1].arriveMs - s[k].departMs) / 1000.0;
        return t > 0 ? (s[k + 1].along - s[k].along) / t : kMaxLegSpeedMps;
    };
    if (i > 0) v = std::min(v, legSpeed(i - 1));
    if (i + 1 < s.size()) v = std::min(v, legSpeed(i));
    return 0.9 * std::max(0.0, v);
}

Leg legOf(const std::vector<DriveStop>& s, size_t i) {
    Leg g{s[i].along,
          s[i + 1].along - s[i].along,
          s[i].departMs,
          s[i + 1].arriveMs - s[i].departMs,
          s[i].stops ? 0.0 : passSpeed(s, i),
          s[i + 1].stops ? 0.0 : passSpeed(s, i + 1)};
    const double T = static_cast<double>(g.ms) / 1000.0, L = g.length;
    if (T <= 0 || L <= 0) {
        g.linear = true;
        return g;
    }
    // Speeding up from v0 to vc and slowing to v1 at the same rate a, with L covered in T:
    // vc² − vc(aT + v0 + v1) + (v0² + v1²)/2 + aL = 0.
    for (int tries = 0; tries < 30; ++tries, g.a *= 1.3) {
        // With a = 1, T = 60, L = 600 and both end speeds 0: b = 60, c = 600, vc is about 12.7
        // m/s, and 34.6 s remain for cruising.
        const double b = g.a * T + g.v0 + g.v1, c = (g.v0 * g.v0 + g.v1 * g.v1) / 2 + g.a * L;
        const double disc = b * b - 4 * c;
        // At this rate the distance cannot be covered in the time, so the next try accelerates 1.3
        // times harder.
        if (disc < 0) continue;
        // The smaller root: with the larger one the two ramps alone would take longer than T.
        g.vc = (b - std::sqrt(disc)) / 2;
        const double ta = (g.vc - g.v0) / g.a, td = (g.vc - g.v1) / g.a;
        if (ta >= 0 && td >= 0 && ta + td <= T) return g;
    }
    // No rate tried gives a fitting profile; an even speed still keeps both times.
    g.linear = true;
    return g;
}

double legAlong(const Leg& g, double tau) {
    const double T = static_cast<double>(g.ms) / 1000.0;
    tau = std::clamp(tau, 0.0, std::max(0.0, T));
    if (g.linear) return g.from + (T > 0 ? g.length * tau / T : g.length);
    const double ta = (g.vc - g.v0) / g.a, td = (g.vc - g.v1) / g.a, tc = T - ta - td;
    const double sa = g.v0 * ta + g.a * ta * ta / 2;
    if (tau <= ta) return g.from + g.v0 * tau + g.a * tau * tau / 2;
    if (tau <= ta + tc) return g.from + sa + g.vc * (tau - ta);
    const double u = tau - ta - tc;
    return g.from + sa + g.vc * tc + g.vc * u - g.a * u * u / 2;
}

}  // namespace

double driveAlong(const std::vector<DriveStop>& s, qint64 t) {
    if (s.empty()) return 0;
    if (t <= s.front().departMs) return s.front().along;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        // At the very moment of arrival the leg is over, so the next round, or the return after
        // the loop, gives the stop's own place.
        if (t >= s[i + 1].arriveMs) continue;
        if (t <= s[i].departMs) return s[i].along;
        const Leg g = legOf(s, i);
        return legAlong(g, static_cast<double>(t - g.start) / 1000.0);
    }
    return s.back().along;
}

std::vector<Fix> driveTrack(const RouteLine& line, const std::vector<DriveStop>& s, const DriveOptions& o) {
    std::vector<Fix> out;
    if (s.empty() || line.empty() || o.intervalMs <= 0) return out;
    // Seeded from the options, so a run can be repeated with the same noise.
    std::mt19937 rng(o.seed);
    const double noise = std::clamp(o.noiseM, 0.0, kMaxNoiseM);
    // Split over two axes, so that the combined error has noise as its root mean square: 10 m
    // gives about 7.07 m on each.
    std::normal_distribution<double> axis(0.0, noise / std::sqrt(2.0));
    std::normal_distribution<double> speedNoise(0.0, noise > 0 ? 0.2 : 0.0);
    const qint64 step = o.intervalMs;
    for (qint64 t = s.front().arriveMs; t <= s.back().departMs && out.size() < 2'000'000; t += step) {
        const double a = driveAlong(s, t);
        // The two places are one second apart, so their difference in metres is already metres per
        // second.
        const double v = std::max(0.0, (driveAlong(s, t + 500) - driveAlong(s, t - 500)));
        LatLon p = line.at(a);
        if (noise > 0) {
            const double dx = axis(rng), dy = axis(rng);
            p.lat += dy / 111195.0;
            p.lon += dx / (111195.0 * std::cos(p.lat * 3.14159265358979 / 180.0));
        }
        Fix f;
        f.timeMs = t;
        f.lat = p.lat;
        f.lon = p.lon;
        f.valid = true;
        f.accuracyM = noise > 0 ? noise : 5;
        f.speedMps = std::max(0.0, v + (v > 0.05 ? speedNoise(rng) : 0.0));
        f.courseDeg = line.headingAt(a);
        out.push_back(f);
    }
    return out;
}

std::vector<DriveStop> plannedStops(const std::vector<double>& stopAlong, const std::vector<TripCall>& calls,
                                    qint64 startMs, int dwellS) {
    std::vector<DriveStop> out;
    if (stopAlong.empty() || calls.size() != stopAlong.size()) return out;
    qint64 t = startMs;
    for (size_t i = 0; i < stopAlong.size(); ++i) {
        DriveStop d;
        d.along = stopAlong[i];
        if (i > 0) {
            const double length = stopAlong[i] - stopAlong[i - 1];
            // The standing time is taken off the run because it is added again after the arrival.
            // With calls 120 s apart, no standing time in them and a dwell of 20 s, the bus runs
            // 100 s and stands 20 s.
            const qint64 scheduled = 1000LL * (calls[i].arrival - calls[i - 1].departure) - 1000LL * dwellS;
            // A timetable too tight for the top speed and both ramps is stretched, and the delay
            // carries on to the stops after it.
            const qint64 needed =
                static_cast<qint64>(1000.0 * (length / kMaxLegSpeedMps + 2 * kMaxLegSpeedMps / kDriveAccelMps2));
            t += std::max(scheduled, needed);
        }
        d.arriveMs = t;
        t += 1000LL * std::max(dwellS, calls[i].departure - calls[i].arrival);
        d.departMs = t;
        out.push_back(d);
    }
    return out;
}

}  // namespace fb::position
