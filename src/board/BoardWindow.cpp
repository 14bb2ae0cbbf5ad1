#include "board/BoardWindow.h"

#include "board/BoardLayout.h"
#include "board/PanelPicture.h"
#include "board/TicketNumbers.h"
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

QString designCaption(int t) { return ticketNumberText((t - 1) % kColumns + 1, false); }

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

    showSetDlg = [](SegmentDisplay* cell) { return cell->ShowSetDlg(); };
    showCritical = [this](const QString& title, const QString& text) {
        QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, this);
        box.exec();
    };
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

void BoardWindow::ZeroFareCells() {
    for (int t = 1; t <= kCellCount; ++t) degit_[t]->setProperty("Value", 0);
}

void BoardWindow::ModelPictures() {
    setPicture(pictures_[0]);
    setImgResPicture(1, pictures_[0]);
    setImgResPicture(2, pictures_[0]);
}

void BoardWindow::SeirikenNumSet(int style, int padZero) {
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

void BoardWindow::GetFormInfo(FormInfoRecord& info) const {
    info.BoardLeft = x() * kTwipsPerPixel;
    info.BoardTop = y() * kTwipsPerPixel;
}

void BoardWindow::SetFormInfo(const FormInfoRecord& info) {
    move(pixelsFromTwips(info.BoardLeft), pixelsFromTwips(info.BoardTop));
}

void BoardWindow::DegitDblClick(int i) {
    SegmentDisplay* cell = degit_.at(i);
    if (!cell->property("UserSet").toBool()) return;
    if (setPanelEnabled) setPanelEnabled(false);
    if (showSetDlg(cell) == 1) {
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
    }
    if (setPanelEnabled) setPanelEnabled(true);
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
