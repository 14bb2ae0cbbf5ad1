#pragma once
// The control panel 「集中操作盤」: the operator's console. This window creates every control at its
// place with its look and first state and keeps them to itself. It tells what the operator asked
// for through its signals and does what it is told through PanelView and the methods below; the
// board, the route and the tape are wired to it by the composition root. Tests find a control by
// its object name and click it as a person would.

#include "panel/PanelControl.h"
#include "settings/Records.h"
#include "views/PanelView.h"

#include <QImage>
#include <QLabel>
#include <QList>
#include <QListWidget>
#include <QMargins>
#include <QPoint>
#include <QWidget>

#include <array>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QMenu;
class QPushButton;
class QScrollBar;

namespace fb::base {
class WaitGate;
}  // namespace fb::base

namespace fb::panel {

// A digit list that shows one item at a time, like a thumbwheel: the wheel moves the choice by one.
class ThumbwheelList : public QListWidget {
    Q_OBJECT
public:
    explicit ThumbwheelList(QWidget* parent = nullptr);
    // The chosen item, -1 when none.
    int ListIndex() const { return currentRow(); }
    void setListIndex(int i);

protected:
    void wheelEvent(QWheelEvent* e) override;
    // A choice moved by the keys counts as a click, as one by the mouse or the wheel does.
    void keyPressEvent(QKeyEvent* e) override;
};

// The ticket preview; a right press offers the copy menu.
class PreviewBox : public QLabel {
    Q_OBJECT
public:
    explicit PreviewBox(QWidget* parent = nullptr) : QLabel(parent) {}
signals:
    void rightPressed(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

// The version text of the version button.
QString versionText(const QString& modelName, int year);

class ControlPanel : public QWidget, public views::PanelView {
    Q_OBJECT
public:
    // The gate of the program's waits: a close request during one waits its turn.
    explicit ControlPanel(base::WaitGate& waits, QWidget* parent = nullptr);
    ~ControlPanel() override;

    // The keypad keys take their rounded outline (once, when the panel loads).
    void shapeKeypad();

    // PanelView
    bool lateNight() const override;
    std::int16_t companyIndex() const override;
    void showKeypadEntry(const QString& route, const QString& section) override;
    void enableStepping() override;
    void lockForDisplayClear(bool locked) override;
    void clearPreview() override;
    void drawPreview(const views::TicketDrawArgs& args) override;
    void setPreviewSize(int width, int height) override;
    void clearCompanies() override;
    void addCompanies(const QString& pluginPath) override;
    int backlightIndex() const override;
    settings::CtrlDataRecord GetCtrlDataInfo() const override;
    void SetCtrlDataInfo(const settings::CtrlDataRecord& data) override;
    // Where the panel stands as the settings file keeps it (its home): the narrow panel's client
    // corner as the operator left it, without the shift an opened pane makes. A window manager
    // answers a move some time after it is asked for, and meanwhile the window may report a place
    // asked for before; so the panel's home is the one last given to placeHome() unless the window
    // stands somewhere the program never put it (the operator or the window manager moved it). A
    // move made by code (not reported by the window system) is a new home at once.
    QPoint homePlace() const;
    // Puts the panel at home; with the preview pane open it stands left of there as far as its frame
    // (as known now) would pass the right edge of its screen. Computed from home alone, so calling it
    // again, before or after a frame is known, never moves the home.
    void placeHome(QPoint home);
    // The frame around where placeHome() last put the window, with the frame as known now.
    QRect placedFrame() const;
    // While the window manager has not yet settled the window after a start, what the window reports
    // may lag behind what was asked: the home is then the one last given, whatever the window says.
    void setPlaceSettling(bool settling) { settling_ = settling; }

    // The tape group grpM_Tape: its caption, whether it is usable, whether its four buttons are.
    void showTapeGroup(const QString& caption, bool groupEnabled, bool buttonsEnabled);

    // Whether a switch (PanelControl::DisplayClear, LateNight) is on; false for any other control.
    bool isOn(PanelControl control) const;

    // What the ticket preview shows (its persistent picture).
    QImage previewImage() const { return preview_; }

signals:
    // Every press of a button, a switch or a digit list, by the mouse or programmatically (the run's,
    // a remote's, the console's, all through PanelDoor), before what the press does. pressed() comes
    // first, then operatorPressed() with the same control's object name ("Command2_1", "List2_3", ...).
    void pressed(fb::panel::PanelControl control);
    void operatorPressed(const QString& control);

    // 「リセット」 of the digit lists or of the keypad, with the route and section texts entered there.
    void routeEntered(const QString& routeText, const QString& sectionText);
    // A keypad key: 0..9 the digits, 10 「系統」, 11 「区間」.
    void keypadKeyPressed(int key);
    // A route digit list (List2) or a section digit list (List3) was turned.
    void routeDigitTurned();
    void sectionDigitTurned();
    // 「データ戻し」 (0) or 「データ送り」 (1).
    void stepPressed(int index);
    // 「表示消去」 pressed into the state given.
    void displayClearPressed(bool set);
    // 「深夜料金」 switched (read at the next board update; nothing happens at once).
    void lateNightPressed(bool set);
    // The tape buttons 「送り」, 「戻し」, 「■」, 「調整」.
    void tapeNextPressed();
    void tapeBackPressed();
    void tapeStopPressed();
    void tapeAdjustPressed();
    // The scroll bars: the stop name's scroll speed and its pause between passes.
    void scrollChanged(qint16 speed, qint32 startWait);
    // A backlight button: 0 OFF, 1 ON1, 2 ON2.
    void backlightPressed(int state);
    // 「設定...」 and 「ﾊﾞｰｼﾞｮﾝ」.
    void optionsRequested();
    void versionRequested();
    // The operator answered Yes to the exit question: the program is to shut down now.
    void exitConfirmed();

protected:
    void closeEvent(QCloseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void connectControls();
    // Tells of a press of the control: pressed(), then operatorPressed().
    void tellPressed(const QWidget* control);
    // Connects a control's click: the press told, then what the click does.
    template <typename F>
    void onClick(QAbstractButton* b, F&& does);
    void setOuterWidthTwips(int twips);
    void setPreviewImage(const QImage& img);
    void Command1_Click(int index);
    void HScroll1_Change(int index);
    void Check4_Click();
    void MnuHideCopy_Click();
    // Which entry panel is sent behind (0 lists, 1 keypad).
    void SwitchEntryPanel(int index);
    // The close question; false when the operator declined.
    bool QueryUnload();

    base::WaitGate& waits_;
    std::array<QFrame*, 2> frame1_{};
    std::array<ThumbwheelList*, 5> list2_{};
    std::array<ThumbwheelList*, 3> list3_{};
    std::array<QPushButton*, 2> command1_{};
    std::array<QPushButton*, 12> keypad_{};
    std::array<QLabel*, 3> label2_{};
    std::array<QPushButton*, 2> command2_{};
    QPushButton* check1_ = nullptr;
    QGroupBox* grpTape_ = nullptr;
    QPushButton* tapeBack_ = nullptr;
    QPushButton* tapeNext_ = nullptr;
    QPushButton* tapeStop_ = nullptr;
    QPushButton* tapeSet_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    std::array<QPushButton*, 3> option4_{};
    QButtonGroup* option4Group_ = nullptr;
    QFrame* frame6_ = nullptr;
    std::array<QScrollBar*, 2> hscroll_{};
    std::array<QLabel*, 2> label1_{};
    QCheckBox* check2_ = nullptr;
    QPushButton* command4_ = nullptr;
    QPushButton* command8_ = nullptr;
    QPushButton* check4_ = nullptr;
    PreviewBox* preview_box_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QMenu* mnuHide_ = nullptr;
    QAction* mnuHideCopy_ = nullptr;
    QImage preview_;
    std::int16_t entryPanel_ = 0;
    void shapeForPane(bool open);
    int paneShift(QPoint home) const;
    QMargins frameMargins() const;

    int previewShift_ = 0;  // pixels moved left so that the opened pane stays on screen
    QPoint home_;           // see homePlace()
    // The client corner last asked for: home less the pane's shift.
    QPoint placedCorner() const { return home_ - QPoint(previewShift_, 0); }
    QList<QPoint> askedWhileSettling_;
    bool settling_ = false;
    bool closing_ = false;
    bool closeHeld_ = false;
};

}  // namespace fb::panel
