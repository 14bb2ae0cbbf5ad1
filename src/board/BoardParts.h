#pragma once
// The display controls the board places. Until the stop-name control is part of the build, a
// stand-in with the same properties and methods takes its place, so that the board and its callers
// reach it the same way.

#include "controls/degit/M_Degit.h"

#include <QColor>
#include <QMouseEvent>
#include <QPainter>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cstdint>

namespace fb::board {

inline QColor fromBgr(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

class ChimeiStandIn : public QWidget {
    Q_OBJECT
    Q_PROPERTY(uint BackColor MEMBER back_)
    Q_PROPERTY(uint ForeColor MEMBER fore_)
    Q_PROPERTY(int Speed MEMBER speed_)
    Q_PROPERTY(int ScrollStartWait MEMBER wait_)
    Q_PROPERTY(int TsugiwaMode MEMBER tsugiwa_)
public:
    explicit ChimeiStandIn(QWidget* parent = nullptr) : QWidget(parent) {}
    void SetChimei(const QString& text) { text_ = text; update(); }
    QString shown() const { return text_; }

protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), fromBgr(back_));
        p.setPen(fromBgr(fore_));
        QFont f = font();
        f.setPixelSize(40);
        p.setFont(f);
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
    uint back_ = 0x404040, fore_ = 0x80C0FF;
    int speed_ = 5, wait_ = 1500, tsugiwa_ = 0;
};

using DegitCell = fb::M_Degit;
using ChimeiDisplay = ChimeiStandIn;

}  // namespace fb::board
