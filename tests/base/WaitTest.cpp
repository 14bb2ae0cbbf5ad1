#include "base/Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A wait must keep timers (the clock, the stop-name scroll, repaints) running while it lasts.
TEST(Wait, TimersRunWhileWaiting) {
    int ticks = 0;
    QTimer t;
    QObject::connect(&t, &QTimer::timeout, [&] { ++ticks; });
    t.start(10);
    QElapsedTimer clock;
    clock.start();
    fb::base::waitFor(150);
    EXPECT_GE(clock.elapsed(), 149);
    EXPECT_GE(ticks, 3);
}

TEST(Wait, UntilReturnsWhenDoneOrAtTheLimit) {
    bool done = false;
    QTimer::singleShot(30, [&] { done = true; });
    QElapsedTimer clock;
    clock.start();
    fb::base::waitUntil([&] { return done; }, 5000);
    EXPECT_TRUE(done);

    clock.restart();
    fb::base::waitUntil([] { return false; }, 60);
    EXPECT_GE(clock.elapsed(), 59);

    int calls = 0;
    fb::base::waitUntil([&] { return ++calls > 0; });  // already done: no wait at all
    EXPECT_EQ(calls, 1);
}

// A request put off during a wait runs once, from the event loop, after the outermost wait; one
// made while nothing waits runs at the next turn of the loop.
TEST(WaitGate, PutsRequestsOffUntilTheOutermostWaitEnds) {
    fb::base::WaitGate gate;
    std::vector<QString> seen;
    gate.run([&] {
        EXPECT_TRUE(gate.busy());
        gate.whenIdle([&] { seen.push_back(QStringLiteral("held")); });
        gate.run([&] { fb::base::waitFor(20); });
        fb::base::waitFor(20);  // the inner wait's end does not release it
        EXPECT_TRUE(seen.empty());
    });
    EXPECT_FALSE(gate.busy());
    EXPECT_TRUE(seen.empty());                 // not from inside the routine whose wait ended
    gate.run([&] { fb::base::waitFor(20); });  // a new wait before the loop turns holds it again
    EXPECT_TRUE(seen.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 1u);

    gate.whenIdle([&] { seen.push_back(QStringLiteral("idle")); });
    EXPECT_EQ(seen.size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.back(), QStringLiteral("idle"));
}

// A wait for a sound ends early when cut, a lamp test around it is not cut, and a run's press
// (SoundsPlayOn) makes no wait at all.
TEST(WaitGate, AWaitForASoundIsCutOrNotMadeButALampTestIsKept) {
    fb::base::WaitGate gate;
    const auto soundWait = [&](int ms) {
        gate.runSound([&](const std::function<bool()>& cut) {
            QElapsedTimer t;
            t.start();
            fb::base::waitUntil([&] { return cut() || t.elapsed() >= ms; });
        });
    };
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(30, [&] {
        EXPECT_TRUE(gate.onlySounds());
        gate.cutSounds();
    });
    soundWait(5000);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(gate.busy());
    soundWait(30);  // the cut is not kept for the next one
    EXPECT_GE(clock.elapsed(), 30);

    bool sawLamp = false;
    gate.run([&] {
        QTimer::singleShot(10, [&] {
            sawLamp = gate.busy() && !gate.onlySounds();
            gate.cutSounds();
        });
        soundWait(100);  // a sound inside a lamp test is a lamp test's wait
    });
    EXPECT_TRUE(sawLamp);

    clock.restart();
    {
        fb::base::WaitGate::SoundsPlayOn playOn(gate);
        soundWait(5000);
    }
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST(WaitGate, HeldRequestsDieWithTheGate) {
    bool ran = false;
    {
        fb::base::WaitGate gate;
        gate.whenIdle([&] { ran = true; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

}  // namespace
