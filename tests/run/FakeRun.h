#pragma once
// A clock whose time moves only when the test says, and a board with a tape that behaves as the
// panel's keys do (「送り」 steps the fares when the row it arrives on has the step flag).

#include "run/RunClock.h"
#include "run/RunDoor.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

namespace fb::run::testing {

class FakeClock final : public RunClock {
public:
    explicit FakeClock(QDateTime wall = QDateTime(QDate(2020, 6, 1), QTime(7, 0))) : wall0_(std::move(wall)) {}
    qint64 monotonicMs() const override { return mono_; }
    qint64 bootMs() const override { return mono_ + slept_; }
    QDateTime wallNow() const override { return wall0_.addMSecs(mono_ + wallShift_); }
    void wakeAt(qint64 atMs) override { due_ = atMs; }
    void cancelWake() override { due_.reset(); }

    // Moves the clocks to `to`, waking the run at every time it asked for on the way.
    void runUntil(qint64 to) {
        while (due_ && *due_ <= to) {
            mono_ = std::max(mono_, *due_);
            due_.reset();
            if (onWake) onWake();
        }
        mono_ = std::max(mono_, to);
    }
    void runFor(qint64 ms) { runUntil(mono_ + ms); }
    // The machine sleeps: the wall and boot clocks go on, the monotonic one does not.
    void sleep(qint64 ms) {
        wallShift_ += ms;
        slept_ += ms;
    }
    // The wall clock is set (by hand, by NTP): it alone moves.
    void setWall(qint64 byMs) { wallShift_ += byMs; }
    std::optional<qint64> due() const { return due_; }

private:
    QDateTime wall0_;
    qint64 mono_ = 0;
    qint64 wallShift_ = 0;
    qint64 slept_ = 0;
    std::optional<qint64> due_;
};

struct Press {
    RunPress what;
    qint64 at;
};

class FakeBoard final : public RunDoor {
public:
    FakeBoard(const FakeClock& clock, int rows, std::vector<bool> tapeSteps)
        : clock_(clock), rows_(rows), steps_(std::move(tapeSteps)) {}

    int boardRow() const override { return row; }
    int boardRows() const override { return rows_; }
    int tapePos() const override { return tape; }
    int tapeCount() const override { return static_cast<int>(steps_.size()); }
    bool tapeSteps(int r) const override { return r >= 1 && r <= tapeCount() && steps_[static_cast<size_t>(r - 1)]; }
    bool announcing() const override { return clock_.monotonicMs() < saidUntil_; }
    bool usable(RunPress p) const override {
        if (locked) return false;
        return (p != RunPress::TapeNext && p != RunPress::TapeStop) || tapeUsable;
    }
    bool press(RunPress p) override {
        if (!usable(p)) return false;
        presses.push_back({p, clock_.monotonicMs()});
        switch (p) {
        case RunPress::StepForward: stepForward(); break;
        case RunPress::StepBack: stepBack(); break;
        case RunPress::TapeNext: tapeNext(); break;
        case RunPress::TapeStop: saidUntil_ = 0; break;
        }
        return true;
    }
    bool resetRoute() override {
        if (locked) return false;
        ++resets;
        row = 1;
        tape = 0;
        return true;
    }
    void whenFree(std::function<void()> fn) override {
        if (busy)
            deferred.push_back(std::move(fn));
        else
            fn();
    }
    // The end of one of the program's waits (a lamp test, a synchronous sound).
    void becomeFree() {
        busy = false;
        std::vector<std::function<void()>> fns;
        fns.swap(deferred);
        for (auto& fn : fns) fn();
    }
    void cutSounds() override {
        ++cuts;
        saidUntil_ = 0;
    }

    // The operator's own keys.
    void stepForward() {
        if (row < rows_) {
            ++row;
            steps.push_back({row, clock_.monotonicMs()});
        }
    }
    void stepBack() {
        if (row > 1) {
            --row;
            steps.push_back({row, clock_.monotonicMs()});
        }
    }
    void tapeNext() {
        if (tape < tapeCount()) {
            ++tape;
            spoken.push_back({tape, clock_.monotonicMs()});
            saidUntil_ = clock_.monotonicMs() + speechMs;
        }
        if (tapeSteps(tape)) stepForward();
    }

    struct At {
        int row;
        qint64 at;
    };
    int row = 1;
    int tape = 0;
    bool tapeUsable = true;
    bool locked = false;
    bool busy = false;  // one of the program's waits runs: whenFree puts off
    std::vector<std::function<void()>> deferred;
    qint64 speechMs = 0;  // how long each announcement is said
    int resets = 0;
    int cuts = 0;
    std::vector<Press> presses;
    std::vector<At> steps;   // the board's row after each move
    std::vector<At> spoken;  // the tape row after each move of the tape

private:
    const FakeClock& clock_;
    qint64 saidUntil_ = 0;
    int rows_;
    std::vector<bool> steps_;
};

}  // namespace fb::run::testing
