#include "controls/stopname/ChimeiScroll.h"

#include "controls/stopname/ChimeiRules.h"

#include <algorithm>

namespace fb::controls::chimei {
namespace {

// Keeps the canvas position far inside int even when a negative speed runs it off to the right
// for days.
constexpr qint64 kMaxPosition200 = qint64{1000000000} * 200;

qint64 floorDiv(qint64 a, qint64 b) {
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

void ScrollSequence::start(Kind kind, ScrollTarget& target, qint64 nowUs) {
    kind_ = kind;
    running_ = true;
    first_ = true;
    pausing_ = false;
    stopRequested_ = false;
    stopSeen_ = false;
    passes_ = 0;
    if (target.speed() == 0) target.setSpeed(1);
    p200_ = qint64{kFrameWidth} * 200;
    dueUs_ = nowUs;
}

void ScrollSequence::requestStop() {
    if (running_) stopRequested_ = true;
}

void ScrollSequence::finish(ScrollTarget& target) {
    running_ = false;
    pausing_ = false;
    target.setCanvasLeft(0);
}

void ScrollSequence::setLeftFromPosition(ScrollTarget& target) {
    p200_ = std::clamp(p200_, -kMaxPosition200, kMaxPosition200);
    target.setCanvasLeft(static_cast<int>(floorDiv(p200_, 200)));
}

qint64 ScrollSequence::stepOnce(ScrollTarget& target) {
    if (!running_) return -1;
    const auto pauseMicros = [&target] { return qint64{std::max<qint32>(target.scrollStartWait(), 0)} * 1000; };

    if (kind_ == Kind::D) {
        // The plain display tests for the pass end after the step's sleep, so the name's last
        // position stays on show for one step before the frame goes blank.
        if (!first_ && !pausing_ && qint64{target.canvasLeft()} + target.canvasWidth() <= -qint64{kFrameWidth}) {
            target.setCanvasLeft(kFrameWidth);
            p200_ = qint64{kFrameWidth} * 200;
            pausing_ = true;
            ++passes_;
            return pauseMicros();
        }
        first_ = false;
        pausing_ = false;
        if (stopRequested_) {
            finish(target);
            return -1;
        }
        p200_ -= target.speed();
        setLeftFromPosition(target);
        return kStepMicros;
    }

    // DX: the stop test follows the step's sleep; a request made during the pause between passes is
    // only seen after the step that follows the pause.
    if (!first_) {
        if (stopSeen_ || (stopRequested_ && !pausing_)) {
            finish(target);
            return -1;
        }
        p200_ -= target.speed();
    }
    first_ = false;
    p200_ -= qint64{target.speed() / 200} * 200;
    setLeftFromPosition(target);
    if (stopRequested_) stopSeen_ = true;
    if (target.canvasLeft() <= -target.canvasWidth()) {
        target.setCanvasLeft(kFrameWidth);
        p200_ = qint64{kFrameWidth} * 200;
        pausing_ = true;
        ++passes_;
        return pauseMicros();
    }
    pausing_ = false;
    return kStepMicros;
}

bool ScrollSequence::advanceTo(qint64 nowUs, ScrollTarget& target) {
    if (!running_) return false;
    if (nowUs - dueUs_ > kMaxCatchUpSteps * kStepMicros) dueUs_ = nowUs;
    // Zero-length pauses could otherwise chain forever at one instant.
    for (qint64 guard = 0; running_ && dueUs_ <= nowUs && guard <= 2 * kMaxCatchUpSteps; ++guard) {
        const qint64 d = stepOnce(target);
        if (d < 0) break;
        dueUs_ += d;
    }
    return running_;
}

}  // namespace fb::controls::chimei
