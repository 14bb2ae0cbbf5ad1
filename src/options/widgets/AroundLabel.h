#pragma once
// A label whose words are set apart by runs of blanks, one word a line, the middle ones to the
// right: it frames a list that lies over its middle line.

#include <QLabel>

namespace fb::options {

class AroundLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace fb::options
