/*
 * Waits without blocking the event loop, and holds back work that must not run during a wait. The
 * free functions spin a local loop that leaves user input out, so timers and other events are
 * still handled and may start further waits inside the first. WaitGate counts that nesting in
 * depth_ and releases the held functions when the outermost wait ends.
 */
#include "base/Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace fb::base {

void waitFor(int ms) {
    if (!QCoreApplication::instance()) return;
    QEventLoop loop;
    QTimer::singleShot(ms < 0 ? 0 : ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void waitUntil(const std::function<bool()>& done, int maxMs) {
    if (done()) return;
    if (!QCoreApplication::instance()) return;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // done() is asked every 4 ms, and a negative maxMs means no time limit.
        if (done() || (maxMs >= 0 && clock.elapsed() >= maxMs)) loop.quit();
    });
    poll.start(4);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void WaitGate::waitFor(int ms) {
    run([ms] { base::waitFor(ms); });
}

void WaitGate::letEventsRun() {
    run([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}

// A wait begun inside another takes depth_ from 1 to 2; its end brings back 1 and releases
// nothing, and only the outer one reaches 0. The destructor does the counting down, so an
// exception from wait cannot leave the gate busy.
void WaitGate::run(const std::function<void()>& wait) {
    ++depth_;
    struct Leave {
        WaitGate& gate;
        ~Leave() {
            if (--gate.depth_ == 0) gate.release();
        }
    } leave{*this};
    wait();
}

void WaitGate::runSound(const std::function<void(const std::function<bool()>& cut)>& wait) {
    if (playOn_ > 0) return;
    ++soundDepth_;
    struct Leave {
        WaitGate& gate;
        ~Leave() {
            // cut_ is kept until the outermost sound wait ends, so one cut reaches all the nested
            // ones.
            if (--gate.soundDepth_ == 0) gate.cut_ = false;
        }
    } leave{*this};
    run([&] { wait([this] { return cut_; }); });
}

// Even when idle, fn runs on a later turn of the event loop, not within this call.
void WaitGate::whenIdle(std::function<void()> fn) {
    held_.push_back(std::move(fn));
    if (!busy()) release();
}

void WaitGate::release() {
    std::vector<std::function<void()>> held;
    held.swap(held_);
    for (auto& fn : held) {
        // From the event loop, not from inside the routine whose wait just ended; a wait begun
        // before the turn comes holds it again.
        QTimer::singleShot(0, &context_, [this, fn = std::move(fn)]() mutable {
            if (busy())
                held_.push_back(std::move(fn));
            else
                fn();
        });
    }
}

}  // namespace fb::base
