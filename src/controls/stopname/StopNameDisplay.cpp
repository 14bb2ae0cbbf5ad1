#include "controls/stopname/StopNameDisplay.h"

#include "base/Cp932.h"
#include "controls/stopname/LanguageFaces.h"
#include "ui/Fonts.h"
#include "ui/QtColour.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

namespace fb::controls {

using namespace chimei;

// The display as the scroll sequence sees it.
class PlainStopNameDisplay::Target final : public ScrollTarget {
public:
    explicit Target(PlainStopNameDisplay& c) : c_(c) {}
    qint16 speed() const override { return c_.Speed(); }
    void setSpeed(qint16 s) override { c_.storeSpeed(s); }
    qint32 scrollStartWait() const override { return c_.ScrollStartWait(); }
    int canvasWidth() const override { return c_.canvasWidth(); }
    int canvasLeft() const override { return c_.canvasLeft(); }
    void setCanvasLeft(int left) override { c_.setCanvasLeftInternal(left); }

private:
    PlainStopNameDisplay& c_;
};

namespace {

// The display's state copied, to look ahead without touching it.
struct Snapshot final : ScrollTarget {
    qint16 s;
    qint32 wait;
    int width;
    int left;
    Snapshot(qint16 sp, qint32 w, int wd, int l) : s(sp), wait(w), width(wd), left(l) {}
    qint16 speed() const override { return s; }
    void setSpeed(qint16 v) override { s = v; }
    qint32 scrollStartWait() const override { return wait; }
    int canvasWidth() const override { return width; }
    int canvasLeft() const override { return left; }
    void setCanvasLeft(int l) override { left = l; }
};

qint64 monotonicMicros() {
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t.nsecsElapsed() / 1000;
}

}  // namespace

PlainStopNameDisplay::PlainStopNameDisplay(QWidget* parent)
    : QWidget(parent), canvas_(kFrameWidth, kCanvasHeight, QImage::Format_RGB32),
      target_(std::make_unique<Target>(*this)), clock_(&monotonicMicros) {
    resize(kFrameWidth, kCanvasHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    clearCanvas();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &PlainStopNameDisplay::runDueSteps);
}

PlainStopNameDisplay::~PlainStopNameDisplay() = default;

void PlainStopNameDisplay::clearCanvas() {
    if (!canvas_.isNull()) canvas_.fill(ui::toQRgb(backColor_));
}

void PlainStopNameDisplay::setCanvasLeftInternal(int left) {
    if (left == canvasLeft_) return;
    canvasLeft_ = left;
    // A scroll step paints at its end, at once, instead of going round the event loop again.
    if (stepping_)
        moved_ = true;
    else
        repaintShown();
}

void PlainStopNameDisplay::SetChimei(const QString& text) {
    // Steps that fell due before this call belong to the name shown until now.
    catchUp();
    clearCanvas();
    repaintShown();
    nameScrolls_ = false;
    // The empty text leaves a running scroll going, over the blank canvas.
    if (text.isEmpty()) return;

    // The canvas grows with the name; a name past the limit is drawn up to it (cut on a byte pair,
    // so the cells drawn are the same as without the cut).
    QByteArray encoded = base::cp932::encode(text).bytes;
    if (encoded.size() > kMaxNameBytes) encoded.truncate(kMaxNameBytes);
    const Layout l = layoutFor(encoded.size(), prefixShown());
    setCanvasLeftInternal(l.canvasLeft);
    if (canvas_.width() != l.canvasWidth) canvas_ = QImage(l.canvasWidth, kCanvasHeight, QImage::Format_RGB32);
    clearCanvas();
    if (prefixShown()) drawPrefix();

    // Pieces are cut by byte pairs: a half-width character shifts the cutting of what follows.
    for (int i = 1; i <= l.pieces; ++i) {
        const qsizetype at = qsizetype{2} * (i - 1);
        if (at >= encoded.size()) break;
        const qint64 x = qint64{l.firstX} + qint64{l.pitch} * (i - 1);
        if (x > canvas_.width()) break;
        DrawDot54(static_cast<qint32>(x), 0, base::cp932::decode(encoded.mid(at, 2)));
    }

    scroll_.requestStop();
    if (l.scrolls) {
        scroll_.start(scrollKind(), *target_, clock_());
    }
    nameScrolls_ = l.scrolls;
    passesSeen_ = scroll_.passes();
    scheduleTimer();
}

void PlainStopNameDisplay::showLaidOut(int width, int left, bool scrolls, const std::function<void(QImage&)>& draw) {
    catchUp();
    setCanvasLeftInternal(left);
    const int w = std::max(width, kFrameWidth);
    if (canvas_.width() != w) canvas_ = QImage(w, kCanvasHeight, QImage::Format_RGB32);
    clearCanvas();
    draw(canvas_);
    repaintShown();
    scroll_.requestStop();
    if (scrolls) scroll_.start(scrollKind(), *target_, clock_());
    nameScrolls_ = scrolls;
    passesSeen_ = scroll_.passes();
    scheduleTimer();
}

void PlainStopNameDisplay::DrawDot54(qint32 x, qint32 y, const QString& piece) {
    glyph_.clear();
    // A double-byte character cut in half by the byte pairs draws nothing of itself.
    QString p = piece;
    p.remove(QChar(QChar::ReplacementCharacter));
    if (p.isEmpty()) return;
    p = replacedPiece(p);
    glyph_.setFace(QString::fromUtf8(faceFor(fontMode_, firstCharCode(p))));
    glyph_.setBold(fontBold_);
    glyph_.render(p);
    stampDots(canvas_, x, y, glyph_, foreColor_);
    repaintShown();
}

void PlainStopNameDisplay::Refresh() { repaintShown(); }

void PlainStopNameDisplay::repaintShown() {
    update();
    emit pictureChanged();
}

void PlainStopNameDisplay::setClock(Clock clock) { clock_ = clock ? std::move(clock) : Clock(&monotonicMicros); }

void PlainStopNameDisplay::runDueSteps() {
    stepping_ = true;
    moved_ = false;
    scroll_.advanceTo(clock_(), *target_);
    stepping_ = false;
    if (moved_) {
        repaint();
        emit pictureChanged();
    }
    scheduleTimer();
    if (scroll_.passes() > passesSeen_) {
        passesSeen_ = scroll_.passes();
        emit passEnded();
    }
}

// Steps that move the canvas by less than a pixel change nothing on the screen; the timer sleeps
// through them and the catch-up runs them when it wakes, at their own times and speeds.
qint64 PlainStopNameDisplay::nextVisibleStepUs() const {
    Snapshot snap(speed_, scrollStartWait_, canvas_.width(), canvasLeft_);
    ScrollSequence ahead = scroll_;
    qint64 due = ahead.nextDueUs();
    for (int i = 0; i < kStepsPerSecond; ++i) {
        const int before = snap.left;
        const qint64 d = ahead.stepOnce(snap);
        if (d < 0 || snap.left != before) break;
        due += d;
    }
    return due;
}

void PlainStopNameDisplay::scheduleTimer() {
    if (!scroll_.running()) {
        timer_.stop();
        return;
    }
    const qint64 waitUs = nextVisibleStepUs() - clock_();
    const qint64 ms = waitUs <= 0 ? 0 : (waitUs + 999) / 1000;
    timer_.start(static_cast<int>(std::min<qint64>(ms, 60000)));
}

// Steps already due ran with the settings they had; a new speed or pause applies from now on.
void PlainStopNameDisplay::catchUp() {
    if (scroll_.running()) scroll_.advanceTo(clock_(), *target_);
}

void PlainStopNameDisplay::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    paintShown(p, event->rect());
}

void PlainStopNameDisplay::paintShown(QPainter& p, const QRect& area) const {
    // The frame is 58 high and shows through below the 56-high canvas, which sits one pixel up.
    const QRect canvasRect(canvasLeft_, -1, canvas_.width(), canvas_.height());
    QRect shown = canvasRect.intersected(area).intersected(QRect(0, 0, kFrameWidth, kFrameHeight));
    if (canvas_.isNull()) shown = QRect();
    // Only what the canvas leaves uncovered is filled: the rest is drawn over in full.
    const QColor back = ui::toQColor(backColor_);
    for (const QRect& r : QRegion(area) - shown) p.fillRect(r, back);
    if (!shown.isEmpty()) p.drawImage(shown, canvas_, shown.translated(-canvasRect.topLeft()));
}

// The painting sets its own colours and draws no text: the widget's palette and font are not
// looked up for every frame of a scroll.
void PlainStopNameDisplay::initPainter(QPainter*) const {}

void PlainStopNameDisplay::setBackColor(quint32 colour) {
    backColor_ = colour;
    clearCanvas();
    repaintShown();
    changed();
}

void PlainStopNameDisplay::setForeColor(quint32 colour) {
    foreColor_ = colour;
    changed();
}

void PlainStopNameDisplay::setSpeed(qint16 speed) {
    catchUp();
    storeSpeed(speed);
    scheduleTimer();
}

void PlainStopNameDisplay::storeSpeed(qint16 speed) {
    speed_ = speed;
    changed();
}

void PlainStopNameDisplay::setScrollStartWait(qint32 ms) {
    catchUp();
    scrollStartWait_ = ms;
    changed();
    scheduleTimer();
}

void PlainStopNameDisplay::setMode(qint16 mode) {
    mode_ = mode;
    changed();
}

void PlainStopNameDisplay::setAppearance(qint16 appearance) {
    appearance_ = appearance;
    changed();
}

void PlainStopNameDisplay::setFontMode(qint16 mode) {
    fontMode_ = mode;
    changed();
}

void PlainStopNameDisplay::setFontBold(bool bold) {
    fontBold_ = bold;
    changed();
}

std::vector<PlainStopNameDisplay::Default> PlainStopNameDisplay::defaults() const {
    return {{"BackColor", QVariant::fromValue<quint32>(0x808080)},
            {"ForeColor", QVariant::fromValue<quint32>(0x00BEFF)},
            {"Speed", QVariant::fromValue<qint16>(5)},
            {"ScrollStartWait", QVariant::fromValue<qint32>(1500)},
            {"Mode", QVariant::fromValue<qint16>(0)},
            {"Appearance", QVariant::fromValue<qint16>(1)},
            {"FontMode", QVariant::fromValue<qint16>(0)},
            {"FontBold", QVariant::fromValue(false)}};
}

QVariantMap PlainStopNameDisplay::storedProperties() const {
    QVariantMap out;
    for (const auto& d : defaults()) {
        const QVariant v = property(d.name);
        if (v != d.value) out.insert(QString::fromLatin1(d.name), v);
    }
    return out;
}

namespace {

template <typename T>
T storedValue(const QVariantMap& stored, const char* name, T fallback) {
    const auto it = stored.constFind(QString::fromLatin1(name));
    if (it == stored.constEnd()) return fallback;
    bool ok = false;
    const qlonglong v = it->toLongLong(&ok);
    if (!ok) return fallback;
    if constexpr (std::is_same_v<T, bool>)
        return v != 0;
    else
        return static_cast<T>(v);
}

}  // namespace

void PlainStopNameDisplay::loadStoredProperties(const QVariantMap& stored) {
    backColor_ = storedValue<quint32>(stored, "BackColor", 0x808080);
    foreColor_ = storedValue<quint32>(stored, "ForeColor", 0x00BEFF);
    speed_ = storedValue<qint16>(stored, "Speed", 5);
    scrollStartWait_ = storedValue<qint32>(stored, "ScrollStartWait", 1500);
    mode_ = storedValue<qint16>(stored, "Mode", 0);
    appearance_ = storedValue<qint16>(stored, "Appearance", 1);
    fontMode_ = storedValue<qint16>(stored, "FontMode", 0);
    fontBold_ = storedValue<bool>(stored, "FontBold", false);
    clearCanvas();
    repaintShown();
}

// ---------------------------------------------------------------------------------------------

StopNameDisplay::StopNameDisplay(QWidget* parent) : PlainStopNameDisplay(parent) {}

void StopNameDisplay::setTsugiwaMode(qint16 mode) {
    tsugiwaMode_ = mode >= 0 && mode <= 2 ? mode : 0;
    changed();
}

void StopNameDisplay::setTsugiwaColor(quint32 colour) {
    tsugiwaColor_ = colour;
    changed();
}

void StopNameDisplay::setTsugiwaFontMode(qint16 mode) {
    tsugiwaFontMode_ = mode;
    changed();
}

void StopNameDisplay::setTsugiwaBold(bool bold) {
    tsugiwaBold_ = bold;
    changed();
}

void StopNameDisplay::DrawTsugiwa() {
    GlyphBox& g = box();
    QImage& canvas = canvasImage();
    g.clear();
    g.setPixelSize(kGlyphPixelSize);
    g.setTop(0);
    g.setBold(tsugiwaBold_);
    if (const char* face = prefixFaceTsugi(tsugiwaFontMode_)) g.setFace(QString::fromUtf8(face));
    g.render(QString::fromUtf8("次"));
    stampDots(canvas, 0, 0, g, tsugiwaColor_);

    g.clear();
    // The small 「は」 sits four rows lower so that it stands on the same line as 「次」.
    if (tsugiwaMode_ == 1) {
        g.setPixelSize(kSmallGlyphPixelSize);
        g.setTop(4);
    } else {
        g.setPixelSize(kGlyphPixelSize);
        g.setTop(0);
    }
    if (const char* face = prefixFaceHa(tsugiwaFontMode_)) g.setFace(QString::fromUtf8(face));
    g.setBold(tsugiwaBold_);
    g.render(QString::fromUtf8("は"));
    stampDots(canvas, kCell, 0, g, tsugiwaColor_);

    g.setPixelSize(kGlyphPixelSize);
    g.setTop(0);
    g.setBold(false);
    repaintShown();
}

namespace {

// Longest line drawn in another language, in characters (as the Japanese is cut at its bytes).
constexpr qsizetype kMaxLineChars = kMaxNameBytes / 2;

// Text of one language as dots, one pixel a dot, 18 rows: the font is found once for a line.
class LanguageDots {
public:
    LanguageDots(const LanguageFace& face, bool installed, bool bold)
        : font_(installed ? QFont(face.family)
                          // What is missing was said once; the Japanese family
                          // draws what it has.
                          : ui::fontFor(QString::fromUtf8(ui::kFaceGothic), face.pixelSize)),
          top_(face.top) {
        font_.setPixelSize(face.pixelSize);
        font_.setBold(bold);
        // A character the family lacks comes from another rather than not at all; never smoothed.
        font_.setStyleStrategy(QFont::NoAntialias);
        const QFontMetrics fm(font_);
        metrics_ = std::make_unique<QFontMetrics>(fm);
    }

    // As wide as the text runs.
    QImage of(const QString& text) const {
        const int width =
            std::clamp(metrics_->horizontalAdvance(text), 1, static_cast<int>(kMaxLineChars) * kGlyphBox * 2);
        QImage img(width, kGlyphBox, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setFont(font_);
        p.setPen(Qt::black);
        p.drawText(0, top_ + metrics_->ascent(), text);
        return img;
    }

private:
    QFont font_;
    int top_;
    std::unique_ptr<QFontMetrics> metrics_;
};

}  // namespace

void StopNameDisplay::showInLanguage(const QString& language, const QString& name, bool prefix) {
    const LanguageFace* face = languageFace(language);
    if (!face) {
        SetChimei(name);
        return;
    }
    if (name.isEmpty()) {
        SetChimei(QString());
        return;
    }
    if (face->inCells) {
        showInCells(*face, name, prefix);
        return;
    }
    const QImage nameDots = LanguageDots(*face, installed(*face), FontBold()).of(name.left(kMaxLineChars));
    const QImage prefixDots = prefix ? LanguageDots(*face, installed(*face), tsugiwaBold_).of(face->prefix) : QImage();
    const int namePx = nameDots.width() * kDotPitch;
    const int prefixPx = prefix ? (prefixDots.width() + kPrefixGapDots) * kDotPitch : 0;
    const int total = prefixPx + namePx;
    const bool scrolls = total > kFrameWidth;
    // Short, the name stands centred on the room the prefix leaves.
    const int nameX = scrolls ? prefixPx : prefixPx + (kFrameWidth - prefixPx - namePx) / 2;
    const quint32 fore = ForeColor();
    const quint32 prefixColour = tsugiwaColor_;
    showLaidOut(total, scrolls ? kFrameWidth : 0, scrolls, [&](QImage& canvas) {
        if (prefix) stampImageDots(canvas, 0, 0, prefixDots, prefixColour);
        stampImageDots(canvas, nameX, 0, nameDots, fore);
    });
}

bool StopNameDisplay::installed(const LanguageFace& face) {
    const auto it = installed_.constFind(face.family);
    if (it != installed_.constEnd()) return *it;
    return *installed_.insert(face.family, familyInstalled(face.family));
}

void StopNameDisplay::showInCells(const LanguageFace& face, const QString& name, bool prefix) {
    QStringList chars;
    for (const uint c : name.left(kMaxLineChars).toUcs4())
        chars << QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
    const auto n = static_cast<int>(chars.size());
    const auto p = prefix ? static_cast<int>(face.prefix.size()) : 0;
    int firstX = 0, pitch = kCell, width = kFrameWidth, left = 0;
    bool scrolls = false;
    if (!prefix) {
        // Without a prefix the cells stand where the Japanese name's would.
        const Layout l = layoutFor(qsizetype{2} * n, false);
        firstX = l.firstX;
        pitch = l.pitch;
        width = l.canvasWidth;
        left = l.canvasLeft;
        scrolls = l.scrolls;
    } else if ((p + n) * kCell <= kFrameWidth) {
        // The name centred on the room the prefix's cells leave.
        firstX = p * kCell + (kFrameWidth - (p + n) * kCell) / 2;
    } else {
        firstX = p * kCell;
        width = (p + n) * kCell;
        left = kFrameWidth;
        scrolls = true;
    }
    const quint32 fore = ForeColor();
    const quint32 prefixColour = tsugiwaColor_;
    const bool bold = FontBold();
    const bool prefixBold = tsugiwaBold_;
    const bool there = installed(face);
    showLaidOut(width, left, scrolls, [&](QImage& canvas) {
        if (p > 0) {
            const LanguageDots prefixDots(face, there, prefixBold);
            for (int i = 0; i < p; ++i)
                stampImageDots(canvas, i * kCell, 0, prefixDots.of(face.prefix.mid(i, 1)), prefixColour);
        }
        const LanguageDots nameDots(face, there, bold);
        for (int i = 0; i < n; ++i) stampImageDots(canvas, firstX + pitch * i, 0, nameDots.of(chars[i]), fore);
    });
}

std::vector<PlainStopNameDisplay::Default> StopNameDisplay::defaults() const {
    auto d = PlainStopNameDisplay::defaults();
    d.push_back({"TsugiwaMode", QVariant::fromValue<qint16>(0)});
    d.push_back({"TsugiwaColor", QVariant::fromValue<quint32>(0x79B9FF)});
    d.push_back({"TsugiwaFontMode", QVariant::fromValue<qint16>(0)});
    d.push_back({"TsugiwaBold", QVariant::fromValue(false)});
    return d;
}

void StopNameDisplay::loadStoredProperties(const QVariantMap& stored) {
    PlainStopNameDisplay::loadStoredProperties(stored);
    // Stored values are taken as they are, without the check the property applies.
    tsugiwaMode_ = storedValue<qint16>(stored, "TsugiwaMode", 0);
    tsugiwaColor_ = storedValue<quint32>(stored, "TsugiwaColor", 0x79B9FF);
    tsugiwaFontMode_ = storedValue<qint16>(stored, "TsugiwaFontMode", 0);
    tsugiwaBold_ = storedValue<bool>(stored, "TsugiwaBold", false);
}

}  // namespace fb::controls
