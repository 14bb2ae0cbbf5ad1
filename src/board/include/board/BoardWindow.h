#pragma once
// The fare board window: a frameless, shaped window with the panel picture as background, fifty
// fare cells under ticket-number captions, the stop-name display and the (hidden) clock cells.
// Its parts are its own: the rest of the program drives it through BoardView and the methods
// below, and reads back what it shows; tests find a part by its object name.

#include "settings/Records.h"
#include "views/BoardView.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPoint>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>

namespace fb {
class SegmentDisplay;
class StopNameDisplay;
}  // namespace fb

namespace fb::board {

// A ticket-number caption. A visible caption takes the presses on it, so they never drag the board.
class SeiriLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
};

class BoardWindow : public QWidget, public BoardView {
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
    void setCaptionColour(Colour bgr) override;  // captions 1..50
    void setDigitColours(Colour back, Colour unlit, Colour lit) override;
    void setStopNameBackColor(Colour colour) override;
    void setStopNameForeColor(Colour colour) override;
    void setStopNameFontMode(std::int16_t mode) override;
    void setStopNameBold(bool bold) override;
    void setNextIsColor(Colour colour) override;
    void setNextIsFontMode(std::int16_t mode) override;
    void setNextIsBold(bool bold) override;
    void showBuiltInPanel(int state) override;
    int showPanelPicture(const QString& path) override;
    FormInfoRecord GetFormInfo() const override;
    void SetFormInfo(const FormInfoRecord& info) override;
    DigitFormat digitFormat(int cell) const override;
    void setDigitFormat(int cell, const DigitFormat& format) override;

    // The scrolling of long stop names: the speed and the pause between passes (the control
    // panel's two scroll bars).
    void setScrollSpeed(qint16 speed);
    void setScrollStartWait(qint32 ms);

    // What the board shows now; readingChanged() follows every change of it.
    BoardReading reading() const;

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

protected:
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // The digit settings of one cell, copied to all fifty on confirmation.
    void DegitDblClick(int i);
    void setImgResPicture(int i, const QImage& img);
    void showCritical(const QString& title, const QString& text);
    // Something shown may have changed: compare at the next turn.
    void noteChange();
    void sendReadingIfChanged();

    std::array<SegmentDisplay*, 51> degit_{};
    std::array<QLabel*, 51> caption_{};
    std::array<SegmentDisplay*, 2> time_{};
    std::array<QLabel*, 3> imgRes_{};
    std::array<QImage, 3> pictures_;
    StopNameDisplay* chimei_ = nullptr;
    QTimer* timer_ = nullptr;
    QImage picture_;
    qint64 builtInKey_ = 0;
    QRegion header_;
    QRegion body_;
    bool dragging_ = false;
    QPoint dragOffset_;
    QString shownName_;
    bool nextIsShown_ = false;
    BoardReading sentReading_;
    bool readingPending_ = false;
};

}  // namespace fb::board
