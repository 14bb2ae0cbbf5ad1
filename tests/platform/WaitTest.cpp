#include "platform/Wait.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A wait must keep timers (the clock, the stop-name scroll, repaints) running while it lasts.
TEST(Wait, TimersRunWhileWaiting) {
    int ticks = 0;
    QTimer t;
    QObject::connect(&t, &QTimer::timeout, [&] { ++ticks; });
    t.start(10);
    QElapsedTimer clock;
    clock.start();
    fb::platform::waitFor(150);
    EXPECT_GE(clock.elapsed(), 149);
    EXPECT_GE(ticks, 3);
}

TEST(Wait, UntilReturnsWhenDoneOrAtTheLimit) {
    bool done = false;
    QTimer::singleShot(30, [&] { done = true; });
    QElapsedTimer clock;
    clock.start();
    fb::platform::waitUntil([&] { return done; }, 5000);
    EXPECT_TRUE(done);

    clock.restart();
    fb::platform::waitUntil([] { return false; }, 60);
    EXPECT_GE(clock.elapsed(), 59);

    int calls = 0;
    fb::platform::waitUntil([&] { return ++calls > 0; });  // already done: no wait at all
    EXPECT_EQ(calls, 1);
}

}  // namespace
