#pragma once
// A run moved by the bus's position, as a progress source (ProgressSource.h): the stop detection
// of position::StopTracker over the route's line, fed by a recorded or made track replayed on the
// run's clock at a speed (×1..×60: a track's time runs N times the clock's), or by live fixes as
// they come (gpsd).
//
// - Each fix goes to the tracker; when it says the bus left the board's stop the board steps
//   (advanceTo), on the arrival at the last stop the run ends. Rows of the tape that do not step
//   are said the announcement distance before their stop (position/StopTracker.h).
// - Without fixes (a tunnel) nothing moves and the note says so; a position off the route is told
//   the same way. The operator's press re-anchors the tracker on the board's row.
// - A replay holds its place while the run is paused or held; live fixes go on meanwhile, and the
//   board catches up one stop at a time when the run goes on.

#include "position/Fix.h"
#include "position/RouteLine.h"
#include "position/StopTracker.h"
#include "run/ProgressSource.h"
#include "run/RunClock.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace fb::run {

// How often a live run or one waiting for fixes looks at the time when nothing comes.
inline constexpr qint64 kPositionLookMs = 1000;

class PositionSource final : public ProgressSource {
public:
    explicit PositionSource(RunClock& clock);
    ~PositionSource() override;

    // The route's stops, row by row (a row without coordinates: none); the shape when the feed
    // has one, else straight lines from stop to stop.
    void setRoute(const std::vector<std::optional<position::LatLon>>& stops,
                  const std::vector<position::LatLon>& shape = {});
    bool hasRoute() const { return tracker_.rows() > 0; }
    // A track to replay (fixes in time order), named for the page; a run under way stops first.
    void setTrack(std::vector<position::Fix> fixes, const QString& label);
    // Fixes come by pushFix.
    void setLive(const QString& label);
    bool live() const { return live_; }
    void pushFix(const position::Fix& fix);
    // Why fixes cannot come (a file unreadable, gpsd not there): shown until fixes come.
    void setProblem(const QString& problem);
    // 1..60; a running replay goes on from where it is.
    bool setSpeed(int speed);
    int speed() const { return speed_; }
    void setAnnounceDistance(double metres) { tracker_.setAnnounceDistance(metres); }

    const position::StopTracker& tracker() const { return tracker_; }
    QString label() const { return label_; }
    QString problem() const { return problem_; }
    // The tracker's view now.
    position::StopTracker::View view() const { return tracker_.view(now()); }
    // The view changed (a fix came, a step): for the page.
    std::function<void()> onChanged;

    QString cannotRun(int boardRows) const override;
    int startRow(QString* why) override;
    void begin() override;
    void pause() override;
    void resume() override;
    void stop() override;
    void reanchor(int row) override;
    void beginTurn() override;
    bool act() override;
    void schedule() override;
    void describe(RunStatus& status, bool live, bool running) const override;

private:
    qint64 now() const;  // on the fixes' clock
    qint64 trackNow() const;
    void wake();
    void ingest();
    bool somethingDue() const;
    void noteState();
    void changed();

    RunClock& clock_;
    position::RouteLine line_;
    std::vector<double> stopAlong_;
    int routeRows_ = 0;
    bool routeComplete_ = false;
    position::StopTracker tracker_;
    double announceM_ = position::kDefaultAnnounceM;

    QString label_, problem_;
    bool live_ = false;
    std::vector<position::Fix> track_;
    size_t next_ = 0;  // the next fix of the track to take
    int speed_ = 1;
    bool running_ = false;
    qint64 anchorMono_ = 0, anchorTrack_ = 0, frozenTrack_ = 0;
    std::optional<position::Fix> lastLive_;
    qint64 lastLiveMono_ = 0;
    enum class Told { Nothing, NoFix, OffRoute, TrackOver, CatchingUp };
    Told told_ = Told::Nothing;
};

}  // namespace fb::run
