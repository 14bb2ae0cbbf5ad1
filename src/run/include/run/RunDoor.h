#pragma once
// What a run reads of the board and the tape, and the presses it makes. The program's door presses
// the control panel's own controls (so sounds, fares, locks and the tape behave as for a person,
// but that a press of the run never waits for a synchronous sound: the sound plays on while the
// board steps, and the row is said once its chime has ended); tests give a stand-in.

#include <functional>

namespace fb::run {

enum class RunPress { StepForward, StepBack, TapeNext, TapeStop };

class RunDoor {
public:
    virtual ~RunDoor() = default;
    // The row of the fare data the board shows (1-based) and how many the route has.
    virtual int boardRow() const = 0;
    virtual int boardRows() const = 0;
    // The announcement tape: its position (0 before the first row), its rows, their step flags.
    virtual int tapePos() const = 0;
    virtual int tapeCount() const = 0;
    virtual bool tapeSteps(int row) const = 0;
    // Whether the tape's last announcement is still being said.
    virtual bool announcing() const = 0;
    // Whether the control would take a press now.
    virtual bool usable(RunPress press) const = 0;
    // One press; false when the control refused it.
    virtual bool press(RunPress press) = 0;
    // The route on the board set again at its first row, as 「リセット」 sets it.
    virtual bool resetRoute() = 0;
    // Runs fn now, or once none of the program's waits (lamp test, synchronous sound) runs.
    virtual void whenFree(std::function<void()> fn) = 0;
    // A run's event has come: whatever still sounds (a chime, a step sound, speech) is cut as
    // 「■」 cuts the speech, and a wait for a sound ends at once. A lamp test is not cut.
    virtual void cutSounds() = 0;
};

}  // namespace fb::run
