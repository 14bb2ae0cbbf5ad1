// The scroll of a long name, on its own and inside the two displays, driven by a fake clock.

#include "controls/stopname/ChimeiScroll.h"
#include "controls/stopname/StopNameDisplay.h"
#include "ui/QtColour.h"

#include <gtest/gtest.h>

#include <vector>

using namespace fb::controls::chimei;
using Kind = ScrollSequence::Kind;

namespace {

struct FakeTarget : ScrollTarget {
    qint16 speedValue = 400;
    qint32 wait = 1500;
    int width = 486;
    int left = 432;
    int speedWrites = 0;
    qint16 speed() const override { return speedValue; }
    void setSpeed(qint16 s) override {
        speedValue = s;
        ++speedWrites;
    }
    qint32 scrollStartWait() const override { return wait; }
    int canvasWidth() const override { return width; }
    int canvasLeft() const override { return left; }
    void setCanvasLeft(int l) override { left = l; }
};

class ScrollSequenceTest : public ::testing::Test {
protected:
    // Runs steps one by one, recording the canvas left after each and the delay before the next.
    struct Step {
        int left;
        qint64 delay;
    };
    std::vector<Step> run(int steps) {
        std::vector<Step> out;
        for (int i = 0; i < steps && seq.running(); ++i) {
            const qint64 d = seq.stepOnce(t);
            out.push_back({t.left, d});
        }
        return out;
    }
    FakeTarget t;
    ScrollSequence seq;
};

TEST_F(ScrollSequenceTest, DxEntersFromTheRightAndMovesSpeedOver200PlusItsWholePart) {
    seq.start(Kind::DX, t, 0);
    const auto s = run(3);
    // The first step moves by the whole part only: 2, then 2 + 2 a step.
    EXPECT_EQ(s[0].left, 430);
    EXPECT_EQ(s[1].left, 426);
    EXPECT_EQ(s[2].left, 422);
    EXPECT_EQ(s[0].delay, kStepMicros);
}

TEST_F(ScrollSequenceTest, PerStepDistanceForSpeed100And200) {
    struct Case {
        Kind kind;
        qint16 speed;
        std::vector<int> lefts;
    };
    const Case cases[] = {
        // DX: 100 moves half a pixel a step (no whole part); 200 moves 1 on the first step, then 2.
        {Kind::DX, 100, {432, 431, 431, 430, 430, 429}},
        {Kind::DX, 200, {431, 429, 427, 425, 423, 421}},
        // D: Speed / 200 a step.
        {Kind::D, 100, {431, 431, 430, 430, 429, 429}},
        {Kind::D, 200, {431, 430, 429, 428, 427, 426}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        t = FakeTarget{};
        t.speedValue = c.speed;
        seq.start(c.kind, t, 0);
        std::vector<int> lefts;
        for (const auto& s : run(6)) lefts.push_back(s.left);
        EXPECT_EQ(lefts, c.lefts);
    }
}

TEST_F(ScrollSequenceTest, SpeedZeroBecomesOneThroughTheProperty) {
    t.speedValue = 0;
    seq.start(Kind::DX, t, 0);
    EXPECT_EQ(t.speedValue, 1);
    EXPECT_EQ(t.speedWrites, 1);
    // Set to 0 later, it stays 0 and the name stands.
    t.speedValue = 0;
    run(3);
    EXPECT_EQ(t.left, 432);
}

TEST_F(ScrollSequenceTest, SpeedIsReadAtEveryStep) {
    seq.start(Kind::D, t, 0);
    run(1);
    EXPECT_EQ(t.left, 430);
    t.speedValue = 2000;
    run(1);
    EXPECT_EQ(t.left, 420);
}

TEST_F(ScrollSequenceTest, DxPassEndsWhenTheRightEndLeavesThenPausesBlankAndReenters) {
    seq.start(Kind::DX, t, 0);
    // 430 - 4 (k - 1) reaches -486 at step 230.
    auto s = run(229);
    EXPECT_EQ(s.back().left, -482);
    EXPECT_EQ(s.back().delay, kStepMicros);
    EXPECT_EQ(seq.passes(), 0);
    s = run(1);
    EXPECT_EQ(s[0].left, 432);  // blank: the canvas waits just off the right edge
    EXPECT_EQ(s[0].delay, 1500 * 1000);
    EXPECT_TRUE(seq.pausing());
    EXPECT_EQ(seq.passes(), 1);  // what the board's turn of languages waits for
    // The pause is read at every pass.
    t.wait = 250;
    s = run(1);
    EXPECT_EQ(s[0].left, 428);
    s = run(228);
    EXPECT_EQ(seq.passes(), 1);
    s = run(1);
    EXPECT_EQ(s[0].left, 432);
    EXPECT_EQ(s[0].delay, 250 * 1000);
    EXPECT_EQ(seq.passes(), 2);
    seq.start(Kind::DX, t, 0);
    EXPECT_EQ(seq.passes(), 0);
}

TEST_F(ScrollSequenceTest, DRunsOnAFrameWidthPastTheEdgeShowsItThenPauses) {
    seq.start(Kind::D, t, 0);
    // 432 - 2k; the end is a frame width past the left edge at left -918, step 675.
    auto s = run(675);
    EXPECT_EQ(s.back().left, -918);
    EXPECT_EQ(s.back().delay, kStepMicros);  // that position stays on show for one step
    EXPECT_EQ(seq.passes(), 0);
    s = run(1);
    EXPECT_EQ(s[0].left, 432);
    EXPECT_EQ(s[0].delay, 1500 * 1000);
    EXPECT_EQ(seq.passes(), 1);
    s = run(1);
    EXPECT_EQ(s[0].left, 430);
}

TEST_F(ScrollSequenceTest, NegativeWaitIsNoPause) {
    t.wait = -5;
    seq.start(Kind::DX, t, 0);
    const auto s = run(230);
    EXPECT_EQ(s.back().left, 432);
    EXPECT_EQ(s.back().delay, 0);
}

TEST_F(ScrollSequenceTest, StopBetweenStepsEndsAtTheNextStepWithoutMoving) {
    for (Kind k : {Kind::D, Kind::DX}) {
        t = FakeTarget{};
        seq.start(k, t, 0);
        run(5);
        seq.requestStop();
        EXPECT_TRUE(seq.running());
        run(1);
        EXPECT_FALSE(seq.running());
        EXPECT_EQ(t.left, 0);
        EXPECT_EQ(seq.stepOnce(t), -1);
    }
}

TEST_F(ScrollSequenceTest, DxSeesAStopMadeDuringThePauseOnlyAfterTheNextMove) {
    seq.start(Kind::DX, t, 0);
    run(230);
    ASSERT_TRUE(seq.pausing());
    seq.requestStop();
    run(1);
    EXPECT_TRUE(seq.running());
    EXPECT_EQ(t.left, 428);
    run(1);
    EXPECT_FALSE(seq.running());
    EXPECT_EQ(t.left, 0);
}

TEST_F(ScrollSequenceTest, DSeesAStopMadeDuringThePauseAtOnce) {
    seq.start(Kind::D, t, 0);
    run(676);
    ASSERT_TRUE(seq.pausing());
    seq.requestStop();
    run(1);
    EXPECT_FALSE(seq.running());
    EXPECT_EQ(t.left, 0);
}

TEST_F(ScrollSequenceTest, StopBeforeTheFirstStep) {
    // D tests before it moves; DX moves once first.
    seq.start(Kind::D, t, 0);
    seq.requestStop();
    run(1);
    EXPECT_FALSE(seq.running());
    seq.start(Kind::DX, t, 0);
    seq.requestStop();
    run(1);
    EXPECT_EQ(t.left, 430);
    run(1);
    EXPECT_FALSE(seq.running());
    EXPECT_EQ(t.left, 0);
}

TEST_F(ScrollSequenceTest, StepsRunAt64ASecondByTheClockAndCatchUp) {
    seq.start(Kind::DX, t, 1000);
    seq.advanceTo(1000, t);
    EXPECT_EQ(t.left, 430);
    // A stored 400 moves 4 pixels a step, 256 a second, however late the frames come.
    seq.advanceTo(1000 + 1000000, t);
    EXPECT_EQ(t.left, 430 - 256);
    seq.advanceTo(1000 + 1000000 + kStepMicros - 1, t);
    EXPECT_EQ(t.left, 430 - 256);
    seq.advanceTo(1000 + 1000000 + kStepMicros, t);
    EXPECT_EQ(t.left, 430 - 260);

    FakeTarget u;
    ScrollSequence fine;
    fine.start(Kind::DX, u, 1000);
    for (qint64 now = 1000; now <= 1000 + 1000000 + kStepMicros; now += 997) fine.advanceTo(now, u);
    fine.advanceTo(1000 + 1000000 + kStepMicros, u);
    EXPECT_EQ(u.left, t.left);
}

TEST_F(ScrollSequenceTest, ThePauseLastsScrollStartWaitOnTheClock) {
    t.wait = 1000;
    seq.start(Kind::DX, t, 0);
    const qint64 passEnd = 229 * kStepMicros;  // the 230th step
    seq.advanceTo(passEnd, t);
    EXPECT_EQ(t.left, 432);
    seq.advanceTo(passEnd + 999999, t);
    EXPECT_EQ(t.left, 432);
    seq.advanceTo(passEnd + 1000000, t);
    EXPECT_EQ(t.left, 428);
}

TEST_F(ScrollSequenceTest, ALongBacklogIsDroppedNotRun) {
    seq.start(Kind::DX, t, 0);
    seq.advanceTo(0, t);
    seq.advanceTo(qint64{3600} * 1000000, t);
    EXPECT_TRUE(seq.running());
    EXPECT_GT(seq.nextDueUs(), qint64{3600} * 1000000);
}

// --- inside the displays ---------------------------------------------------------------------

const QString kLong = QString::fromUtf8("中央通り三丁目東口前");  // ten characters
const QString kShort = QString::fromUtf8("市役所前");

template <typename Ctl>
class DisplayScroll : public ::testing::Test {
protected:
    void SetUp() override {
        ctl.setClock([this] { return now; });
        ctl.setSpeed(400);
        ctl.setScrollStartWait(1000);
    }
    void advance(qint64 us) {
        now += us;
        ctl.runDueSteps();
    }
    qint64 now = 5000000;
    Ctl ctl;
};
using Displays = ::testing::Types<fb::controls::PlainStopNameDisplay, fb::controls::StopNameDisplay>;
TYPED_TEST_SUITE(DisplayScroll, Displays);

bool blank(const QImage& img, quint32 back) {
    const QRgb b = fb::ui::toQRgb(back);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != b) return false;
    return true;
}

TYPED_TEST(DisplayScroll, LongNameReturnsAtOnceAndScrollsFromTheRight) {
    auto& c = this->ctl;
    c.SetChimei(kLong);
    EXPECT_TRUE(c.isScrolling());
    EXPECT_EQ(c.canvasWidth(), 540);
    EXPECT_EQ(c.canvasLeft(), 432);
    this->advance(0);
    EXPECT_LT(c.canvasLeft(), 432);
    const int first = c.canvasLeft();
    this->advance(1000000);
    EXPECT_LT(c.canvasLeft(), first - 100);
}

TYPED_TEST(DisplayScroll, NextNonEmptyNameEndsTheScrollWithTheCanvasAtZero) {
    auto& c = this->ctl;
    c.SetChimei(kLong);
    this->advance(0);
    this->advance(500000);
    c.SetChimei(kShort);
    EXPECT_EQ(c.canvasLeft(), 0);
    EXPECT_EQ(c.canvasWidth(), 432);
    this->advance(kStepMicros);
    EXPECT_FALSE(c.isScrolling());
    EXPECT_EQ(c.canvasLeft(), 0);
    this->advance(1000000);
    EXPECT_EQ(c.canvasLeft(), 0);
    EXPECT_FALSE(blank(c.canvas(), c.BackColor()));
}

TYPED_TEST(DisplayScroll, EmptyTextBlanksButLeavesTheScrollGoing) {
    auto& c = this->ctl;
    c.SetChimei(kLong);
    this->advance(0);
    c.SetChimei(QString());
    EXPECT_TRUE(blank(c.canvas(), c.BackColor()));
    EXPECT_EQ(c.canvasWidth(), 540);
    const int before = c.canvasLeft();
    this->advance(500000);
    EXPECT_TRUE(c.isScrolling());
    EXPECT_LT(c.canvasLeft(), before);
    // Only the next non-empty name ends it.
    c.SetChimei(kShort);
    this->advance(kStepMicros);
    EXPECT_FALSE(c.isScrolling());
    EXPECT_EQ(c.canvasLeft(), 0);
}

TYPED_TEST(DisplayScroll, ALongNameReplacesALongName) {
    auto& c = this->ctl;
    c.SetChimei(kLong);
    this->advance(0);
    this->advance(300000);
    c.SetChimei(kLong + kLong);
    EXPECT_EQ(c.canvasLeft(), 432);
    EXPECT_EQ(c.canvasWidth(), 1080);
    this->advance(0);
    EXPECT_TRUE(c.isScrolling());
    EXPECT_LT(c.canvasLeft(), 432);
    EXPECT_GT(c.canvasLeft(), 420);
}

TEST(DisplayScrollDX, PrefixedSevenCharactersStandAtZeroThenJumpRight) {
    fb::controls::StopNameDisplay c;
    qint64 now = 0;
    c.setClock([&now] { return now; });
    c.setSpeed(400);
    c.setTsugiwaMode(2);
    c.SetChimei(QString::fromUtf8("中央通り三丁目"));
    EXPECT_EQ(c.canvasLeft(), 0);
    EXPECT_EQ(c.canvasWidth(), 486);
    EXPECT_TRUE(c.isScrolling());
    c.runDueSteps();
    EXPECT_EQ(c.canvasLeft(), 430);
    // Without the prefix the same name stands still.
    c.setTsugiwaMode(0);
    c.SetChimei(QString::fromUtf8("中央通り三丁目"));
    now += kStepMicros;
    c.runDueSteps();
    EXPECT_FALSE(c.isScrolling());
    EXPECT_EQ(c.canvasLeft(), 0);
}

TEST(DisplayScrollDX, StepsDueBeforeASpeedChangeKeepTheOldSpeed) {
    fb::controls::StopNameDisplay c;
    qint64 now = 0;
    c.setClock([&now] { return now; });
    c.setSpeed(400);
    c.SetChimei(kLong);
    c.runDueSteps();
    EXPECT_EQ(c.canvasLeft(), 430);
    now += 10 * kStepMicros;  // the timer has not run these yet
    c.setSpeed(2000);
    EXPECT_EQ(c.canvasLeft(), 390);
    now += kStepMicros;
    c.runDueSteps();
    EXPECT_EQ(c.canvasLeft(), 370);
}

TEST(DisplayScrollDX, SpeedZeroAtTheStartBecomesOne) {
    fb::controls::StopNameDisplay c;
    c.setClock([] { return 0; });
    c.setSpeed(0);
    c.SetChimei(kLong);
    EXPECT_EQ(c.Speed(), 1);
}

}  // namespace
