#pragma once
// The display controls the board places. Until the segment-digit and stop-name controls are part of
// the build, stand-ins with the same properties, methods and signal take their places, so that the
// board and its callers reach them the same way.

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

class DegitStandIn : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ Value WRITE setValue)
    Q_PROPERTY(int Keta READ Keta WRITE setKeta)
    Q_PROPERTY(int FillZero MEMBER fillZero_)
    Q_PROPERTY(int ZeroMode MEMBER zeroMode_)
    Q_PROPERTY(int Shift MEMBER shift_)
    Q_PROPERTY(int DegitSize MEMBER degitSize_)
    Q_PROPERTY(int DegitStyle MEMBER degitStyle_)
    Q_PROPERTY(uint BaseForeColor MEMBER baseFore_)
    Q_PROPERTY(uint DegitForeColor MEMBER degitFore_)
    Q_PROPERTY(uint BackColor MEMBER back_)
    Q_PROPERTY(bool UserSet MEMBER userSet_)
public:
    explicit DegitStandIn(QWidget* parent = nullptr) : QWidget(parent) {}
    QVariant Value() const { return value_; }
    void setValue(const QVariant& v) { value_ = v; update(); }
    int Keta() const { return keta_; }
    void setKeta(int k) { keta_ = (k < 1 || k > 15) ? 4 : k; resize(keta_ * 13, 20); }
    void ResetDegit(bool lit) { setValue(lit ? QVariant(QString(keta_, QLatin1Char('8'))) : QVariant(QString())); }
    int ShowSetDlg() { return 0; }

signals:
    void DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override { emit DblClick(); }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), fromBgr(back_));
        p.setPen(fromBgr(degitFore_));
        const QString t = value_.toString();
        const bool blank = t.trimmed().isEmpty() || (zeroMode_ == 0 && t == QLatin1String("0"));
        if (!blank) p.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, t.right(keta_));
    }

private:
    QVariant value_ = 0;
    int keta_ = 4, fillZero_ = 0, zeroMode_ = 0, shift_ = 0, degitSize_ = 0, degitStyle_ = 0;
    uint baseFore_ = 0x969696, degitFore_ = 0x72D2F8, back_ = 0x808080;
    bool userSet_ = true;
};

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

using DegitCell = DegitStandIn;
using ChimeiDisplay = ChimeiStandIn;

}  // namespace fb::board
