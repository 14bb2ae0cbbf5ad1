#pragma once
// The scroll of a long stop name: a state machine of logical steps, advanced by time, with no
// widget behind it. The display drives it from a timer and shows the canvas where it says.
//
// Steps run at a fixed rate (kStepsPerSecond). The step distances were chosen for boards on which
// one step took one 15.625 ms system tick; running 64 steps a second keeps stored speeds meaning
// what they always meant, while the speed no longer depends on the machine.

#include <QtGlobal>

#include <cstdint>

namespace fb::controls::chimei {

inline constexpr int kStepsPerSecond = 64;
inline constexpr qint64 kStepMicros = 1000000 / kStepsPerSecond;  // 15625 us
static_assert(kStepMicros * kStepsPerSecond == 1000000);

// What the sequence reads and moves; everything is read at the moment it is needed.
class ScrollTarget {
public:
    virtual ~ScrollTarget() = default;
    virtual qint16 speed() const = 0;
    virtual void setSpeed(qint16 speed) = 0;
    virtual qint32 scrollStartWait() const = 0;  // milliseconds
    virtual int canvasWidth() const = 0;
    virtual int canvasLeft() const = 0;
    virtual void setCanvasLeft(int left) = 0;
};

class ScrollSequence {
public:
    // The board's display (DX) ends a pass when the name's right end leaves the frame; the plain one
    // (D) runs on until the end is a whole frame width past the left edge.
    enum class Kind { D, DX };

    // Starts a scroll at time nowUs; the first step is due at once. Speed 0 becomes 1.
    void start(Kind kind, ScrollTarget& target, qint64 nowUs);

    // Asks the running scroll to end: the step that sees the request puts the canvas at 0.
    void requestStop();

    // Runs every step due at nowUs. Returns false once the scroll has ended (or never ran).
    bool advanceTo(qint64 nowUs, ScrollTarget& target);

    // Runs the next step now, whatever its time; returns the microseconds until the one after it,
    // or -1 when the scroll has ended.
    qint64 stepOnce(ScrollTarget& target);

    bool running() const { return running_; }
    qint64 nextDueUs() const { return dueUs_; }
    bool pausing() const { return pausing_; }
    // The position in 1/200 pixel; the canvas stands at its whole part, rounded down.
    qint64 position200() const { return p200_; }
    // Passes ended since start: the name has gone out of the frame this many times.
    int passes() const { return passes_; }

    // Steps owed beyond this many are dropped (after a suspend, say) rather than run in one go.
    static constexpr qint64 kMaxCatchUpSteps = 10 * kStepsPerSecond;

private:
    void finish(ScrollTarget& target);
    void setLeftFromPosition(ScrollTarget& target);

    Kind kind_ = Kind::DX;
    bool running_ = false;
    bool first_ = true;
    bool pausing_ = false;        // the last step began the pause between passes
    bool stopRequested_ = false;  // asked for, not yet seen
    bool stopSeen_ = false;       // seen by the display's test, ends the scroll at the next step
    qint64 p200_ = 0;
    qint64 dueUs_ = 0;
    int passes_ = 0;
};

}  // namespace fb::controls::chimei
