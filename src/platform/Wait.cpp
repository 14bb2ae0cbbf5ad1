/*
 * Waits by running a nested event loop that leaves user input queued; without an application
 * object both functions return at once.
 */
#include "platform/Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace fb::platform {

void waitFor(int ms) {
    if (!QCoreApplication::instance()) return;
    QEventLoop loop;
    QTimer::singleShot(ms < 0 ? 0 : ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void waitUntil(const std::function<bool()>& done, int maxMs) {
    // A condition already true returns without running any events.
    if (done()) return;
    if (!QCoreApplication::instance()) return;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // The limit is checked only on a poll tick, so maxMs 0 still waits for the first one.
        if (done() || (maxMs >= 0 && clock.elapsed() >= maxMs)) loop.quit();
    });
    poll.start(4);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace fb::platform
