#pragma once
// A check box whose caption has runs of blanks where lists lie over it: each part after a run
// starts just right of its list, whatever the face's widths, so that no list covers a word.

#include <QCheckBox>

#include <vector>

namespace fb::options {

class GapCheck : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    std::vector<const QWidget*> gaps;  // siblings over the runs of blanks, left to right

protected:
    // The parts after the lists lie further right than the style's click area reaches.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent*) override;
};

}  // namespace fb::options
