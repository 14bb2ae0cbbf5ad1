#pragma once
// The clock a run goes by: a monotonic time for its events, the wall clock for the timetable and
// for noticing a machine that slept, and one wake-up at a monotonic time. The program's clock is
// SteadyRunClock; tests drive a fake one.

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
    // The local date and time of day.
    virtual QDateTime wallNow() const = 0;
    // One pending wake-up: onWake runs once the monotonic clock reaches atMs (at once when it has);
    // a new call replaces the one pending.
    virtual void wakeAt(qint64 atMs) = 0;
    virtual void cancelWake() = 0;

    std::function<void()> onWake;
};

// QElapsedTimer (CLOCK_MONOTONIC) and one precise single-shot timer.
class SteadyRunClock final : public QObject, public RunClock {
public:
    explicit SteadyRunClock(QObject* parent = nullptr);
    qint64 monotonicMs() const override { return elapsed_.elapsed(); }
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
