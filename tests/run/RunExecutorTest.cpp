// The run's executor driven by a scripted source that knows no clock: every intention becomes the
// door's presses, the phase, the takeover and the holds are the executor's, so a new way of moving
// a run is a new source and nothing else.

#include "FakeRun.h"
#include "run/ProgressSource.h"
#include "run/RunExecutor.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <deque>
#include <string>

namespace fb::run {
namespace {

using testing::FakeBoard;
using testing::FakeClock;

// Acts only as the test scripts it: each act performs the next scripted intention.
class ScriptedSource final : public ProgressSource {
public:
    using Step = std::function<bool(RunExecutor&)>;

    QString cannotRun(int) const override { return refusal; }
    int startRow(QString* why) override {
        if (!startRefusal.isEmpty()) *why = startRefusal;
        return startRefusal.isEmpty() ? startAt : 0;
    }
    void begin() override { log.push_back("begin"); }
    void pause() override { log.push_back("pause"); }
    void resume() override { log.push_back("resume"); }
    void stop() override { log.push_back("stop"); }
    void reanchor(int row) override { log.push_back("reanchor " + std::to_string(row)); }
    void beginTurn() override { ++turns; }
    bool act() override {
        if (script.empty()) return false;
        const Step s = script.front();
        script.pop_front();
        return s(*exec_);
    }
    void schedule() override {}
    void describe(RunStatus& s, bool, bool) const override { s.tripId = QStringLiteral("scripted"); }

    // Something has come for the run: a position, a time.
    void come(bool event) { exec_->wake(event); }

    std::deque<Step> script;
    QString refusal, startRefusal;
    int startAt = 1;
    int turns = 0;
    std::vector<std::string> log;
};

ScriptedSource::Step advance(int row) {
    return [row](RunExecutor& e) { return e.advanceTo(row); };
}
ScriptedSource::Step say(int tapeRow) {
    return [tapeRow](RunExecutor& e) { return e.announce(tapeRow); };
}
ScriptedSource::Step place(int row) {
    return [row](RunExecutor& e) { return e.placeAt(row); };
}
ScriptedSource::Step finish() {
    return [](RunExecutor& e) {
        e.end();
        return false;
    };
}

std::vector<bool> importedTape(int rows) {
    std::vector<bool> t{false};
    for (int r = 2; r <= rows; ++r) t.push_back(true);
    return t;
}

struct Rig {
    explicit Rig(std::vector<bool> tape, int rows = 5) : board(clock, rows, std::move(tape)), exec(board) {
        exec.setSource(&source);
    }
    FakeClock clock;  // only the stand-in board's records carry times: the executor has no clock
    FakeBoard board;
    ScriptedSource source;
    RunExecutor exec;
};

TEST(RunExecutor, AScriptedSourceRunsTheRouteWithTheTapeOrWithDataForward) {
    for (const bool tape : {true, false}) {
        SCOPED_TRACE(tape ? "with announcements" : "without");
        Rig rig(tape ? importedTape(5) : std::vector<bool>{});
        rig.board.tapeUsable = tape;
        if (tape) rig.source.script.push_back(say(1));  // the greeting where the bus stands
        rig.source.script.push_back(advance(2));
        rig.exec.start();
        ASSERT_EQ(rig.exec.phase(), RunStatus::Phase::Running);
        EXPECT_EQ(rig.source.log, std::vector<std::string>{"begin"});
        EXPECT_EQ(rig.board.row, 2);
        EXPECT_EQ(rig.exec.row(), 2);
        // Two stops passed in one go are taken one at a time, each its own announcement.
        rig.source.script = {advance(3), advance(4)};
        const int cuts = rig.board.cuts;
        rig.source.come(true);
        EXPECT_GT(rig.board.cuts, cuts) << "an event cuts what still sounds";
        EXPECT_EQ(rig.board.row, 4);
        rig.source.script = {advance(5), finish()};
        rig.source.come(true);
        EXPECT_EQ(rig.exec.phase(), RunStatus::Phase::Ended);
        EXPECT_FALSE(rig.exec.status().note.isEmpty());
        EXPECT_EQ(rig.source.log.back(), "stop");
        EXPECT_EQ(rig.board.row, 5);
        for (const testing::Press& p : rig.board.presses)
            EXPECT_EQ(p.what, tape ? RunPress::TapeNext : RunPress::StepForward);
        if (tape) {
            ASSERT_EQ(rig.board.spoken.size(), 5u);
            for (size_t i = 0; i < 5; ++i) EXPECT_EQ(rig.board.spoken[i].row, static_cast<int>(i) + 1);
        }
        EXPECT_EQ(rig.exec.status().tripId, QStringLiteral("scripted"));  // the source's part
    }
}

// Anything but an event (a look that finds nothing due) cuts nothing; an event cuts at once,
// even while one of the program's waits puts the turn off.
TEST(RunExecutor, AnEventCutsAtOnceAndItsTurnWaitsForTheProgramsWait) {
    Rig rig(importedTape(5));
    rig.exec.start();
    const int cuts = rig.board.cuts;
    rig.source.come(false);
    EXPECT_EQ(rig.board.cuts, cuts);
    rig.board.busy = true;
    rig.source.script = {advance(2)};
    const int turns = rig.source.turns;
    rig.source.come(true);
    EXPECT_EQ(rig.board.cuts, cuts + 1);
    EXPECT_EQ(rig.source.turns, turns);
    EXPECT_EQ(rig.board.row, 1);
    rig.board.becomeFree();
    EXPECT_EQ(rig.source.turns, turns + 1);
    EXPECT_EQ(rig.board.row, 2);
}

TEST(RunExecutor, TheOperatorAndAMoveBehindTheRunsBackReanchorTheSourceOnTheBoardsRow) {
    Rig rig(importedTape(5));
    rig.source.script = {advance(2), advance(3)};
    rig.exec.start();
    ASSERT_EQ(rig.board.row, 3);
    rig.board.stepBack();
    rig.exec.operatorMoved();
    EXPECT_EQ(rig.source.log.back(), "reanchor 2");
    EXPECT_EQ(rig.exec.row(), 2);
    // Moved without a word: found at the next turn, before the source acts on a stale row.
    rig.board.stepBack();
    rig.source.script = {advance(3)};
    rig.source.come(true);
    EXPECT_EQ(rig.source.log.back(), "reanchor 1");
    EXPECT_EQ(rig.source.script.size(), 1u);
    EXPECT_EQ(rig.board.row, 1);
    // A stop chosen in the list while paused: the source is frozen there.
    rig.exec.pause();
    ASSERT_TRUE(rig.exec.jumpTo(4));
    EXPECT_EQ(rig.board.row, 4);
    EXPECT_EQ(rig.source.log.back(), "reanchor 4");
    // And on going on, the source resumes (it does not begin again).
    rig.source.script.clear();
    rig.exec.start();
    EXPECT_EQ(rig.source.log.back(), "resume");
    EXPECT_EQ(rig.exec.phase(), RunStatus::Phase::Running);
}

TEST(RunExecutor, HoldsFreezeTheSourceAndARefusedPressPausesWithANote) {
    Rig rig(importedTape(5));
    rig.exec.hold(RunExecutor::Hold::Options);  // a dialog open as the run starts
    rig.exec.start();
    EXPECT_EQ(rig.exec.phase(), RunStatus::Phase::Held);
    EXPECT_EQ(rig.source.log, (std::vector<std::string>{"begin", "pause"}));
    rig.exec.hold(RunExecutor::Hold::DisplayClear);
    rig.exec.release(RunExecutor::Hold::Options);
    EXPECT_EQ(rig.exec.phase(), RunStatus::Phase::Held);
    rig.source.script = {advance(2)};
    rig.exec.release(RunExecutor::Hold::DisplayClear);
    EXPECT_EQ(rig.exec.phase(), RunStatus::Phase::Running);
    EXPECT_EQ(rig.source.log.back(), "resume");
    EXPECT_EQ(rig.board.row, 2) << "a turn on going on";

    rig.board.locked = true;
    rig.source.script = {advance(3)};
    rig.source.come(true);
    EXPECT_EQ(rig.exec.phase(), RunStatus::Phase::Paused);
    EXPECT_EQ(rig.source.log.back(), "pause");
    EXPECT_FALSE(rig.exec.status().note.isEmpty());
    rig.board.locked = false;
    rig.source.script = {advance(3)};
    rig.exec.start();
    EXPECT_EQ(rig.source.log.back(), "resume");
    EXPECT_EQ(rig.board.row, 3);
    EXPECT_TRUE(rig.exec.status().note.isEmpty());
}

TEST(RunExecutor, IntentionsThatDoNotFitTheBoardPressNothing) {
    Rig rig(importedTape(5));
    rig.source.script = {advance(2)};
    rig.exec.start();
    const size_t presses = rig.board.presses.size();
    EXPECT_FALSE(rig.exec.advanceTo(4)) << "two rows ahead";
    EXPECT_FALSE(rig.exec.advanceTo(2)) << "where the board is";
    EXPECT_FALSE(rig.exec.announce(4)) << "not the tape's next row";
    EXPECT_EQ(rig.board.presses.size(), presses);
    EXPECT_EQ(rig.exec.phase(), RunStatus::Phase::Running);
    // A source that finds the bus further on (a look that is no event: nothing cut) places the
    // board there through the tape, and the run goes on from where it put it.
    const int cuts = rig.board.cuts;
    rig.source.script = {place(4), advance(5)};
    rig.source.come(false);
    EXPECT_EQ(rig.exec.row(), 5);
    EXPECT_EQ(rig.board.tape, 5);
    EXPECT_EQ(rig.board.resets, 0);
    for (size_t i = presses; i < rig.board.presses.size(); ++i)
        EXPECT_EQ(rig.board.presses[i].what, RunPress::TapeNext);
    EXPECT_EQ(rig.board.cuts, cuts + 1) << "only the departure cut";
}

TEST(RunExecutor, ASourceThatCannotRunOrStartLeavesTheBoardAlone) {
    Rig rig(importedTape(5));
    QSignalSpy notes(&rig.exec, &RunExecutor::noteChanged);
    rig.source.refusal = QStringLiteral("走れません");
    rig.exec.start();
    EXPECT_FALSE(rig.exec.jumpTo(3));
    rig.source.refusal.clear();
    rig.source.startRefusal = QStringLiteral("もう終点です");
    rig.exec.start();
    EXPECT_EQ(rig.exec.phase(), RunStatus::Phase::Idle);
    EXPECT_TRUE(rig.board.presses.empty());
    EXPECT_EQ(rig.board.row, 1);
    EXPECT_TRUE(rig.source.log.empty());
    ASSERT_FALSE(notes.isEmpty());
    EXPECT_EQ(notes.last().at(0).toString(), QStringLiteral("もう終点です"));
    // A new source stops the run of the one before.
    rig.source.startRefusal.clear();
    rig.exec.start();
    ASSERT_EQ(rig.exec.phase(), RunStatus::Phase::Running);
    ScriptedSource other;
    rig.exec.setSource(&other);
    EXPECT_EQ(rig.exec.phase(), RunStatus::Phase::Idle);
    EXPECT_EQ(rig.source.log.back(), "stop");
    other.script = {advance(2)};
    rig.exec.start();
    EXPECT_EQ(other.log, std::vector<std::string>{"begin"});
    EXPECT_EQ(rig.board.row, 2);
}

}  // namespace
}  // namespace fb::run
