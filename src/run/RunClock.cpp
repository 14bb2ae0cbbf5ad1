#include "run/RunClock.h"

namespace fb::run {

SteadyRunClock::SteadyRunClock(QObject* parent) : QObject(parent) {
    elapsed_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SteadyRunClock::fire);
}

void SteadyRunClock::wakeAt(qint64 atMs) {
    dueMs_ = atMs;
    const qint64 in = atMs - monotonicMs();
    timer_.start(static_cast<int>(std::clamp<qint64>(in, 0, 24LL * 3600 * 1000)));
}

void SteadyRunClock::fire() {
    // A timer may come a millisecond early; the run is told only once its time has come.
    if (monotonicMs() < dueMs_) {
        wakeAt(dueMs_);
        return;
    }
    if (onWake) onWake();
}

}  // namespace fb::run
