#include "board/BoardWindow.h"

#include "board/BoardLayout.h"
#include "board/PanelPicture.h"
#include "board/PanelPictureFile.h"
#include "board/TicketNumbers.h"
#include "controls/segment/SegmentDisplay.h"
#include "controls/stopname/LanguageFaces.h"
#include "controls/stopname/StopNameDisplay.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/QtColour.h"
#include "ui/WindowPlace.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QTime>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <utility>

namespace fb::board {

namespace {

QString designCaption(int t) { return ticketNumberText((t - 1) % kCellColumns + 1, false); }

const QRect kBoardRect(0, 0, kBoardWidth, kBoardHeight);
// Where the surface waits while the window shows its picture scaled: out of the window, still
// shown, so that its parts keep their state, take their updates and render as they always do.
const QPoint kOffstage(-2 * kBoardWidth, 0);

}  // namespace

// The board at its own size, holding every part; paints the background.
class BoardWindow::Surface final : public QWidget {
public:
    explicit Surface(BoardWindow& board) : QWidget(&board), board_(board) {
        setObjectName(QStringLiteral("boardSurface"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(kBoardRect);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        board_.paintBoard(p);
    }

private:
    BoardWindow& board_;
};

BoardWindow::BoardWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Form1"));
    setFixedSize(kBoardWidth, kBoardHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    surface_ = new Surface(*this);

    const QFont captionFont = ui::fontFor(QString::fromUtf8(ui::kFacePGothic), 16, true);
    for (int t = 0; t <= kCellCount; ++t) {
        auto* cap = new SeiriLabel(surface_);
        cap->setObjectName(QStringLiteral("lblSeiriNum_%1").arg(t));
        cap->setGeometry(captionRect(t));
        cap->setAlignment(Qt::AlignCenter);
        cap->setFont(captionFont);
        cap->setText(t == 0 ? QString() : designCaption(t));
        optionCaption_[static_cast<size_t>(t)] = cap->text();
        QPalette pal = cap->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        cap->setPalette(pal);
        cap->hide();
        caption_[t] = cap;

        auto* cell = new controls::SegmentDisplay(surface_);
        cell->setObjectName(QStringLiteral("Degit_%1").arg(t));
        cell->setGeometry(degitRect(t));
        cell->setProperty("DegitStyle", 1);
        if (t == 0) {
            cell->setProperty("DegitStyle", 0);
            cell->hide();
        } else {
            connect(cell, &controls::SegmentDisplay::DblClick, this, [this, t] { DegitDblClick(t); });
        }
        degit_[t] = cell;
    }

    chimei_ = new controls::StopNameDisplay(surface_);
    chimei_->setObjectName(QStringLiteral("ChimeiCtl"));
    chimei_->setGeometry(chimeiRect());
    chimei_->setProperty("BackColor", 0x00404040u);
    chimei_->setProperty("ForeColor", 0x0080C0FFu);

    for (int i = 0; i < 2; ++i) {
        auto* cell = new controls::SegmentDisplay(surface_);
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
        auto* holder = new QLabel(surface_);
        holder->setObjectName(QStringLiteral("imgRes_%1").arg(i));
        holder->setGeometry(imgResRect(i));
        holder->setAttribute(Qt::WA_TransparentForMouseEvents);
        imgRes_[i] = holder;
        setImgResPicture(i, pictures_[i]);
    }

    sentReading_ = reading();

    // Everything the board shows comes from the surface's parts: their own repaints, and their
    // moves, sizes, showing and hiding.
    for (controls::SegmentDisplay* c : degit_)
        connect(c, &controls::SegmentDisplay::pictureChanged, this, [this, c] { touchPart(c); });
    for (controls::SegmentDisplay* c : time_)
        connect(c, &controls::SegmentDisplay::pictureChanged, this, [this, c] { touchPart(c); });
    connect(chimei_, &controls::PlainStopNameDisplay::pictureChanged, this, [this] { touchPart(chimei_); });
    turnTimer_ = new QTimer(this);
    turnTimer_->setSingleShot(true);
    turnTimer_->setTimerType(Qt::PreciseTimer);
    connect(turnTimer_, &QTimer::timeout, this, &BoardWindow::turnLanguage);
    connect(chimei_, &controls::PlainStopNameDisplay::passEnded, this, [this] {
        turn_.passEnded();
        scheduleTurn();
    });
    for (QObject* child : surface_->children()) child->installEventFilter(this);
    shown_ = QImage(kBoardWidth, kBoardHeight, QImage::Format_RGB32);
    shown_.fill(Qt::black);
    shownPending_ = kBoardRect;

    // A monitor unplugged under a full-screen board: back to the board's window.
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { setFullScreenBoard(false); });
}

BoardWindow::~BoardWindow() = default;

QColor BoardWindow::windowGrey() { return QColor(0xF0, 0xF0, 0xF0); }

void BoardWindow::setImgResPicture(int i, const QImage& img) {
    pictures_.at(i) = img;
    imgRes_.at(i)->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
}

void BoardWindow::setPicture(const QImage& img) {
    picture_ = img;
    surface_->update();
    touch(kBoardRect);
}

void BoardWindow::showCritical(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, this);
    ui::runDialog(box);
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
    shownLanguage_ = name.isEmpty() ? QString() : QStringLiteral("ja");
    shownText_ = nextIsShown_ ? QString::fromUtf8("次は") + name : name;
    turnMode_ = chimei_->TsugiwaMode();

    startTurn();
    scheduleTurn();
    noteChange();
}

void BoardWindow::startTurn() {
    // Every name starts in Japanese; the other languages follow when the stop has names in them.
    std::vector<controls::chimei::LanguageTurn::Line> lines;
    if (!shownName_.isEmpty() && languages_.size() > 1 && stopNames_) {
        lines.push_back({QStringLiteral("ja"), shownName_});
        const auto others = stopNames_(shownName_);
        for (const QString& code : languages_)
            for (const auto& l : others)
                if (l.language == code && code != QLatin1String("ja")) lines.push_back(l);
    }
    turn_.start(std::move(lines), qint64{languageSeconds_} * 1000000, chimei_->now());
    turn_.setScrolls(chimei_->nameScrolls());
}

void BoardWindow::setLanguages(const QStringList& languages, int seconds) {
    QStringList chosen{QStringLiteral("ja")};
    for (const QString& code : controls::chimei::turnLanguages())
        if (code != QLatin1String("ja") && languages.contains(code)) chosen << code;
    const int s = std::clamp(seconds, controls::chimei::kMinLanguageSeconds, controls::chimei::kMaxLanguageSeconds);
    if (chosen == languages_ && s == languageSeconds_) return;
    languages_ = chosen;
    languageSeconds_ = s;
    // At once: the name shown starts its turn again, in Japanese.
    if (shownName_.isEmpty()) return;
    const bool inJapanese = shownLanguage_ == QLatin1String("ja");
    startTurn();
    if (!inJapanese) showLine({QStringLiteral("ja"), shownName_});
    scheduleTurn();
}

void BoardWindow::turnLanguage() {
    if (turn_.advanceTo(chimei_->now())) showLine(turn_.line());
    scheduleTurn();
}

void BoardWindow::showLine(const controls::chimei::LanguageTurn::Line& line) {
    const bool prefix = turnMode_ != 0;
    if (line.language == QLatin1String("ja")) {
        // The name's own prefix mode (none on the first row), whatever the mode is now.
        const std::int16_t now = chimei_->TsugiwaMode();
        const QSignalBlocker quiet(chimei_);
        chimei_->setTsugiwaMode(turnMode_);
        chimei_->SetChimei(line.name);
        chimei_->setTsugiwaMode(now);
        shownText_ = prefix ? QString::fromUtf8("次は") + line.name : line.name;
    } else {
        chimei_->showInLanguage(line.language, line.name, prefix);
        const auto* face = controls::chimei::languageFace(line.language);
        shownText_ = prefix && face ? face->prefix + QLatin1Char(' ') + line.name : line.name;
    }
    shownLanguage_ = line.language;
    turn_.setScrolls(chimei_->nameScrolls());
    touchPart(chimei_);
    noteChange();
}

void BoardWindow::scheduleTurn() {
    const qint64 due = turn_.nextDueUs();
    if (due < 0) {
        turnTimer_->stop();
        return;
    }
    const qint64 waitUs = due - chimei_->now();
    turnTimer_->start(static_cast<int>(std::clamp<qint64>((waitUs + 999) / 1000, 0, 60000)));
}

std::int16_t BoardWindow::nextIsMode() const { return chimei_->TsugiwaMode(); }
void BoardWindow::setNextIsMode(std::int16_t mode) { chimei_->setTsugiwaMode(mode); }

void BoardWindow::stopClock() {
    timer_->stop();
    for (controls::SegmentDisplay* cell : time_) cell->setValue(QString());
}

void BoardWindow::restartClockIfShown() {
    // The cell's own visibility, whether or not the board window is on screen at the moment.
    if (time_[0]->isVisibleTo(this)) timer_->start();
}

void BoardWindow::setScrollSpeed(qint16 speed) { chimei_->setSpeed(speed); }
void BoardWindow::setScrollStartWait(qint32 ms) { chimei_->setScrollStartWait(ms); }

// Look ---------------------------------------------------------------------------------------------

void BoardWindow::setDigitColours(base::Colour back, base::Colour unlit, base::Colour lit) {
    for (int t = 1; t <= kCellCount; ++t) {
        degit_[t]->setBackColor(back);
        degit_[t]->setBaseForeColor(unlit);
        degit_[t]->setDegitForeColor(lit);
    }
    for (controls::SegmentDisplay* cell : time_) {
        cell->setBackColor(back);
        cell->setBaseForeColor(unlit);
        cell->setDegitForeColor(lit);
    }
}

void BoardWindow::setStopNameBackColor(base::Colour colour) { chimei_->setBackColor(colour); }
void BoardWindow::setStopNameForeColor(base::Colour colour) { chimei_->setForeColor(colour); }
void BoardWindow::setStopNameFontMode(std::int16_t mode) { chimei_->setFontMode(mode); }
void BoardWindow::setStopNameBold(bool bold) { chimei_->setFontBold(bold); }
void BoardWindow::setNextIsColor(base::Colour colour) { chimei_->setTsugiwaColor(colour); }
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

views::BoardReading BoardWindow::reading() const {
    views::BoardReading r;
    r.stopName = shownName_;
    r.nextIsShown = nextIsShown_;
    r.language = shownLanguage_;
    r.shown = shownText_;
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
    views::BoardReading now = reading();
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
        for (int t = 1; t <= kCellCount; ++t) {
            if (texts[t]) optionCaption_[static_cast<size_t>(t)] = *texts[t];
        }
        applyCaptions();
    } catch (const std::bad_alloc&) {
        showCritical(QStringLiteral("エラー！"), seirikenFailureText(7, QStringLiteral("メモリが不足しています。")));
    } catch (const std::exception& e) {
        showCritical(QStringLiteral("エラー！"), seirikenFailureText(51, QString::fromLocal8Bit(e.what())));
    }
}

void BoardWindow::setCaptionsVisible(bool visible) {
    optionCaptionsShown_ = visible;
    applyCaptions();
}

void BoardWindow::showRouteCaptions(const QStringList& texts) {
    const QStringList now = texts.size() == kCellCount ? texts : QStringList();
    if (now == routeCaptions_) return;
    routeCaptions_ = now;
    applyCaptions();
}

void BoardWindow::applyCaptions() {
    const QString gothic = QString::fromUtf8(ui::kFacePGothic);
    const QFont numbers = ui::fontFor(gothic, 16, true);
    const bool route = !routeCaptions_.isEmpty();
    for (int t = 1; t <= kCellCount; ++t) {
        QLabel* cap = caption_[t];
        QString text = route ? routeCaptions_.at(t - 1) : optionCaption_[static_cast<size_t>(t)];
        QFont font = numbers;
        // A stop's name, in the largest size that fits its strip.
        const bool name =
            route && std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isDigit() && !c.isSpace(); });
        if (name) {
            const int room = captionRect(t).width() - 2;
            for (int pt = 10; pt >= 5; --pt) {
                font = ui::fontFor(gothic, pt, pt >= 8);
                if (QFontMetrics(font).horizontalAdvance(text) <= room) break;
            }
            text = QFontMetrics(font).elidedText(text, Qt::ElideRight, room);
        }
        cap->setFont(font);
        cap->setText(text);
        cap->setVisible(route ? !text.isEmpty() : optionCaptionsShown_);
    }
    // The strips under the captions are the surface's own painting.
    const QRect strips = captionRect(1).united(captionRect(kCellCount));
    surface_->update(strips);
    touch(strips);
}

void BoardWindow::setCaptionColour(base::Colour bgr) {
    const QColor c = ui::toQColor(bgr);
    for (int t = 1; t <= kCellCount; ++t) {
        QPalette pal = caption_[t]->palette();
        pal.setColor(QPalette::WindowText, c);
        caption_[t]->setPalette(pal);
    }
}

void BoardWindow::shapeWindow() {
    header_ = headerRgn();
    body_ = bodyRgn();
    shaped_ = true;
    applyShape();
    update();
}

void BoardWindow::applyShape() {
    if (fullScreen_)
        clearMask();
    else if (shaped_)
        setMask(placement_.toWindow(boardShape()));
}

void BoardWindow::DeleteRgn() {
    header_ = QRegion();
    body_ = QRegion();
}

// The window's top-left corner whatever the factor; during full screen, the place it goes back to.
settings::FormInfoRecord BoardWindow::GetFormInfo() const {
    const QPoint at = fullScreen_ ? windowedPos_ : ui::windowPlace(*this);
    settings::FormInfoRecord info;
    info.BoardLeft = at.x() * base::kTwipsPerPixel;
    info.BoardTop = at.y() * base::kTwipsPerPixel;
    return info;
}

void BoardWindow::SetFormInfo(const settings::FormInfoRecord& info) {
    const QPoint at(base::pixelsFromTwips(info.BoardLeft), base::pixelsFromTwips(info.BoardTop));
    if (fullScreen_)
        windowedPos_ = at;
    else
        ui::placeWindow(*this, at);
}

settings::DigitFormat BoardWindow::digitFormat(int cell) const {
    if (cell < 1 || cell > kCellCount) return {};
    const controls::SegmentDisplay* d = degit_[cell];
    return {d->Shift(), d->ZeroMode(), d->FillZero()};
}

void BoardWindow::setDigitFormat(int cell, const settings::DigitFormat& f) {
    if (cell < 1 || cell > kCellCount) return;
    controls::SegmentDisplay* d = degit_[cell];
    d->setZeroMode(f.ZeroMode);
    d->setShift(f.Shift);
    d->setFillZero(f.FillZero);
}

void BoardWindow::DegitDblClick(int i) {
    controls::SegmentDisplay* cell = degit_.at(i);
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

void BoardWindow::paintBoard(QPainter& p) const {
    p.fillRect(kBoardRect, windowGrey());
    if (picture_.isNull()) return;
    p.drawImage(0, 0, picture_);
    // The built-in panel prints sample stop names in the caption strips; a shown caption covers
    // its strip, so the ticket number reads on a plain strip.
    if (showsBuiltInPanel()) {
        for (int t = 1; t <= kCellCount; ++t) {
            // An imported route's board carries none of the sample's stops, even on its unused cells.
            if (!caption_[t]->isHidden() || !routeCaptions_.isEmpty()) paintCaptionStrip(p, t, false);
        }
    }
}

void BoardWindow::paintEvent(QPaintEvent* e) {
    // At its own size the surface is the window's whole content.
    if (placement_.isPlain()) return;
    renderPending();
    // Full screen, what the shape cuts away is black like the rest around the board.
    const QRegion board = fullScreen_ && shaped_ ? placement_.toWindow(boardShape()) : QRegion(placement_.boardArea());
    const QRegion inBoard = e->region().intersected(board);
    // On screen the squares go straight into the window's backing image (a scroll step at four
    // times is 1.5 MB a frame); painted anywhere else, or on a screen with its own pixel ratio,
    // they are drawn from a scaled copy.
    QPoint offset;
    auto* target = dynamic_cast<QImage*>(redirected(&offset));
    if (target && target->devicePixelRatio() == 1.0 && takesScaledPixels(target->format())) {
        for (const QRect& r : inBoard)
            scaleNearest(shown_, placement_.boardPixelsUnder(r), *target, placement_.origin + offset, placement_.factor,
                         r.translated(offset));
    } else {
        scalePending();
        QPainter p(this);
        for (const QRect& r : inBoard) p.drawImage(r.topLeft(), scaled_, r.translated(-placement_.origin));
    }
    const QRegion outside = e->region().subtracted(board);
    if (!outside.isEmpty()) {
        QPainter p(this);
        for (const QRect& r : outside) p.fillRect(r, Qt::black);
    }
}

// The picture ---------------------------------------------------------------------------------------

void BoardWindow::touchPart(const QWidget* part) {
    if (!part->isHidden()) touch(part->geometry());
}

void BoardWindow::touch(const QRect& area) {
    const QRect r = area.intersected(kBoardRect);
    if (r.isEmpty()) return;
    shownPending_ += r;
    // Told at once: a mirror gathers what it is told and renders it when it sends a frame.
    emit shownPictureChanged(QRegion(r));
    if (!placement_.isPlain()) scheduleFlush();
}

void BoardWindow::scheduleFlush() {
    if (flushPending_) return;
    flushPending_ = true;
    QMetaObject::invokeMethod(this, &BoardWindow::flushChanges, Qt::QueuedConnection);
}

// Once per turn of the event loop, while the board is shown larger: what the parts repainted is
// rendered at the board's own size and compared, and only the pixels that differ are scaled and
// repainted. At its own size nothing is rendered until the picture is asked for.
void BoardWindow::flushChanges() {
    flushPending_ = false;
    if (placement_.isPlain()) return;
    renderPending();
    const QRegion repaint = std::exchange(toRepaint_, QRegion());
    if (!repaint.isEmpty()) update(placement_.toWindow(repaint));
}

void BoardWindow::renderPending() {
    if (shownPending_.isEmpty()) return;
    const QRegion pending = std::exchange(shownPending_, QRegion());
    QRegion changed;
    for (const QRect& r : pending) changed += renderArea(r);
    if (changed.isEmpty() || placement_.isPlain()) return;
    if (!scaled_.isNull()) scaledPending_ += changed;
    toRepaint_ += changed;
    scheduleFlush();  // rendered for a paint: the rest of the window at the next turn
}

QRegion BoardWindow::renderArea(const QRect& r) {
    if (scratch_.width() < r.width() || scratch_.height() < r.height())
        scratch_ = QImage(r.size().expandedTo(scratch_.size()), QImage::Format_RGB32);
    // A scroll step changes the stop-name display alone, which paints every pixel of its own: it
    // is drawn by itself, straight from the display (a widget's render would first go through every
    // part of the window for pending moves). Other parts that cover the area alone are rendered
    // alone; anything else with the board around it.
    QWidget* part = soleOpaquePartOver(r);
    if (part == chimei_) {
        QPainter p(&scratch_);
        p.translate(chimei_->pos() - r.topLeft());
        chimei_->paintShown(p, r.translated(-chimei_->pos()));
    } else if (part) {
        part->render(&scratch_, QPoint(0, 0), QRegion(r.translated(-part->pos())), QWidget::DrawChildren);
    } else {
        surface_->render(&scratch_, QPoint(0, 0), QRegion(r), QWidget::DrawChildren);
    }
    // Row by row, the span that differs from what was shown (the gaps between rows of dots stay).
    QList<QRect> rows;
    for (int y = 0; y < r.height(); ++y) {
        const auto* now = reinterpret_cast<const quint32*>(scratch_.constScanLine(y));
        auto* was = reinterpret_cast<quint32*>(shown_.scanLine(r.top() + y)) + r.left();
        int x0 = 0;
        while (x0 < r.width() && now[x0] == was[x0]) ++x0;
        if (x0 == r.width()) continue;
        int x1 = r.width() - 1;
        while (now[x1] == was[x1]) --x1;
        std::memcpy(was + x0, now + x0, static_cast<size_t>(x1 - x0 + 1) * 4);
        rows.push_back(QRect(r.left() + x0, r.top() + y, x1 - x0 + 1, 1));
    }
    QRegion changed;
    changed.setRects(rows.constData(), static_cast<int>(rows.size()));
    return changed;
}

QWidget* BoardWindow::soleOpaquePartOver(const QRect& area) const {
    // The topmost part shown over the area: when it is opaque and covers all of the area, nothing
    // below it shows there.
    const QObjectList& parts = surface_->children();
    for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
        auto* w = qobject_cast<QWidget*>(*it);
        if (!w || w->isHidden() || !w->geometry().intersects(area)) continue;
        return w->testAttribute(Qt::WA_OpaquePaintEvent) && w->geometry().contains(area) ? w : nullptr;
    }
    return nullptr;
}

void BoardWindow::scalePending() {
    renderPending();
    const QSize size = QSize(kBoardWidth, kBoardHeight) * placement_.factor;
    if (scaled_.size() != size) {
        scaled_ = QImage(size, QImage::Format_RGB32);
        scaledPending_ = kBoardRect;
    }
    const QRegion pending = std::exchange(scaledPending_, QRegion());
    for (const QRect& r : pending) scaleNearest(shown_, r, scaled_, QPoint(0, 0), placement_.factor, scaled_.rect());
}

const QImage& BoardWindow::shownPicture() {
    renderPending();
    return shown_;
}

bool BoardWindow::eventFilter(QObject* watched, QEvent* e) {
    auto* part = qobject_cast<QWidget*>(watched);
    if (!part || part->parentWidget() != surface_) return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::Show:
    case QEvent::Hide: touch(part->geometry()); break;
    // A hidden part shows nothing whatever its place, size or look (and takes its pending moves
    // and sizes when the surface is rendered).
    case QEvent::PaletteChange:
    case QEvent::FontChange:
        if (!part->isHidden()) touch(part->geometry());
        break;
    case QEvent::Move:
        if (!part->isHidden()) {
            touch(QRect(static_cast<QMoveEvent*>(e)->oldPos(), part->size()));
            touch(part->geometry());
        }
        break;
    case QEvent::Resize:
        if (!part->isHidden()) {
            touch(QRect(part->pos(), static_cast<QResizeEvent*>(e)->oldSize()));
            touch(part->geometry());
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, e);
}

// Factor and full screen --------------------------------------------------------------------------

void BoardWindow::setZoom(int factor) {
    const int f = clampZoom(factor);
    if (f == zoom_) return;
    zoom_ = f;
    if (!fullScreen_) applyPlacement();
    emit zoomChanged(zoom_);
}

void BoardWindow::applyPlacement() {
    if (fullScreen_) {
        placement_ = centredPlacement(size(), fullScreenFactor(size()));
    } else {
        placement_ = BoardPlacement{QPoint(0, 0), zoom_};
        setFixedSize(kBoardWidth * zoom_, kBoardHeight * zoom_);
    }
    surface_->move(placement_.isPlain() ? QPoint(0, 0) : kOffstage);
    if (placement_.isPlain()) {
        // Not needed at its own size.
        scaled_ = QImage();
        scaledPending_ = QRegion();
        toRepaint_ = QRegion();
    }
    applyShape();
    update();
}

QScreen* BoardWindow::fullScreenTarget() const {
    if (!fullScreenScreen_.isEmpty()) {
        for (QScreen* s : QGuiApplication::screens())
            if (s->name() == fullScreenScreen_) return s;
    }
    if (QScreen* s = QGuiApplication::screenAt(frameGeometry().center())) return s;
    return screen();
}

void BoardWindow::setFullScreenBoard(bool on) {
    if (on == fullScreen_) return;
    dragging_ = false;
    pressedPart_.clear();
    if (on) {
        QScreen* target = fullScreenTarget();
        windowedPos_ = ui::windowPlace(*this);
        fullScreen_ = true;
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // The geometry first, for window systems without a window manager to do it.
        if (target) setGeometry(target->geometry());
        applyPlacement();
        setWindowState(windowState() | Qt::WindowFullScreen);
    } else {
        fullScreen_ = false;
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        applyPlacement();
        ui::placeWindow(*this, windowedPos_);
    }
    emit fullScreenChanged(fullScreen_);
}

void BoardWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The window system may give full screen its own size.
    if (fullScreen_) applyPlacement();
}

void BoardWindow::keyPressEvent(QKeyEvent* e) {
    switch (boardKeyFor(e->key(), e->modifiers())) {
    case BoardKey::ZoomIn:
        if (!fullScreen_) setZoom(zoom_ + 1);
        break;
    case BoardKey::ZoomOut:
        if (!fullScreen_) setZoom(zoom_ - 1);
        break;
    case BoardKey::ZoomReset:
        if (!fullScreen_) setZoom(1);
        break;
    case BoardKey::ToggleFullScreen: setFullScreenBoard(!fullScreen_); break;
    case BoardKey::LeaveFullScreen:
        if (!fullScreen_) {
            QWidget::keyPressEvent(e);
            return;
        }
        setFullScreenBoard(false);
        break;
    case BoardKey::None: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

// Mouse ------------------------------------------------------------------------------------------------

QWidget* BoardWindow::partAt(QPoint board) const {
    if (!kBoardRect.contains(board)) return nullptr;
    return surface_->childAt(board);
}

void BoardWindow::forward(QWidget* part, QMouseEvent* e) {
    const QPointF local = placement_.toBoardF(e->position()) - QPointF(part->mapTo(surface_, QPoint(0, 0)));
    QMouseEvent moved(e->type(), local, local, e->globalPosition(), e->button(), e->buttons(), e->modifiers(),
                      e->pointingDevice());
    // A part that ignores it passes it up to the surface and on to the window: there it ends.
    forwarding_ = true;
    QCoreApplication::sendEvent(part, &moved);
    forwarding_ = false;
    e->accept();
}

bool BoardWindow::pressOnPart(QMouseEvent* e) {
    if (forwarding_) {
        e->accept();
        return true;
    }
    QWidget* part = partAt(placement_.toBoard(e->position()));
    if (!part || placement_.isPlain()) return false;
    pressedPart_ = part;
    forward(part, e);
    return true;
}

void BoardWindow::mousePressEvent(QMouseEvent* e) {
    // Presses that reach the window itself are on its background (cells, visible captions and the
    // stop-name display take their own), but a child that lets a press through must not drag.
    if (pressOnPart(e)) return;
    if (e->button() != Qt::LeftButton || partAt(placement_.toBoard(e->position())) != nullptr || fullScreen_) {
        e->ignore();
        return;
    }
    e->accept();
    if (QWindow* w = windowHandle(); w && w->startSystemMove()) return;
    dragging_ = true;
    dragOffset_ = e->globalPosition().toPoint() - pos();
}

void BoardWindow::mouseDoubleClickEvent(QMouseEvent* e) {
    if (pressOnPart(e)) return;
    mousePressEvent(e);
}

void BoardWindow::mouseMoveEvent(QMouseEvent* e) {
    if (forwarding_) {
        e->accept();
        return;
    }
    if (pressedPart_) {
        forward(pressedPart_, e);
        return;
    }
    if (!dragging_) return;
    if (!(e->buttons() & Qt::LeftButton)) {
        dragging_ = false;
        return;
    }
    move(e->globalPosition().toPoint() - dragOffset_);
}

void BoardWindow::mouseReleaseEvent(QMouseEvent* e) {
    if (forwarding_) {
        e->accept();
        return;
    }
    if (pressedPart_) {
        QPointer<QWidget> part = pressedPart_;
        if (e->buttons() == Qt::NoButton) pressedPart_.clear();
        if (part) forward(part, e);
        return;
    }
    if (e->button() == Qt::LeftButton) dragging_ = false;
}

}  // namespace fb::board
