#pragma once
// The dot-matrix stop-name display of the board. Each character is rendered once into a glyph box
// and copied as 2 x 2 dots at a 3-pixel pitch into a persistent canvas; a long name then scrolls by
// moving the canvas inside the frame, driven by a timer, so SetChimei returns at once.
//
// PlainStopNameDisplay is the plain display; StopNameDisplay, the board's, can put 「次は」 in front
// of the name.

#include "controls/stopname/ChimeiRules.h"
#include "controls/stopname/ChimeiScroll.h"
#include "controls/stopname/GlyphBox.h"
#include "controls/stopname/LanguageFaces.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace fb::controls {

class PlainStopNameDisplay : public QWidget {
    Q_OBJECT
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor NOTIFY propertyChanged)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE setForeColor NOTIFY propertyChanged)
    Q_PROPERTY(qint16 Speed READ Speed WRITE setSpeed NOTIFY propertyChanged)
    Q_PROPERTY(qint32 ScrollStartWait READ ScrollStartWait WRITE setScrollStartWait NOTIFY propertyChanged)
    Q_PROPERTY(qint16 Mode READ Mode WRITE setMode NOTIFY propertyChanged)
    Q_PROPERTY(qint16 Appearance READ Appearance WRITE setAppearance NOTIFY propertyChanged)
    Q_PROPERTY(qint16 FontMode READ FontMode WRITE setFontMode NOTIFY propertyChanged)
    Q_PROPERTY(bool FontBold READ FontBold WRITE setFontBold NOTIFY propertyChanged)

public:
    // Monotonic time in microseconds; tests put a fake one in.
    using Clock = std::function<qint64()>;

    explicit PlainStopNameDisplay(QWidget* parent = nullptr);
    ~PlainStopNameDisplay() override;

    // Shows a stop name in place of whatever is shown; the empty text blanks the display. Returns
    // once the name is drawn; a long name then scrolls until the next non-empty name.
    void SetChimei(const QString& text);
    // Draws a piece of text as one 54 x 54 cell of dots with its top-left corner at (x, y).
    void DrawDot54(qint32 x, qint32 y, const QString& piece);
    void Refresh();

    quint32 BackColor() const { return backColor_; }
    void setBackColor(quint32 colour);
    quint32 ForeColor() const { return foreColor_; }
    void setForeColor(quint32 colour);
    qint16 Speed() const { return speed_; }
    void setSpeed(qint16 speed);
    qint32 ScrollStartWait() const { return scrollStartWait_; }
    void setScrollStartWait(qint32 ms);
    qint16 Mode() const { return mode_; }
    void setMode(qint16 mode);
    qint16 Appearance() const { return appearance_; }
    void setAppearance(qint16 appearance);
    qint16 FontMode() const { return fontMode_; }
    void setFontMode(qint16 mode);
    bool FontBold() const { return fontBold_; }
    void setFontBold(bool bold);

    // The stored design of an instance: the properties that differ from their defaults, under
    // their own names. Loading applies the colours and stores the rest; it draws nothing.
    QVariantMap storedProperties() const;
    virtual void loadStoredProperties(const QVariantMap& stored);

    const QImage& canvas() const { return canvas_; }
    int canvasLeft() const { return canvasLeft_; }
    int canvasWidth() const { return canvas_.width(); }
    // A scroll that a new name replaced ends at its next step, with the canvas at 0.
    bool isScrolling() const { return scroll_.running(); }
    // The name shown last is one that scrolls (whatever an earlier scroll still does).
    bool nameScrolls() const { return nameScrolls_; }
    // The display's clock now.
    qint64 now() const { return clock_(); }
    const chimei::ScrollSequence& scrollSequence() const { return scroll_; }
    const chimei::GlyphBox& glyphBox() const { return glyph_; }

    void setClock(Clock clock);
    // Runs the scroll steps that are due by the clock; the timer calls it.
    void runDueSteps();

    QSize sizeHint() const override { return {chimei::kFrameWidth, chimei::kCanvasHeight}; }

    // Paints area (in the display's own pixels) as its paint event does, onto any painter: a
    // container showing the display elsewhere takes each scroll step from here.
    void paintShown(QPainter& p, const QRect& area) const;

signals:
    // Some property was set (the window's stored design picks it up).
    void propertyChanged();
    // What the display shows has changed (it has asked to be repainted): a container that shows
    // its picture elsewhere, scaled, takes it from here.
    void pictureChanged();
    // The scrolling name has gone out of the frame once more (told after the step that did it).
    void passEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void initPainter(QPainter* painter) const override;

    // What StopNameDisplay changes.
    virtual chimei::ScrollSequence::Kind scrollKind() const { return chimei::ScrollSequence::Kind::D; }
    virtual bool prefixShown() const { return false; }
    virtual void drawPrefix() {}

    struct Default {
        const char* name;
        QVariant value;
    };
    virtual std::vector<Default> defaults() const;

    chimei::GlyphBox& box() { return glyph_; }
    QImage& canvasImage() { return canvas_; }
    void clearCanvas();
    // Shows a canvas of width, standing at left, drawn by draw on the back colour; it scrolls
    // when scrolls is set. What SetChimei does for a name laid out in cells, for any drawing.
    void showLaidOut(int width, int left, bool scrolls, const std::function<void(QImage&)>& draw);
    void changed() { emit propertyChanged(); }
    // Repaints and tells pictureChanged.
    void repaintShown();

private:
    class Target;
    void setCanvasLeftInternal(int left);
    void storeSpeed(qint16 speed);
    void catchUp();
    void scheduleTimer();
    qint64 nextVisibleStepUs() const;

    quint32 backColor_ = 0x808080;
    quint32 foreColor_ = 0x00BEFF;
    qint16 speed_ = 5;
    qint32 scrollStartWait_ = 1500;
    qint16 mode_ = 0;
    qint16 appearance_ = 1;
    qint16 fontMode_ = 0;
    bool fontBold_ = false;

    QImage canvas_;
    int canvasLeft_ = 0;
    bool nameScrolls_ = false;
    int passesSeen_ = 0;
    bool stepping_ = false;  // scroll steps are running: a move is painted once they are done
    bool moved_ = false;
    chimei::GlyphBox glyph_;
    chimei::ScrollSequence scroll_;
    std::unique_ptr<Target> target_;
    QTimer timer_;
    Clock clock_;
};

class StopNameDisplay : public PlainStopNameDisplay {
    Q_OBJECT
    Q_PROPERTY(qint16 TsugiwaMode READ TsugiwaMode WRITE setTsugiwaMode NOTIFY propertyChanged)
    Q_PROPERTY(quint32 TsugiwaColor READ TsugiwaColor WRITE setTsugiwaColor NOTIFY propertyChanged)
    Q_PROPERTY(qint16 TsugiwaFontMode READ TsugiwaFontMode WRITE setTsugiwaFontMode NOTIFY propertyChanged)
    Q_PROPERTY(bool TsugiwaBold READ TsugiwaBold WRITE setTsugiwaBold NOTIFY propertyChanged)

public:
    explicit StopNameDisplay(QWidget* parent = nullptr);

    // Draws 「次」 at x 0 and 「は」 at x 54 of the canvas in TsugiwaColor.
    void DrawTsugiwa();

    // Shows a stop's name in a language other than Japanese (chimei::languageFace), drawn as dots
    // from that language's family: with prefix, its word for 「次は」 in front in TsugiwaColor,
    // taking the room it needs. A short line stands centred; a long one scrolls as a long
    // Japanese name does. A language the board does not know is drawn as SetChimei draws.
    void showInLanguage(const QString& language, const QString& name, bool prefix);

    qint16 TsugiwaMode() const { return tsugiwaMode_; }
    void setTsugiwaMode(qint16 mode);  // outside 0..2 becomes 0
    quint32 TsugiwaColor() const { return tsugiwaColor_; }
    void setTsugiwaColor(quint32 colour);
    qint16 TsugiwaFontMode() const { return tsugiwaFontMode_; }
    void setTsugiwaFontMode(qint16 mode);
    bool TsugiwaBold() const { return tsugiwaBold_; }
    void setTsugiwaBold(bool bold);

protected:
    chimei::ScrollSequence::Kind scrollKind() const override { return chimei::ScrollSequence::Kind::DX; }
    bool prefixShown() const override { return tsugiwaMode_ != 0; }
    void drawPrefix() override { DrawTsugiwa(); }
    std::vector<Default> defaults() const override;

public:
    void loadStoredProperties(const QVariantMap& stored) override;

private:
    void showInCells(const chimei::LanguageFace& face, const QString& name, bool prefix);
    // Whether the face's family is there, asked of fontconfig once (a look-up costs more than the
    // drawing).
    bool installed(const chimei::LanguageFace& face);

    qint16 tsugiwaMode_ = 0;
    quint32 tsugiwaColor_ = 0x79B9FF;
    qint16 tsugiwaFontMode_ = 0;
    bool tsugiwaBold_ = false;
    QHash<QString, bool> installed_;
};

}  // namespace fb::controls
