#pragma once
// Waits on the user-interface thread that keep every window painting and every timer (the stop-name
// scroll, the clock) running, while operator input is held back until the wait ends; held input is
// delivered afterwards, in order.

#include <QObject>

#include <functional>
#include <vector>

namespace fb::base {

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
//
// A wait for a sound (a synchronous sound) is one of them with two ways out that a timetable run
// needs, as its events never wait for a sound: cutSounds() ends it early, and while a
// SoundsPlayOn lives (a run's own press) it is not waited at all: the sound plays on and what
// follows it comes at once.
class WaitGate final : public Waits {
public:
    // Both run as waits of the gate.
    void waitFor(int ms) override;
    void letEventsRun() override;
    // Runs wait() as one of the program's waits.
    void run(const std::function<void()>& wait);
    // Runs wait(cut) as a wait for a sound; wait is to return soon once cut() is true. Not run at
    // all while a SoundsPlayOn lives.
    void runSound(const std::function<void(const std::function<bool()>& cut)>& wait);
    bool busy() const { return depth_ > 0; }
    // Whether a wait runs and every wait running is one for a sound.
    bool onlySounds() const { return depth_ > 0 && soundDepth_ == depth_; }
    // Ends the waits for sounds that run now (their sounds are the caller's to stop).
    void cutSounds() {
        if (soundDepth_ > 0) cut_ = true;
    }
    struct SoundsPlayOn {
        explicit SoundsPlayOn(WaitGate& g) : gate(g) { ++gate.playOn_; }
        ~SoundsPlayOn() { --gate.playOn_; }
        SoundsPlayOn(const SoundsPlayOn&) = delete;
        SoundsPlayOn& operator=(const SoundsPlayOn&) = delete;
        WaitGate& gate;
    };
    // Runs fn from the event loop once no wait is running (at the next turn when none is).
    void whenIdle(std::function<void()> fn);

private:
    void release();

    int depth_ = 0;
    int soundDepth_ = 0;
    int playOn_ = 0;
    bool cut_ = false;
    QObject context_;  // held calls die with the gate
    std::vector<std::function<void()>> held_;
};

}  // namespace fb::base
