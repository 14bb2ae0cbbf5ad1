#include "board/BoardWindow.h"

#include "board/BoardLayout.h"
#include "board/PanelPicture.h"
#include "board/PanelPictureFile.h"
#include "board/TicketNumbers.h"
#include "controls/segment/SegmentDisplay.h"
#include "controls/stopname/StopNameDisplay.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/QtColour.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTime>
#include <QWindow>

#include <cmath>
#include <exception>

namespace fb::board {

namespace {

QString designCaption(int t) { return ticketNumberText((t - 1) % kCellColumns + 1, false); }

}  // namespace

BoardWindow::BoardWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Form1"));
    setFixedSize(kBoardWidth, kBoardHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);

    const QFont captionFont = platform::fontFor(QString::fromUtf8(platform::kFacePGothic), 16, true);
    for (int t = 0; t <= kCellCount; ++t) {
        auto* cap = new SeiriLabel(this);
        cap->setObjectName(QStringLiteral("lblSeiriNum_%1").arg(t));
        cap->setGeometry(captionRect(t));
        cap->setAlignment(Qt::AlignCenter);
        cap->setFont(captionFont);
        cap->setText(t == 0 ? QString() : designCaption(t));
        QPalette pal = cap->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        cap->setPalette(pal);
        cap->hide();
        caption_[t] = cap;

        auto* cell = new SegmentDisplay(this);
        cell->setObjectName(QStringLiteral("Degit_%1").arg(t));
        cell->setGeometry(degitRect(t));
        cell->setProperty("DegitStyle", 1);
        if (t == 0) {
            cell->setProperty("DegitStyle", 0);
            cell->hide();
        } else {
            connect(cell, &SegmentDisplay::DblClick, this, [this, t] { DegitDblClick(t); });
        }
        degit_[t] = cell;
    }

    chimei_ = new StopNameDisplay(this);
    chimei_->setObjectName(QStringLiteral("ChimeiCtl"));
    chimei_->setGeometry(chimeiRect());
    chimei_->setProperty("BackColor", 0x00404040u);
    chimei_->setProperty("ForeColor", 0x0080C0FFu);

    for (int i = 0; i < 2; ++i) {
        auto* cell = new SegmentDisplay(this);
        cell->setObjectName(QStringLiteral("TimeDegit_%1").arg(i));
        cell->setGeometry(timeDegitRect(i));
        cell->setProperty("Keta", 2);
        cell->setGeometry(timeDegitRect(i));
        cell->hide();
        time_[i] = cell;
    }

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &BoardWindow::clockTick);

    pictures_[0] = makePanelPicture();
    builtInKey_ = pictures_[0].cacheKey();
    for (int i = 0; i < 3; ++i) {
        auto* holder = new QLabel(this);
        holder->setObjectName(QStringLiteral("imgRes_%1").arg(i));
        holder->setGeometry(imgResRect(i));
        holder->setAttribute(Qt::WA_TransparentForMouseEvents);
        imgRes_[i] = holder;
        setImgResPicture(i, pictures_[i]);
    }

    sentReading_ = reading();
}

BoardWindow::~BoardWindow() = default;

QColor BoardWindow::windowGrey() { return QColor(0xF0, 0xF0, 0xF0); }

void BoardWindow::setImgResPicture(int i, const QImage& img) {
    pictures_.at(i) = img;
    imgRes_.at(i)->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
}

void BoardWindow::setPicture(const QImage& img) {
    picture_ = img;
    update();
}

void BoardWindow::showCritical(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, this);
    qxp::runDialog(box);
}

void BoardWindow::ZeroFareCells() {
    for (int t = 1; t <= kCellCount; ++t) degit_[t]->setProperty("Value", 0);
    noteChange();
}

// Cells and stop name ----------------------------------------------------------------------------

void BoardWindow::writeCell(int cell, const QVariant& value) {
    if (cell < 1 || cell > kCellCount) return;
    degit_[cell]->setValue(value);
    noteChange();
}

void BoardWindow::lampTestCell(int cell, bool lit) {
    if (cell < 1 || cell > kCellCount) return;
    degit_[cell]->ResetDegit(lit);
    noteChange();
}

void BoardWindow::showStopName(const QString& name) {
    chimei_->SetChimei(name);
    // The prefix is drawn with the name, in the mode of this moment.
    shownName_ = name;
    nextIsShown_ = !name.isEmpty() && chimei_->TsugiwaMode() != 0;
    noteChange();
}

std::int16_t BoardWindow::nextIsMode() const { return chimei_->TsugiwaMode(); }
void BoardWindow::setNextIsMode(std::int16_t mode) { chimei_->setTsugiwaMode(mode); }

void BoardWindow::stopClock() {
    timer_->stop();
    for (SegmentDisplay* cell : time_) cell->setValue(QString());
}

void BoardWindow::restartClockIfShown() {
    // The cell's own visibility, whether or not the board window is on screen at the moment.
    if (time_[0]->isVisibleTo(this)) timer_->start();
}

void BoardWindow::setScrollSpeed(qint16 speed) { chimei_->setSpeed(speed); }
void BoardWindow::setScrollStartWait(qint32 ms) { chimei_->setScrollStartWait(ms); }

// Look ---------------------------------------------------------------------------------------------

void BoardWindow::setDigitColours(Colour back, Colour unlit, Colour lit) {
    for (int t = 1; t <= kCellCount; ++t) {
        degit_[t]->setBackColor(back);
        degit_[t]->setBaseForeColor(unlit);
        degit_[t]->setDegitForeColor(lit);
    }
    for (SegmentDisplay* cell : time_) {
        cell->setBackColor(back);
        cell->setBaseForeColor(unlit);
        cell->setDegitForeColor(lit);
    }
}

void BoardWindow::setStopNameBackColor(Colour colour) { chimei_->setBackColor(colour); }
void BoardWindow::setStopNameForeColor(Colour colour) { chimei_->setForeColor(colour); }
void BoardWindow::setStopNameFontMode(std::int16_t mode) { chimei_->setFontMode(mode); }
void BoardWindow::setStopNameBold(bool bold) { chimei_->setFontBold(bold); }
void BoardWindow::setNextIsColor(Colour colour) { chimei_->setTsugiwaColor(colour); }
void BoardWindow::setNextIsFontMode(std::int16_t mode) { chimei_->setTsugiwaFontMode(mode); }
void BoardWindow::setNextIsBold(bool bold) { chimei_->setTsugiwaBold(bold); }

void BoardWindow::showBuiltInPanel(int state) {
    if (state >= 0 && state <= 2) setPicture(pictures_[static_cast<size_t>(state)]);
}

int BoardWindow::showPanelPicture(const QString& path) {
    QImage img;
    const int code = loadPanelPicture(path, img);
    if (code == 0) setPicture(img);
    return code;
}

// Read-back ----------------------------------------------------------------------------------------

BoardReading BoardWindow::reading() const {
    BoardReading r;
    r.stopName = shownName_;
    r.nextIsShown = nextIsShown_;
    for (int t = 1; t <= kCellCount; ++t) r.cells[static_cast<size_t>(t - 1)] = degit_[t]->shownText();
    return r;
}

void BoardWindow::noteChange() {
    if (readingPending_) return;
    readingPending_ = true;
    QTimer::singleShot(0, this, &BoardWindow::sendReadingIfChanged);
}

void BoardWindow::sendReadingIfChanged() {
    readingPending_ = false;
    BoardReading now = reading();
    if (now == sentReading_) return;
    sentReading_ = std::move(now);
    emit readingChanged();
}

void BoardWindow::ModelPictures() {
    setPicture(pictures_[0]);
    setImgResPicture(1, pictures_[0]);
    setImgResPicture(2, pictures_[0]);
}

void BoardWindow::SeirikenNumSet(std::int16_t style, std::int16_t padZero) {
    const auto texts = seirikenCaptions(style, padZero != 0);
    try {
        caption_[1]->setFont(platform::fontFor(QString::fromUtf8(platform::kFacePGothic), 16, true));
        for (int t = 1; t <= kCellCount; ++t) {
            if (texts[t]) caption_[t]->setText(*texts[t]);
        }
    } catch (const std::bad_alloc&) {
        showCritical(QStringLiteral("エラー！"), seirikenFailureText(7, QStringLiteral("メモリが不足しています。")));
    } catch (const std::exception& e) {
        showCritical(QStringLiteral("エラー！"), seirikenFailureText(51, QString::fromLocal8Bit(e.what())));
    }
}

void BoardWindow::setCaptionsVisible(bool visible) {
    for (int t = 1; t <= kCellCount; ++t) caption_[t]->setVisible(visible);
}

void BoardWindow::setCaptionColour(Colour bgr) {
    const QColor c = toQColor(bgr);
    for (int t = 1; t <= kCellCount; ++t) {
        QPalette pal = caption_[t]->palette();
        pal.setColor(QPalette::WindowText, c);
        caption_[t]->setPalette(pal);
    }
}

void BoardWindow::shapeWindow() {
    header_ = headerRgn();
    body_ = bodyRgn();
    setMask(header_.united(body_));
    update();
}

void BoardWindow::DeleteRgn() {
    header_ = QRegion();
    body_ = QRegion();
}

FormInfoRecord BoardWindow::GetFormInfo() const {
    FormInfoRecord info;
    info.BoardLeft = x() * kTwipsPerPixel;
    info.BoardTop = y() * kTwipsPerPixel;
    return info;
}

void BoardWindow::SetFormInfo(const FormInfoRecord& info) {
    move(pixelsFromTwips(info.BoardLeft), pixelsFromTwips(info.BoardTop));
}

DigitFormat BoardWindow::digitFormat(int cell) const {
    if (cell < 1 || cell > kCellCount) return {};
    const SegmentDisplay* d = degit_[cell];
    return {d->Shift(), d->ZeroMode(), d->FillZero()};
}

void BoardWindow::setDigitFormat(int cell, const DigitFormat& f) {
    if (cell < 1 || cell > kCellCount) return;
    SegmentDisplay* d = degit_[cell];
    d->setZeroMode(f.ZeroMode);
    d->setShift(f.Shift);
    d->setFillZero(f.FillZero);
}

void BoardWindow::DegitDblClick(int i) {
    SegmentDisplay* cell = degit_.at(i);
    if (!cell->property("UserSet").toBool()) return;
    emit cellSettingsShown(true);
    if (cell->ShowSetDlg() == 1) {
        const QVariant zeroMode = cell->property("ZeroMode");
        const QVariant shift = cell->property("Shift");
        const QVariant fillZero = cell->property("FillZero");
        for (int j = 1; j <= kCellCount; ++j) {
            const QVariant value = degit_[j]->property("Value");
            degit_[j]->setProperty("Shift", shift);
            degit_[j]->setProperty("FillZero", fillZero);
            degit_[j]->setProperty("ZeroMode", zeroMode);
            degit_[j]->setProperty("Value", value);
        }
        noteChange();
    }
    emit cellSettingsShown(false);
}

void BoardWindow::clockTick() {
    const QString now = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    time_[0]->setProperty("Value", now.mid(0, 2).toInt());
    time_[1]->setProperty("Value", now.mid(3, 2).toInt());
}

void BoardWindow::closeEvent(QCloseEvent* e) {
    // The board has no close box: a close request from the window system (Alt+F4) would leave the
    // program running without its board. It ends only through the control panel.
    e->ignore();
}

void BoardWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), windowGrey());
    if (picture_.isNull()) return;
    p.drawImage(0, 0, picture_);
    // The built-in panel prints sample stop names in the caption strips; a shown caption covers
    // its strip, so the ticket number reads on a plain strip.
    if (showsBuiltInPanel()) {
        for (int t = 1; t <= kCellCount; ++t) {
            if (!caption_[t]->isHidden()) paintCaptionStrip(p, t, false);
        }
    }
}

void BoardWindow::mousePressEvent(QMouseEvent* e) {
    // Presses that reach the window itself are on its background (cells, visible captions and the
    // stop-name display take their own), but a child that lets a press through must not drag.
    if (e->button() != Qt::LeftButton || childAt(e->position().toPoint()) != nullptr) {
        e->ignore();
        return;
    }
    e->accept();
    if (QWindow* w = windowHandle(); w && w->startSystemMove()) return;
    dragging_ = true;
    dragOffset_ = e->globalPosition().toPoint() - pos();
}

void BoardWindow::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_) return;
    if (!(e->buttons() & Qt::LeftButton)) {
        dragging_ = false;
        return;
    }
    move(e->globalPosition().toPoint() - dragOffset_);
}

void BoardWindow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) dragging_ = false;
}

}  // namespace fb::board
