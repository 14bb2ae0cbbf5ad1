#pragma once
// Waits on the user-interface thread that keep every window painting and every timer (the stop-name
// scroll, the clock) running, while operator input is held back until the wait ends; held input is
// delivered afterwards, in order.

#include <QObject>

#include <functional>
#include <vector>

namespace fb::platform {

// Returns after ms milliseconds.
void waitFor(int ms);

// Returns once done() is true (checked every few milliseconds), or after maxMs (< 0: no limit).
void waitUntil(const std::function<bool()>& done, int maxMs = -1);

// The program's two waits on the user-interface thread, as route setting and the board update ask
// for them.
class Waits {
public:
    virtual ~Waits() = default;
    // Returns after ms milliseconds; windows keep painting, operator input is held back.
    virtual void waitFor(int ms) = 0;
    // Lets the window events pending now run once, operator input still held back.
    virtual void letEventsRun() = 0;
};

// Knows whether one of the program's waits is running. Input that does not come through the
// held-back user events (a close request from the window manager, a programmatic press) asks the
// gate and, during a wait, is put off until the outermost wait has ended.
class WaitGate final : public Waits {
public:
    // Both run as waits of the gate.
    void waitFor(int ms) override;
    void letEventsRun() override;
    // Runs wait() as one of the program's waits.
    void run(const std::function<void()>& wait);
    bool busy() const { return depth_ > 0; }
    // Runs fn from the event loop once no wait is running (at the next turn when none is).
    void whenIdle(std::function<void()> fn);

private:
    void release();

    int depth_ = 0;
    QObject context_;  // held calls die with the gate
    std::vector<std::function<void()>> held_;
};

}  // namespace fb::platform
