#pragma once
// The fare board window: a frameless, shaped window with the panel picture as background, fifty
// fare cells under ticket-number captions, the stop-name display and the (hidden) clock cells.

#include "board/BoardParts.h"
#include "settings/Records.h"

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPoint>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

namespace fb::board {

// A ticket-number caption. A visible caption takes the presses on it, so they never drag the board.
class SeiriLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
};

class BoardWindow : public QWidget {
    Q_OBJECT
public:
    explicit BoardWindow(QWidget* parent = nullptr);
    ~BoardWindow() override;

    // The parts, by their index in the board's arrays (0 is the hidden spare).
    SegmentDisplay* Degit(int i) const { return degit_.at(i); }
    QLabel* lblSeiriNum(int i) const { return caption_.at(i); }
    StopNameDisplay* ChimeiCtl() const { return chimei_; }
    SegmentDisplay* TimeDegit(int i) const { return time_.at(i); }
    QTimer* Timer1() const { return timer_; }
    QLabel* imgRes(int i) const { return imgRes_.at(i); }

    // The pictures held by imgRes(0..2); 0 starts with the built-in panel.
    QImage imgResPicture(int i) const { return pictures_.at(i); }
    void setImgResPicture(int i, const QImage& img);

    // The window's background picture, drawn unscaled from the top-left on the window's grey.
    QImage picture() const { return picture_; }
    void setPicture(const QImage& img);
    static QColor windowGrey();
    // Whether the background is the model's own panel picture (not a user picture).
    bool showsBuiltInPanel() const { return !picture_.isNull() && picture_.cacheKey() == builtInKey_; }

    // Model set-up.
    void ZeroFareCells();
    void ModelPictures();  // imgRes(0) becomes the background and is copied into imgRes(1), (2)

    // Ticket-number captions.
    void SeirikenNumSet(int style, int padZero);
    void setCaptionsVisible(bool visible);
    void setCaptionColour(Colour bgr);  // captions 1..50

    // Shape and position.
    void shapeWindow();
    void DeleteRgn();
    bool hasPartRegions() const { return !header_.isEmpty() || !body_.isEmpty(); }
    void GetFormInfo(FormInfoRecord& info) const;
    void SetFormInfo(const FormInfoRecord& info);

    // The digit settings of one cell, copied to all fifty on confirmation.
    void DegitDblClick(int i);
    // How the settings dialog of a cell is shown (its result; 1 confirms) and how the control
    // panel is locked meanwhile; both replaceable, for tests.
    std::function<int(SegmentDisplay*)> showSetDlg;
    std::function<void(bool)> setPanelEnabled;
    // How a failure while writing the captions is reported (title, text).
    std::function<void(const QString&, const QString&)> showCritical;

    void clockTick();
    bool dragging() const { return dragging_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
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
};

}  // namespace fb::board
