#pragma once
// A row of seven-segment digit places: every place shows a dim "8", the value is lit over it,
// right-aligned. The face is drawn into a kept image once per change and only copied on paint, so
// fifty cells cost nothing while the board is idle.

#include "controls/segment/SegmentFace.h"
#include "controls/segment/SegmentText.h"

#include <QImage>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <cstdint>

namespace fb::controls {

class SegmentDisplay : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ Value WRITE setValue)
    Q_PROPERTY(qint16 Keta READ Keta WRITE setKeta)
    Q_PROPERTY(qint16 FillZero READ FillZero WRITE setFillZero)
    Q_PROPERTY(qint16 ZeroMode READ ZeroMode WRITE setZeroMode)
    Q_PROPERTY(qint16 Shift READ Shift WRITE setShift)
    Q_PROPERTY(qint16 DegitSize READ DegitSize WRITE setDegitSize)
    Q_PROPERTY(qint16 DegitStyle READ DegitStyle WRITE setDegitStyle)
    Q_PROPERTY(quint32 BaseForeColor READ BaseForeColor WRITE setBaseForeColor)
    Q_PROPERTY(quint32 DegitForeColor READ DegitForeColor WRITE setDegitForeColor)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(bool UserSet READ UserSet WRITE setUserSet)

public:
    static constexpr base::Colour kDefaultBaseForeColor = 0x00969696;
    static constexpr base::Colour kDefaultDegitForeColor = 0x0072D2F8;
    static constexpr base::Colour kDefaultBackColor = 0x00808080;

    explicit SegmentDisplay(QWidget* parent = nullptr);

    QVariant Value() const { return value_; }
    qint16 Keta() const { return keta_; }
    qint16 FillZero() const { return fillZero_; }
    qint16 ZeroMode() const { return zeroMode_; }
    qint16 Shift() const { return shift_; }
    qint16 DegitSize() const { return degitSize_; }
    qint16 DegitStyle() const { return degitStyle_; }
    base::Colour BaseForeColor() const { return baseForeColor_; }
    base::Colour DegitForeColor() const { return degitForeColor_; }
    base::Colour BackColor() const { return backColor_; }
    bool UserSet() const { return userSet_; }

    // Kept exactly as given; redraws.
    void setValue(const QVariant& v);
    // Outside 1..15 becomes 4; resizes and redraws.
    void setKeta(qint16 v);
    // Any class but 1, 2, 3 becomes 0; resizes and redraws.
    void setDegitSize(qint16 v);
    void setDegitStyle(qint16 v);
    void setBaseForeColor(base::Colour c);
    void setDegitForeColor(base::Colour c);
    void setBackColor(base::Colour c);
    // These three take effect at the next redraw (callers set Value again).
    void setFillZero(qint16 v);  // at most Keta
    void setZeroMode(qint16 v);  // 4 and above become 0
    void setShift(qint16 v);     // clamped to 0..Keta-1
    void setUserSet(bool v);

    // Lamp test (every segment lit) or blank, keeping the three formats.
    void ResetDegit(bool lampTest);
    // The digit settings dialog for this cell; returns its result (1 = confirmed).
    std::int32_t ShowSetDlg();

    // Draws the face from the current properties into the kept image.
    void DrawDegit();
    const QImage& face() const { return face_; }
    // What the face shows: one character per place, left to right, a blank where nothing is lit.
    const QString& shownText() const { return shown_; }

    // Stored design: only values that differ from their defaults; loading stores without limits,
    // without resizing or redrawing, and applies BackColor to the surface.
    QVariantMap storedProperties() const;
    void loadStoredProperties(const QVariantMap& props);

    QSize sizeHint() const override;

signals:
    void DblClick();
    // What the control shows has changed (it has asked to be repainted): a container that shows
    // its picture elsewhere, scaled, takes it from here.
    void pictureChanged();
    // The container's stored design should pick up this property.
    void PropertyChanged(const char* name);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void resizeToClass();
    void markChanged(const char* name) { emit PropertyChanged(name); }

    QVariant value_ = 0;
    qint16 keta_ = 4;
    qint16 fillZero_ = 0;
    qint16 zeroMode_ = 0;
    qint16 shift_ = 0;
    qint16 degitSize_ = 0;
    qint16 degitStyle_ = 0;
    base::Colour baseForeColor_ = kDefaultBaseForeColor;
    base::Colour degitForeColor_ = kDefaultDegitForeColor;
    base::Colour backColor_ = kDefaultBackColor;
    bool userSet_ = true;
    segment::RenderProfile profile_;
    QImage face_;
    QString shown_;
};

}  // namespace fb::controls
