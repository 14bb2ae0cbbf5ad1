#include "position/StopTracker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fb::position {

namespace {

constexpr double kNoAccuracyM = 15;  // a fix that does not say how good it is
constexpr double kFirstWindowM = 500;
constexpr double kWindowMps = 15;
constexpr double kPredictS = 3;
constexpr double kAlongWeight = 0.5;
constexpr double kGain = 0.4;
constexpr double kBehindFactor = 3;
constexpr double kBrakingMps = 0.5;  // slower by this much than a fix before
constexpr int kSlowPassFixes = 3;    // the pace the window ahead allows for at least

double accuracyOf(const Fix& f) { return f.accuracyM > 0 ? f.accuracyM : kNoAccuracyM; }

}  // namespace

StopTracker::StopTracker(RouteLine line, std::vector<double> stopAlong)
    : line_(std::move(line)), stops_(std::move(stopAlong)) {}

double StopTracker::stopAlong(int row) const {
    if (stops_.empty()) return 0;
    return stops_[static_cast<size_t>(std::clamp(row, 1, rows()) - 1)];
}

void StopTracker::setAnnounceDistance(double metres) {
    announceM_ = std::clamp(std::isfinite(metres) ? metres : kDefaultAnnounceM, kMinAnnounceM, kMaxAnnounceM);
}

double StopTracker::gapBefore(int row) const {
    return row <= 1 ? std::numeric_limits<double>::infinity() : stopAlong(row) - stopAlong(row - 1);
}

double StopTracker::gapAfter(int row) const {
    return row >= rows() ? std::numeric_limits<double>::infinity() : stopAlong(row + 1) - stopAlong(row);
}

double StopTracker::radius(int row) const {
    const double gap = std::min(gapBefore(row), gapAfter(row));
    return std::clamp(std::isfinite(gap) ? gap / 2 : kMaxRadiusM, kMinRadiusM, kMaxRadiusM);
}

// Past the stop by this much and moving, after standing at it: left. Half the way to the next stop at most, so that
// stops close together are each left before the next is reached.
double StopTracker::leaveNear(int row, double accuracy) const {
    return std::min(std::max(5.0, accuracy / 4), std::max(5.0, gapAfter(row) / 2));
}

// Past the stop by this much, moving or not: left (noise does not carry a standing bus so far).
double StopTracker::leaveFar(int row, double accuracy) const {
    return std::max(leaveNear(row, accuracy), std::min(std::max(50.0, 2.5 * accuracy), 0.8 * gapAfter(row)));
}

void StopTracker::begin(int row, qint64 nowMs) {
    row_ = std::clamp(row, 1, std::max(1, rows()));
    leaveCount_ = 0;
    lastStep_ = nowMs;
    floor_ = -1e18;
    standingSeen_ = false;
}

void StopTracker::reanchor(int row) {
    row_ = std::clamp(row, 1, std::max(1, rows()));
    leaveCount_ = 0;
    floor_ = -1e18;
    standingSeen_ = false;
    // Seen past the stop the operator put the board on, the bus is taken as heading for it: the
    // next step comes when it leaves the next stop it reaches.
    if (!located_ || along_ <= stopAlong(row_)) return;
    for (int r = row_; r <= rows(); ++r)
        if (stopAlong(r) > along_) {
            floor_ = stopAlong(r);
            return;
        }
    floor_ = stopAlong(rows());
}

void StopTracker::stepped(qint64 nowMs) {
    if (row_ < rows()) ++row_;
    leaveCount_ = 0;
    movingPast_ = 0;
    standingSeen_ = false;
    lastStep_ = nowMs;
    floor_ = -1e18;
}

bool StopTracker::plausible(const Fix& from, const Fix& to) const {
    const double dt = std::max<qint64>(0, to.timeMs - from.timeMs) / 1000.0;
    const double d = distanceM({from.lat, from.lon}, {to.lat, to.lon});
    return d <= kMaxSpeedMps * dt + 3 * std::max({accuracyOf(from), accuracyOf(to), 10.0}) + 30;
}

void StopTracker::addFix(const Fix& fix) {
    if (!fix.valid || stops_.empty() || line_.empty()) return;
    if (haveFix_ && fix.timeMs < last_.timeMs) return;  // out of order: nothing new
    if (haveFix_ && !plausible(last_, fix)) {
        if (!suspects_.empty() && !plausible(suspects_.back(), fix)) suspects_.clear();
        suspects_.push_back(fix);
        if (static_cast<int>(suspects_.size()) < kSeedFixes) {
            ++ignored_;
            return;
        }
        take(fix, true);
        return;
    }
    take(fix, false);
}

void StopTracker::take(const Fix& fix, bool seeded) {
    suspects_.clear();
    const double acc = accuracyOf(fix);
    // The time since the bus was last placed on the line (fixes off the route place it nowhere).
    const double dt = located_ ? std::max<qint64>(0, fix.timeMs - alongTime_) / 1000.0 : 0;
    double from, to, prefer;
    if (!located_) {
        from = stopAlong(row_ - 1) - kFirstWindowM;
        to = stopAlong(row_) + kFirstWindowM;
        prefer = stopAlong(row_ - 1);
    } else {
        // As far as the bus can have gone: a place farther on the line that lies as near (a U-turn
        // at a stop, a loop) is not taken.
        const double v = speedNow();
        const double ahead = std::max(v, kWindowMps) * dt * 1.5 + 3 * acc + 30 + (seeded ? kFirstWindowM : 0);
        from = along_ - 100 - 2 * acc;
        to = along_ + ahead;
        // Where the bus would be at its pace, over a short gap only: after a tunnel it may
        // have stopped anywhere.
        prefer = along_ + (dt <= kPredictS ? std::max(0.0, v) * dt : 0.0);
    }
    // Near the place expected counts as much as near the line over a short gap; after a long one
    // the bus may be anywhere ahead.
    const double weight = kAlongWeight * std::min(1.0, kPredictS / std::max(dt, 1.0));
    // Moving, the bus goes forward: where a leg turns back along the road it came by, it stays
    // on the leg ahead. Standing (at a U-turn's end) it is as likely on either.
    const double behind = fix.speedMps >= kMovingMps ? kBehindFactor : 1.0;
    const RouteLine::Projection p = line_.project({fix.lat, fix.lon}, from, to, prefer, weight, behind);
    haveFix_ = true;
    last_ = fix;
    offset_ = p.found ? p.offset : 0;
    offRoute_ = !p.found || p.offset > kOffRouteM + 2 * acc;
    if (offRoute_) return;
    // Smoothed with the receiver's own speed over a short gap: a fix's error along the road is
    // halved, and a bus slowing into a stop is not thrown past it by one bad fix. (A speed made
    // from the positions lags: smoothed with it, a bus starting off would be seen late.)
    const double vNow = speedNow();
    priorSpeed_ = latestSpeed_;
    latestSpeed_ = fix.speedMps;
    if (located_ && dt > 0 && dt <= kPredictS && fix.speedMps >= 0) {
        // A fix far from where the speed says the bus is (the other side of a U-turn's end, a
        // loop's other pass) moves the estimate only a little.
        const double predicted = along_ + vNow * dt;
        const double limit = std::max(5.0, acc / 2);
        along_ = predicted + kGain * std::clamp(p.along - predicted, -limit, limit);
    } else {
        along_ = p.along;
    }
    alongTime_ = fix.timeMs;
    located_ = true;
    samples_.push_back({fix.timeMs, p.along});
    while (samples_.size() > 2 && samples_.front().t < fix.timeMs - kSpeedWindowMs) samples_.pop_front();

    // Leaving the stop of the row the board is on.
    if (row_ >= rows()) return;
    const double base = std::max(stopAlong(row_), floor_);
    const double lead = along_ - base;
    const double v = speedNow();
    // Standing at the stop: seen once, moving on past it is leaving. Without it, a bus slowing
    // into the stop that noise puts a little past it would seem to leave as it arrives.
    if (v >= 0 && v < kStoppedMps && std::abs(base - along_) <= std::max(25.0, 1.5 * acc)) standingSeen_ = true;
    const bool moving = v >= kMovingMps;
    // A speed made from the positions themselves lags and is rough: only the receiver's own
    // speed tells a start or a pass before the bus is far past the stop.
    const bool measured = fix.speedMps >= 0;
    // Speeding up from standing at the stop, and at least at it: starting off (a bus creeping
    // into the stop slows down instead).
    const bool starting = measured && standingSeen_ && moving && fix.speedMps > priorSpeed_ && lead >= 0;
    // Moving on from standing at the stop, or seen standing there and now well past it.
    const bool movedOn =
        standingSeen_ && ((measured && moving && lead >= leaveNear(row_, acc)) || lead >= std::max(20.0, 2 * acc));
    // Passing at speed: a bus slowing into the stop is not this fast this far past it twice, nor
    // moving past it a little for a few fixes.
    const bool past = lead >= std::max(leaveNear(row_, acc), acc);
    // A bus slowing down is arriving, not passing: near the stop, where the road turns back on
    // itself, its fixes may seem past it.
    const bool braking = priorSpeed_ >= 0 && fix.speedMps < priorSpeed_ - kBrakingMps;
    movingPast_ =
        measured && moving && !braking && lead >= std::max(leaveNear(row_, acc), acc / 4) ? movingPast_ + 1 : 0;
    const bool passing = measured && !braking && ((past && v >= kPassingMps) || movingPast_ >= kSlowPassFixes);
    const bool left = starting || movedOn || passing || lead >= leaveFar(row_, acc);
    if (!left) {
        leaveCount_ = 0;
        return;
    }
    if (leaveCount_++ == 0) leaveSince_ = fix.timeMs;
}

double StopTracker::speedNow() const {
    if (!haveFix_) return -1;
    if (last_.speedMps >= 0) return last_.speedMps;
    // The slope of the distance along the line over the last seconds (least squares).
    if (samples_.size() < 3 || samples_.back().t - samples_.front().t < kSpeedWindowMs / 2) return -1;
    double mt = 0, ma = 0;
    for (const Sample& s : samples_) {
        mt += static_cast<double>(s.t - samples_.front().t);
        ma += s.along;
    }
    mt /= static_cast<double>(samples_.size());
    ma /= static_cast<double>(samples_.size());
    double num = 0, den = 0;
    for (const Sample& s : samples_) {
        const double dt = static_cast<double>(s.t - samples_.front().t) - mt;
        num += dt * (s.along - ma);
        den += dt * dt;
    }
    return den > 0 ? std::abs(num / den) * 1000.0 : -1;
}

StopTracker::Due StopTracker::due(qint64 nowMs) const {
    if (!located_ || stops_.empty()) return Due::None;
    const bool fresh = haveFix_ && nowMs - last_.timeMs < kNoFixMs && !offRoute_;
    if (!fresh) return Due::None;
    if (row_ >= rows()) {
        const double to = stopAlong(row_) - along_;
        const double v = speedNow();
        const bool slow = v >= 0 && v < kStoppedMps;
        if (to <= radius(row_) && (slow || to <= std::max(25.0, accuracyOf(last_)))) return Due::End;
        return Due::None;
    }
    if (leaveCount_ >= kLeaveFixes && last_.timeMs - leaveSince_ >= kLeaveMs) return Due::Step;
    // Far past: more than one stop behind the bus (fixes back after a tunnel), one at a time.
    const double lead = along_ - std::max(stopAlong(row_), floor_);
    if (leaveCount_ >= 1 && lead >= leaveFar(row_, accuracyOf(last_)) && nowMs - lastStep_ >= kCatchUpMs &&
        along_ >= stopAlong(row_ + 1) - leaveNear(row_ + 1, accuracyOf(last_)))
        return Due::Step;
    return Due::None;
}

bool StopTracker::announceDue(int row) const {
    if (row <= 1) return true;
    return located_ && along_ >= stopAlong(row) - announceM_;
}

StopTracker::View StopTracker::view(qint64 nowMs) const {
    View v;
    v.located = located_;
    v.along = along_;
    v.toNext = stopAlong(row_) - along_;
    v.offRoute = haveFix_ && offRoute_;
    v.offsetM = offset_;
    v.fixAgeMs = haveFix_ ? std::max<qint64>(0, nowMs - last_.timeMs) : -1;
    v.noFix = !haveFix_ || v.fixAgeMs >= kNoFixMs;
    v.fix = last_;
    v.speedMps = speedNow();
    v.ignored = ignored_;
    v.catchingUp = located_ && row_ < rows() && along_ >= stopAlong(row_ + 1) - leaveNear(row_ + 1, accuracyOf(last_));
    return v;
}

}  // namespace fb::position
