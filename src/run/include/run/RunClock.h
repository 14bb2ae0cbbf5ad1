#pragma once
// The clock a run goes by: a monotonic time for its events, the wall clock for the timetable, a
// clock that goes on while the machine sleeps (set against the monotonic one, it tells a suspend
// apart from a wall clock that was set), and one wake-up at a monotonic time. The program's clock
// is SteadyRunClock; tests drive a fake one.

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace fb::run {

class RunClock {
public:
    virtual ~RunClock() = default;
    // Milliseconds on a clock that never goes back and stands still while the machine sleeps.
    virtual qint64 monotonicMs() const = 0;
    // Milliseconds on a clock that never goes back and goes on while the machine sleeps; only
    // its differences count. Where the system has none, the monotonic clock (no sleep is seen).
    virtual qint64 bootMs() const = 0;
    // The local date and time of day.
    virtual QDateTime wallNow() const = 0;
    // One pending wake-up: onWake runs once the monotonic clock reaches atMs (at once when it has);
    // a new call replaces the one pending.
    virtual void wakeAt(qint64 atMs) = 0;
    virtual void cancelWake() = 0;

    std::function<void()> onWake;
};

// QElapsedTimer (CLOCK_MONOTONIC), CLOCK_BOOTTIME where there is one, and one precise single-shot
// timer.
class SteadyRunClock final : public QObject, public RunClock {
public:
    explicit SteadyRunClock(QObject* parent = nullptr);
    qint64 monotonicMs() const override { return elapsed_.elapsed(); }
    qint64 bootMs() const override;
    QDateTime wallNow() const override { return QDateTime::currentDateTime(); }
    void wakeAt(qint64 atMs) override;
    void cancelWake() override { timer_.stop(); }

private:
    void fire();

    QElapsedTimer elapsed_;
    QTimer timer_;
    qint64 dueMs_ = 0;
};

}  // namespace fb::run
