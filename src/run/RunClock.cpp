#include "run/RunClock.h"

#include <ctime>

namespace fb::run {

SteadyRunClock::SteadyRunClock(QObject* parent) : QObject(parent) {
    elapsed_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SteadyRunClock::fire);
}

qint64 SteadyRunClock::bootMs() const {
#ifdef CLOCK_BOOTTIME
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0) return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
#endif
    return monotonicMs();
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
