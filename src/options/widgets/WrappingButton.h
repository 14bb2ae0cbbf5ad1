#pragma once
// Check boxes and option buttons whose long captions wrap inside their box, as the layout's tall
// boxes expect; the text itself stays as given.

#include <QCheckBox>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace fb::options {

template <class Base, QStyle::ControlElement Element, QStyle::SubElement Contents>
class Wrapping : public Base {
public:
    using Base::Base;

protected:
    // The style's click area is that of the caption on one line; the caption here fills the box.
    bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }

    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton opt;
        this->initStyleOption(&opt);
        const QString text = opt.text;
        opt.text.clear();
        p.drawControl(Element, opt);
        const QRect r = this->style()->subElementRect(Contents, &opt, this).adjusted(2, 0, 0, 0);
        p.setPen(
            this->palette().color(this->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(QRect(r.left(), 0, this->width() - r.left(), this->height()),
                   Qt::TextWordWrap | Qt::AlignVCenter | Qt::AlignLeft, text);
    }
};

using WrapRadio = Wrapping<QRadioButton, QStyle::CE_RadioButton, QStyle::SE_RadioButtonContents>;
using WrapCheck = Wrapping<QCheckBox, QStyle::CE_CheckBox, QStyle::SE_CheckBoxContents>;

}  // namespace fb::options
