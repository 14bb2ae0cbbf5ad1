/*
 * Drives a run by the position of the bus, replayed from a recorded track or pushed in live. Fixes
 * go into tracker_, built from the route line and the stops' distances along it, which says when
 * an announcement, a step or the end is due; act() carries that out through exec_. Replay time
 * comes from an anchor pair and the speed, live time goes on from the last fix. When nothing is
 * due, wake() updates the note and schedules the next look.
 */
#include "run/PositionSource.h"

#include "run/RunExecutor.h"
#include "run/TimetableSource.h"

#include <algorithm>
#include <cmath>

namespace fb::run {

namespace {

const QString kNoRoute = QStringLiteral("盤に系統が設定されていません。");
const QString kNoCoordinates = QStringLiteral(
    "この系統の停留所には位置(緯度・経度)がないため、位置で運行できません(フィードから取り込んだ系統で使えます)。");
const QString kRowsDiffer = QStringLiteral("停留所の数が盤の系統と合いません(系統を設定し直してください)。");
const QString kNoTrack = QStringLiteral("走る記録がありません。");

}  // namespace

// The clock's callback captures this object, so the clock must outlive it; the destructor
// withdraws the callback and the pending wake.
PositionSource::PositionSource(RunClock& clock) : clock_(clock) {
    clock_.onWake = [this] { wake(); };
}

PositionSource::~PositionSource() {
    clock_.cancelWake();
    clock_.onWake = nullptr;
}

void PositionSource::setRoute(const std::vector<std::optional<position::LatLon>>& stops,
                              const std::vector<position::LatLon>& shape) {
    routeRows_ = static_cast<int>(stops.size());
    routeComplete_ =
        !stops.empty() && std::all_of(stops.begin(), stops.end(), [](const auto& s) { return s.has_value(); });
    std::vector<position::LatLon> points;
    if (routeComplete_)
        for (const auto& s : stops) points.push_back(*s);
    // Fewer than two shape points make no line, so the stops themselves are joined. If a stop
    // lacks coordinates, stopAlong_ stays empty and cannotRun() refuses the route.
    line_ = position::RouteLine(shape.size() >= 2 ? shape : points);
    stopAlong_ = routeComplete_ ? position::stopsAlong(line_, points) : std::vector<double>{};
    tracker_ = position::StopTracker(line_, stopAlong_);
    tracker_.setAnnounceDistance(announceM_);
    changed();
}

void PositionSource::setTrack(std::vector<position::Fix> fixes, const QString& label) {
    // The run ends before the track is swapped, as next_ and the anchors belong to the old one.
    if (exec_) exec_->stop();
    track_ = std::move(fixes);
    next_ = 0;
    live_ = false;
    label_ = label;
    problem_.clear();
    changed();
}

void PositionSource::setLive(const QString& label) {
    if (exec_) exec_->stop();
    track_.clear();
    next_ = 0;
    live_ = true;
    label_ = label;
    lastLive_.reset();
    changed();
}

void PositionSource::setProblem(const QString& problem) {
    problem_ = problem;
    changed();
}

bool PositionSource::setSpeed(int speed) {
    if (!isSpeed(speed) || speed == speed_) return false;
    // Read under the old speed and used as the new anchor, so the track does not jump: after 10 s
    // at speed 1 it stands at 10000 ms, and a switch to speed 10 goes on from there instead of
    // leaping to 100000.
    const qint64 t = trackNow();
    speed_ = speed;
    if (running_) {
        anchorMono_ = clock_.monotonicMs();
        anchorTrack_ = t;
        schedule();
    }
    return true;
}

qint64 PositionSource::trackNow() const {
    if (!running_) return frozenTrack_;
    // With anchorTrack_ at 5000, 200 ms elapsed and a speed of 10, this gives 7000.
    return anchorTrack_ + (clock_.monotonicMs() - anchorMono_) * speed_;
}

qint64 PositionSource::now() const {
    if (!live_) return trackNow();
    // The receiver's time, on from its last fix by the monotonic clock.
    if (!lastLive_) return clock_.monotonicMs();
    return lastLive_->timeMs + (clock_.monotonicMs() - lastLiveMono_);
}

void PositionSource::pushFix(const position::Fix& fix) {
    if (!live_) return;
    position::Fix f = fix;
    // A receiver without a clock of its own: the fix is as old as its arrival.
    if (f.timeMs < 0 || (lastLive_ && f.timeMs < lastLive_->timeMs)) f.timeMs = now();
    // Replaced only after now() was read above, since now() counts on from the previous fix. A fix
    // stamped earlier than that one gets the current time, so live times do not run backwards.
    lastLive_ = f;
    lastLiveMono_ = clock_.monotonicMs();
    if (f.valid) problem_.clear();
    tracker_.addFix(f);
    if (running_ && exec_ && somethingDue()) exec_->wake(true);
    changed();
}

// The first reason found is returned, and an empty text means the run can start. A live source
// passes even before its first fix.
QString PositionSource::cannotRun(int boardRows) const {
    if (routeRows_ == 0) return kNoRoute;
    if (!routeComplete_ || line_.empty()) return kNoCoordinates;
    if (boardRows != routeRows_) return kRowsDiffer;
    if (!live_ && track_.empty()) return problem_.isEmpty() ? kNoTrack : problem_;
    return {};
}

int PositionSource::startRow(QString*) {
    // A live bus already on its way joins at the stop it heads for; a replay starts at the first.
    if (!live_ || !lastLive_ || !lastLive_->valid) return 1;
    const position::RouteLine::Projection p = line_.project({lastLive_->lat, lastLive_->lon});
    if (!p.found || p.offset > position::kOffRouteM + 100) return 1;
    // A stop counts as passed once the bus is more than 20 beyond it. With stops at 0, 400 and
    // 900, a bus at 410 gets row 2 and one at 430 row 3; the last row is the upper bound.
    int row = 1;
    while (row < routeRows_ && stopAlong_[static_cast<size_t>(row - 1)] + 20 < p.along) ++row;
    return row;
}

void PositionSource::begin() {
    // A new run sees the bus afresh: a replay from its first fix, live from the next.
    tracker_ = position::StopTracker(line_, stopAlong_);
    tracker_.setAnnounceDistance(announceM_);
    next_ = 0;
    anchorMono_ = clock_.monotonicMs();
    anchorTrack_ = track_.empty() ? 0 : track_.front().timeMs;
    // Must be set before now() is called below, which for a replay gives the frozen time while
    // this is false.
    running_ = true;
    told_ = Told::Nothing;
    if (live_ && lastLive_) tracker_.addFix(*lastLive_);
    tracker_.begin(exec_ ? exec_->boardRow() : 1, now());
}

void PositionSource::pause() {
    // Taken before running_ is cleared, because trackNow() then returns frozenTrack_ itself.
    // resume() anchors on this value, so the time spent paused does not count.
    if (running_) frozenTrack_ = trackNow();
    running_ = false;
    clock_.cancelWake();
}

void PositionSource::resume() {
    anchorMono_ = clock_.monotonicMs();
    anchorTrack_ = frozenTrack_;
    running_ = true;
}

void PositionSource::stop() {
    if (running_) frozenTrack_ = trackNow();
    running_ = false;
    clock_.cancelWake();
    changed();
}

void PositionSource::reanchor(int row) { tracker_.reanchor(row); }

void PositionSource::ingest() {
    if (live_ || !running_) return;
    const qint64 t = trackNow();
    bool any = false;
    // Relies on track_ being in time order, as the first fix still ahead ends the loop. One pass
    // may take several fixes.
    while (next_ < track_.size() && track_[next_].timeMs <= t) {
        tracker_.addFix(track_[next_++]);
        any = true;
    }
    if (any) changed();
}

bool PositionSource::somethingDue() const {
    if (!exec_) return false;
    const int r = exec_->row();
    if (tracker_.due(now()) != position::StopTracker::Due::None) return true;
    const int p = exec_->tapePos();
    const TapePlan& tape = exec_->tape();
    if (!tape.inStep(r, p)) return false;
    const std::vector<int> standing = tape.standingRows(r);
    // The next announcement, p + 1, counts only when it is among the standing rows of r and the
    // tracker finds r near enough to announce.
    return std::find(standing.begin(), standing.end(), p + 1) != standing.end() && tracker_.announceDue(r);
}

void PositionSource::wake() {
    if (!running_ || !exec_) return;
    ingest();
    if (somethingDue()) {
        // The executor has the turn from here, so no further look is scheduled on this path.
        exec_->wake(true);
        return;
    }
    noteState();
    schedule();
}

void PositionSource::beginTurn() {
    ingest();
    // The executor's row rules: if it moved without the tracker, the tracker is set to follow.
    if (exec_ && tracker_.row() != exec_->row()) tracker_.reanchor(exec_->row());
}

// Does at most one thing per call and returns true when it announced or stepped. The announcement
// is tried before the step, so that moving on does not skip the text of the current row. exec_
// must be set.
bool PositionSource::act() {
    const int r = exec_->row();
    const int p = exec_->tapePos();
    const TapePlan& tape = exec_->tape();
    if (tape.inStep(r, p) && exec_->tapeUsable()) {
        const std::vector<int> standing = tape.standingRows(r);
        if (std::find(standing.begin(), standing.end(), p + 1) != standing.end() && tracker_.announceDue(r) &&
            exec_->announce(p + 1))
            return true;
    }
    switch (tracker_.due(now())) {
    case position::StopTracker::Due::Step:
        if (!exec_->advanceTo(r + 1)) return false;
        // The tracker hears of the step only after the executor has accepted it, so a refused
        // advance leaves both on the same row.
        tracker_.stepped(now());
        changed();
        return true;
    case position::StopTracker::Due::End: exec_->end(); return false;
    case position::StopTracker::Due::None: break;
    }
    return false;
}

void PositionSource::schedule() {
    if (!running_ || !exec_) {
        clock_.cancelWake();
        return;
    }
    const qint64 mono = clock_.monotonicMs();
    // A look is due this often even without a new fix, since the age of the last one grows
    // meanwhile.
    qint64 at = mono + kPositionLookMs;
    if (!live_ && next_ < track_.size()) {
        // Track time becomes real time: a fix 1005 ms ahead at speed 10 is due after 101 ms, when
        // the track stands at 1010; 100 ms would reach only 1000.
        const qint64 ahead = track_[next_].timeMs - anchorTrack_;
        // Rounded up, so that a fix is never taken before its time.
        const qint64 due = anchorMono_ + (ahead + speed_ - 1) / speed_;
        at = std::min(at, std::max(mono, due));
    }
    clock_.wakeAt(at);
}

void PositionSource::noteState() {
    const position::StopTracker::View v = tracker_.view(now());
    Told now = Told::Nothing;
    QString note;
    // Tested first, because after the last fix its age only grows and would otherwise be told as a
    // dropout.
    if (!live_ && next_ >= track_.size() && !track_.empty()) {
        now = Told::TrackOver;
        note = QStringLiteral("記録の終わりまで来ました。盤はこのままです。");
    } else if (v.noFix) {
        now = Told::NoFix;
        note = v.fixAgeMs < 0
                   ? QStringLiteral("位置がまだ来ていません。盤はこのまま待ちます。")
                   : QStringLiteral("位置が %1 秒来ていません。盤はこのまま待ちます。").arg(v.fixAgeMs / 1000);
    } else if (v.offRoute) {
        now = Told::OffRoute;
        note = QStringLiteral("バスの位置が路線から %1 m 離れています。盤はこのまま待ちます。")
                   .arg(std::lround(v.offsetM));
    } else if (v.catchingUp) {
        now = Told::CatchingUp;
        note = QStringLiteral("位置が先に進んでいます。停留所を一つずつ進めます。");
    }
    // The seconds of a dropout count on; the other notes are said once each time they begin.
    if (now == told_ && now != Told::NoFix) return;
    // Returning to Nothing hands over the empty note once; staying there hands over nothing.
    if (now == Told::Nothing && told_ == Told::Nothing) return;
    told_ = now;
    if (exec_) exec_->setNote(note);
}

void PositionSource::describe(RunStatus& s, bool, bool running) const {
    s.speed = live_ ? 1 : speed_;
    s.rows = routeRows_;
    if (running) {
        s.next = tracker_.row() >= routeRows_ ? RunStatus::Next::Arrival : RunStatus::Next::Departure;
        // A position gives no clock time for the next event, so none is stated.
        s.nextAtMs = -1;
    }
}

void PositionSource::changed() {
    if (onChanged) onChanged();
}

}  // namespace fb::run
