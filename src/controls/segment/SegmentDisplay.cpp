/*
 * Draws a value as a row of segment digits and keeps the settings that shape it. The picture is
 * made ahead of time: DrawDegit formats the value into places and renders them into face_, and
 * paintEvent merely copies that image. Setters for the value, size, style and colours redraw at
 * once, whereas those for zero fill, zero mode and shift only store, and show at the next draw.
 * Loading stored properties bypasses the setters and their range checks.
 */
#include "controls/segment/SegmentDisplay.h"

#include "controls/segment/DigitSetDialog.h"
#include "ui/QtColour.h"

#include <QMouseEvent>
#include <QPainter>

namespace fb::controls {

SegmentDisplay::SegmentDisplay(QWidget* parent) : QWidget(parent), profile_(segment::currentRenderProfile()) {
    // Qt no longer clears the background, so paintEvent has to cover the whole widget itself,
    // filling first when the face is smaller.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resizeToClass();
    DrawDegit();
}

void SegmentDisplay::setValue(const QVariant& v) {
    value_ = v;
    markChanged("Value");
    DrawDegit();
}

void SegmentDisplay::setKeta(qint16 v) {
    // An out-of-range count becomes 4, not the nearest limit: 16 gives 4, not 15.
    keta_ = (v < 1 || v > 15) ? qint16(4) : v;
    markChanged("Keta");
    resizeToClass();
    DrawDegit();
}

void SegmentDisplay::setDegitSize(qint16 v) {
    degitSize_ = (v >= 1 && v <= 3) ? v : qint16(0);
    markChanged("DegitSize");
    resizeToClass();
    DrawDegit();
}

void SegmentDisplay::setDegitStyle(qint16 v) {
    degitStyle_ = v;
    markChanged("DegitStyle");
    DrawDegit();
}

void SegmentDisplay::setBaseForeColor(base::Colour c) {
    baseForeColor_ = c;
    markChanged("BaseForeColor");
    DrawDegit();
}

void SegmentDisplay::setDegitForeColor(base::Colour c) {
    degitForeColor_ = c;
    markChanged("DegitForeColor");
    DrawDegit();
}

void SegmentDisplay::setBackColor(base::Colour c) {
    backColor_ = c;
    markChanged("BackColor");
    DrawDegit();
}

void SegmentDisplay::setFillZero(qint16 v) {
    // Capped by the Keta of this moment, so set Keta first: with 4 places, 6 becomes 4.
    fillZero_ = std::min(v, keta_);
    markChanged("FillZero");
}

void SegmentDisplay::setZeroMode(qint16 v) {
    // Negative modes pass through; the settings dialog's preview uses -1 for no replacement.
    zeroMode_ = v < 4 ? v : qint16(0);
    markChanged("ZeroMode");
}

void SegmentDisplay::setShift(qint16 v) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow,
    // when a loaded Keta is 0 or less.
    shift_ = std::clamp<qint16>(v, 0, std::max<qint16>(0, keta_ - 1));
    markChanged("Shift");
}

void SegmentDisplay::setUserSet(bool v) {
    userSet_ = v;
    markChanged("UserSet");
}

// Replaces the value with blanks, or with an 8 in every place ("8888" for 4 places). The settings
// are zeroed first so that they cannot alter that text, then restored through setters that do not
// draw, so the picture stays until the next redraw.
void SegmentDisplay::ResetDegit(bool lampTest) {
    const qint16 shift = shift_, zeroMode = zeroMode_, fillZero = fillZero_;
    setShift(0);
    setZeroMode(0);
    setFillZero(0);
    setValue(lampTest ? QString(std::max<int>(0, keta_), QLatin1Char('8')) : QString());
    setShift(shift);
    setZeroMode(zeroMode);
    setFillZero(fillZero);
}

std::int32_t SegmentDisplay::ShowSetDlg() {
    // Copies go to the dialog because it answers through references; after a cancel they come back
    // unchanged.
    std::int16_t zeroMode = zeroMode_, shift = shift_, fillZero = fillZero_;
    const std::int32_t r = controls::Call_dlg100(this, keta_, zeroMode, shift, fillZero);
    // The dialog's answer is taken as it is, confirmed or not.
    zeroMode_ = zeroMode;
    shift_ = shift;
    fillZero_ = fillZero;
    DrawDegit();
    return r;
}

void SegmentDisplay::DrawDegit() {
    // Filled by position, and all four are integers, so a swapped pair would still compile. With 4
    // places, shift 1 and the other settings 0, the value 12 takes the two middle places.
    const segment::FormatParams p{keta_, fillZero_, zeroMode_, shift_};
    const std::u32string places = segment::placeChars(value_, p);
    shown_ = QString::fromUcs4(places.data(), static_cast<qsizetype>(places.size()));
    segment::drawFace(face_, places, degitStyle_, degitSize_, profile_.bold, profile_.charExtra,
                      {backColor_, baseForeColor_, degitForeColor_});
    update();
    emit pictureChanged();
}

void SegmentDisplay::resizeToClass() {
    const segment::SizeClass sc = segment::sizeClass(degitSize_);
    resize(keta_ * sc.placeWidth, sc.height);
}

QSize SegmentDisplay::sizeHint() const {
    const segment::SizeClass sc = segment::sizeClass(degitSize_);
    // Clamped because a loaded Keta is unchecked: 20 is hinted as 15 places.
    return {std::clamp<int>(keta_, 0, 15) * sc.placeWidth, sc.height};
}

void SegmentDisplay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (face_.width() < width() || face_.height() < height()) p.fillRect(rect(), ui::toQColor(backColor_));
    p.drawImage(0, 0, face_);
}

void SegmentDisplay::mouseDoubleClickEvent(QMouseEvent* e) {
    // Accepting keeps the double click from going on to the parent widget.
    e->accept();
    emit DblClick();
}

// Writes only what differs from the defaults. loadStoredProperties fills in absent keys, so its
// defaults must match the ones tested here.
QVariantMap SegmentDisplay::storedProperties() const {
    QVariantMap m;
    if (baseForeColor_ != kDefaultBaseForeColor) m.insert(QStringLiteral("BaseForeColor"), baseForeColor_);
    if (degitForeColor_ != kDefaultDegitForeColor) m.insert(QStringLiteral("DegitForeColor"), degitForeColor_);
    if (fillZero_ != 0) m.insert(QStringLiteral("FillZero"), fillZero_);
    if (zeroMode_ != 0) m.insert(QStringLiteral("ZeroMode"), zeroMode_);
    if (shift_ != 0) m.insert(QStringLiteral("Shift"), shift_);
    if (keta_ != 4) m.insert(QStringLiteral("Keta"), keta_);
    if (degitSize_ != 0) m.insert(QStringLiteral("DegitSize"), degitSize_);
    if (degitStyle_ != 0) m.insert(QStringLiteral("DegitStyle"), degitStyle_);
    // The number 0 is the default, whatever its width (the board writes 16-bit numbers); the text
    // "0" and False are not.
    const bool defaultValue = value_.typeId() != QMetaType::QString && value_.typeId() != QMetaType::Bool &&
                              segment::isNumeric(value_) && segment::numericValue(value_) == 0.0;
    if (!defaultValue) m.insert(QStringLiteral("Value"), value_);
    if (!userSet_) m.insert(QStringLiteral("UserSet"), userSet_);
    if (backColor_ != kDefaultBackColor) m.insert(QStringLiteral("BackColor"), backColor_);
    return m;
}

void SegmentDisplay::loadStoredProperties(const QVariantMap& props) {
    // The default serves only for an absent key. A stored value that does not convert gives 0, so
    // Keta can become 0 here.
    auto i16 = [&](const char* name, qint16 def) {
        const auto it = props.constFind(QLatin1String(name));
        return it == props.constEnd() ? def : static_cast<qint16>(it->toInt());
    };
    auto colour = [&](const char* name, base::Colour def) {
        const auto it = props.constFind(QLatin1String(name));
        return it == props.constEnd() ? def : static_cast<base::Colour>(it->toLongLong());
    };
    baseForeColor_ = colour("BaseForeColor", kDefaultBaseForeColor);
    degitForeColor_ = colour("DegitForeColor", kDefaultDegitForeColor);
    fillZero_ = i16("FillZero", 0);
    zeroMode_ = i16("ZeroMode", 0);
    shift_ = i16("Shift", 0);
    keta_ = i16("Keta", 4);
    degitSize_ = i16("DegitSize", 0);
    degitStyle_ = i16("DegitStyle", 0);
    value_ = props.value(QStringLiteral("Value"), 0);
    userSet_ = props.value(QStringLiteral("UserSet"), true).toBool();
    backColor_ = colour("BackColor", kDefaultBackColor);
    // The surface takes the colour, which wipes it; the face is drawn at the next change.
    face_.fill(ui::toQRgb(backColor_));
    update();
    emit pictureChanged();
}

}  // namespace fb::controls
