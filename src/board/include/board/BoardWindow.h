#pragma once
// The fare board window: a frameless, shaped window with the panel picture as background, fifty
// fare cells under ticket-number captions, the stop-name display and the (hidden) clock cells.
// Its parts are its own: the rest of the program drives it through BoardView and the methods
// below, and reads back what it shows; tests find a part by its object name.
//
// The parts live on a surface of the board's own size. At factor 1 that surface is the window's
// content, painted as it always was. Larger, or full screen, the surface stays out of sight and the
// window shows its picture scaled by a whole factor, pixel for pixel, with the shape scaled alike;
// presses are handed to the part under them at the board's own size.

#include "board/BoardLayout.h"
#include "board/BoardZoom.h"
#include "controls/stopname/LanguageTurn.h"
#include "settings/Records.h"
#include "views/BoardView.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPoint>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QKeyEvent;
class QPainter;
class QResizeEvent;
class QScreen;

namespace fb::controls {
class SegmentDisplay;
class StopNameDisplay;
}  // namespace fb::controls

namespace fb::board {

// A ticket-number caption. A visible caption takes the presses on it, so they never drag the board.
class SeiriLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
};

class BoardWindow : public QWidget, public views::BoardView {
    Q_OBJECT
public:
    explicit BoardWindow(QWidget* parent = nullptr);
    ~BoardWindow() override;

    // BoardView
    void writeCell(int cell, const QVariant& value) override;
    void lampTestCell(int cell, bool lit) override;
    void showStopName(const QString& name) override;
    std::int16_t nextIsMode() const override;
    void setNextIsMode(std::int16_t mode) override;
    void stopClock() override;
    void restartClockIfShown() override;
    void setCaptionsVisible(bool visible) override;
    void SeirikenNumSet(std::int16_t style, std::int16_t padZero) override;
    void setCaptionColour(base::Colour bgr) override;  // captions 1..50

    // The captions of an imported route (50 texts, empty for a cell the route does not use) over
    // what the options say; they cover the sample stops the built-in panel prints. An empty list
    // gives the captions back to the options.
    void showRouteCaptions(const QStringList& texts);
    const QStringList& routeCaptions() const { return routeCaptions_; }
    void setDigitColours(base::Colour back, base::Colour unlit, base::Colour lit) override;
    void setStopNameBackColor(base::Colour colour) override;
    void setStopNameForeColor(base::Colour colour) override;
    void setStopNameFontMode(std::int16_t mode) override;
    void setStopNameBold(bool bold) override;
    void setNextIsColor(base::Colour colour) override;
    void setNextIsFontMode(std::int16_t mode) override;
    void setNextIsBold(bool bold) override;
    void showBuiltInPanel(int state) override;
    int showPanelPicture(const QString& path) override;
    settings::FormInfoRecord GetFormInfo() const override;
    void SetFormInfo(const settings::FormInfoRecord& info) override;
    settings::DigitFormat digitFormat(int cell) const override;
    void setDigitFormat(int cell, const settings::DigitFormat& format) override;

    // The scrolling of long stop names: the speed and the pause between passes (the control
    // panel's two scroll bars).
    void setScrollSpeed(qint16 speed);
    void setScrollStartWait(qint32 ms);

    // The languages the stop name turns through (controls::chimei::turnLanguages; Japanese always
    // comes first, unknown codes are left out) and the seconds each stands. Japanese alone, the
    // default, is the board as it always was. Takes effect at the next name shown.
    void setLanguages(const QStringList& languages, int seconds);
    QStringList languages() const { return languages_; }
    // The names of the stop the board names now in other languages (ja left out), asked for each
    // name shown: boardName is the name as the fare data give it. Nothing: no other language.
    using StopNames = std::function<std::vector<controls::chimei::LanguageTurn::Line>(const QString& boardName)>;
    void setStopNames(StopNames names) { stopNames_ = std::move(names); }
    // The turn of the name shown now (a line per language the stop has).
    const controls::chimei::LanguageTurn& languageTurn() const { return turn_; }
    // Moves the turn on when it is due by the display's clock; its timer calls it.
    void turnLanguage();

    // What the board shows now; readingChanged() follows every change of it.
    views::BoardReading reading() const;

    // The factor of the window, kMinZoom..kMaxZoom (Ctrl++, Ctrl+-, Ctrl+0); the top-left corner
    // stays where it is. Set during full screen it is the factor the window comes back at.
    int zoom() const { return zoom_; }
    void setZoom(int factor);
    // Full screen (F11; F11 or Esc leave it): the board at the largest whole factor that fits the
    // screen, centred on black. Leaving it brings back the factor and place of before.
    bool isFullScreenBoard() const { return fullScreen_; }
    void setFullScreenBoard(bool on);
    // The screen full screen uses, by name; empty or unknown: the screen the board is on.
    void setFullScreenScreen(const QString& name) { fullScreenScreen_ = name; }
    QString fullScreenScreen() const { return fullScreenScreen_; }
    // How the board's pixels lie in the window now.
    BoardPlacement placement() const { return placement_; }

    // The board exactly as the window paints it at factor 1 (before the shape), whatever the
    // factor; shownPictureChanged tells each part of it that a part of the board repaints, as it
    // does (render it later: the part may be in the middle of a change). The shape: the window's
    // at factor 1 once it is shaped, else empty.
    const QImage& shownPicture();
    QRegion shape() const { return shaped_ ? boardShape() : QRegion(); }

    // The pictures held by imgRes(0..2); 0 starts with the built-in panel.
    QImage imgResPicture(int i) const { return pictures_.at(i); }
    // The window's background picture, drawn unscaled from the top-left on the window's grey.
    QImage picture() const { return picture_; }
    void setPicture(const QImage& img);
    static QColor windowGrey();
    // Whether the background is the model's own panel picture (not a user picture).
    bool showsBuiltInPanel() const { return !picture_.isNull() && picture_.cacheKey() == builtInKey_; }

    // Model set-up.
    void ZeroFareCells();
    void ModelPictures();  // imgRes(0) becomes the background and is copied into imgRes(1), (2)

    // Shape and position.
    void shapeWindow();
    void DeleteRgn();
    bool hasPartRegions() const { return !header_.isEmpty() || !body_.isEmpty(); }

    // The clock cells take the time of day (Timer1).
    void clockTick();
    bool dragging() const { return dragging_; }

signals:
    // The digit settings dialog of a fare cell opens (true) and has closed (false); the control
    // panel is disabled meanwhile.
    void cellSettingsShown(bool shown);
    // What reading() gives has changed; sent once a change is complete, at the next turn of the
    // event loop, and only when the reading differs from the one last sent.
    void readingChanged();
    void zoomChanged(int factor);
    void fullScreenChanged(bool on);
    // In pixels of the board at factor 1.
    void shownPictureChanged(const QRegion& region);

protected:
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    class Surface;
    // The board's background: the picture on the window's grey, the caption strips.
    void paintBoard(QPainter& p) const;
    // Part of the board's picture changed (board pixels).
    void touch(const QRect& area);
    void touchPart(const QWidget* part);
    void scheduleFlush();
    void flushChanges();
    void renderPending();
    // Renders area of the board into the shown picture and gives the pixels that changed.
    QRegion renderArea(const QRect& area);
    void scalePending();
    QWidget* soleOpaquePartOver(const QRect& area) const;
    // Factor, full screen, shape and the surface's place, after any of them changed.
    void applyPlacement();
    void applyShape();
    QScreen* fullScreenTarget() const;
    // The part of the board under a board pixel; null on the background or outside.
    QWidget* partAt(QPoint board) const;
    // A mouse event handed to the part it landed on, at the board's own size.
    void forward(QWidget* part, QMouseEvent* e);
    // Scaled, the window takes every press and hands one on a part to it; true when it did, or
    // when the press is one it handed on, coming back up.
    bool pressOnPart(QMouseEvent* e);

    // The digit settings of one cell, copied to all fifty on confirmation.
    void DegitDblClick(int i);
    void setImgResPicture(int i, const QImage& img);
    void showCritical(const QString& title, const QString& text);
    // Something shown may have changed: compare at the next turn.
    void noteChange();
    void sendReadingIfChanged();
    // The captions as the options and an imported route's captions make them.
    void applyCaptions();

    // A line of the turn shown: Japanese through SetChimei in the prefix mode of the name, any other
    // drawn in its language.
    void showLine(const controls::chimei::LanguageTurn::Line& line);
    void startTurn();
    void scheduleTurn();

    Surface* surface_ = nullptr;
    std::array<controls::SegmentDisplay*, 51> degit_{};
    std::array<QLabel*, 51> caption_{};
    std::array<QString, 51> optionCaption_;  // the texts the options give, kept under a route's
    bool optionCaptionsShown_ = false;
    QStringList routeCaptions_;
    std::array<controls::SegmentDisplay*, 2> time_{};
    std::array<QLabel*, 3> imgRes_{};
    std::array<QImage, 3> pictures_;
    controls::StopNameDisplay* chimei_ = nullptr;
    QTimer* timer_ = nullptr;
    QImage picture_;
    qint64 builtInKey_ = 0;
    QRegion header_;
    QRegion body_;
    bool dragging_ = false;
    QPoint dragOffset_;
    QPointer<QWidget> pressedPart_;  // takes the mouse until the button is released
    bool forwarding_ = false;

    int zoom_ = 1;
    bool fullScreen_ = false;
    QString fullScreenScreen_;
    QPoint windowedPos_;  // where the board stood before full screen
    BoardPlacement placement_;
    bool shaped_ = false;
    QImage shown_;           // the board at factor 1
    QRegion shownPending_;   // repainted by the parts, not yet rendered into shown_
    QImage scratch_;         // one area rendered, to compare with shown_
    QImage scaled_;          // shown_ at the placement's factor, while not at its own size
    QRegion scaledPending_;  // changed in shown_, not yet scaled into scaled_
    QRegion toRepaint_;      // changed in shown_, not yet repainted in the window
    bool flushPending_ = false;
    QString shownName_;
    bool nextIsShown_ = false;
    QString shownLanguage_;
    QString shownText_;
    QStringList languages_{QStringLiteral("ja")};
    int languageSeconds_ = controls::chimei::kDefaultLanguageSeconds;
    StopNames stopNames_;
    controls::chimei::LanguageTurn turn_;
    std::int16_t turnMode_ = 0;  // the prefix mode the name was shown in
    QTimer* turnTimer_ = nullptr;
    views::BoardReading sentReading_;
    bool readingPending_ = false;
};

}  // namespace fb::board
