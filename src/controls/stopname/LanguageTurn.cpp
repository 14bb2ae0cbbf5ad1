/*
 * Shows several lines in turn, moving on once the period is over and a scrolling line has ended
 * its pass.
 */
#include "controls/stopname/LanguageTurn.h"

#include <algorithm>

namespace fb::controls::chimei {

void LanguageTurn::start(std::vector<Line> lines, qint64 periodUs, qint64 nowUs) {
    // Empty names are dropped, so no turn shows a blank.
    std::erase_if(lines, [](const Line& l) { return l.name.isEmpty(); });
    lines_ = std::move(lines);
    index_ = 0;
    periodUs_ = std::max<qint64>(periodUs, 0);
    dueUs_ = nowUs + periodUs_;
    waitingPass_ = false;
}

void LanguageTurn::stop() {
    lines_.clear();
    index_ = 0;
    waitingPass_ = false;
}

void LanguageTurn::setScrolls(bool scrolls) { waitingPass_ = scrolls; }

void LanguageTurn::passEnded() { waitingPass_ = false; }

bool LanguageTurn::advanceTo(qint64 nowUs) {
    if (!turning() || waitingPass_ || nowUs < dueUs_) return false;
    index_ = (index_ + 1) % static_cast<int>(lines_.size());
    // Counted from now, so a late call moves one line on instead of racing through missed turns.
    dueUs_ = nowUs + periodUs_;
    return true;
}

qint64 LanguageTurn::nextDueUs() const { return turning() && !waitingPass_ ? dueUs_ : -1; }

const LanguageTurn::Line& LanguageTurn::line() const {
    static const Line none;
    return lines_.empty() ? none : lines_[static_cast<size_t>(index_)];
}

}  // namespace fb::controls::chimei
