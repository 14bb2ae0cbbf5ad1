#pragma once
// The control panel 「集中操作盤」: the operator's console. This window creates every control at its
// place with its look and first state, and handles start, end, version, settings, the preview pane
// and the backlight. Route setting, the keypad, stepping, the scroll bars and the tape group are
// wired on by their owners through the accessors below (or findChild by object name).

#include "settings/Records.h"
#include "settings/SettingsRecord.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

namespace fb::board {
class BoardWindow;
}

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

// What the panel calls outside itself; each may be left empty.
struct PanelHooks {
    std::function<void()> initTape;          // Load, after the keypad is shaped
    std::function<bool()> confirmExit;       // default: the Yes/No question box
    std::function<void()> closeAllSnd;
    std::function<void()> releaseTape;
    std::function<void()> saveSettingsFile;
    std::function<void()> terminate;         // default: leave the event loop at once
    std::function<void()> showOptions;       // the options dialog, modal
    std::function<QString()> currentStopName;
    std::function<void()> showCurrentStop;   // when set, restarts the stop name after the options instead
    std::function<void(QWidget* owner, int kind, const QString& text)> showVersion;
    std::function<void(const QString& title, const QString& text)> showCritical;
    // True when a wait is running; retry is then called once it has ended.
    std::function<bool(std::function<void()> retry)> putOffWhileWaiting;
};

class ControlPanel : public QWidget {
    Q_OBJECT
public:
    ControlPanel(SettingsRecord& settings, board::BoardWindow& board, QWidget* parent = nullptr);
    ~ControlPanel() override;

    PanelHooks hooks;

    // Load: captions the board, shapes the keypad, starts the tape.
    void Load();
    // Backlight state 0 OFF, 1 ON1, 2 ON2.
    void Option4_Click(int index);
    // The pressed backlight button, -1 when none.
    int backlightIndex() const;
    // Runs steps as one operation: a panel picture failure that repeats inside it is reported once.
    void asOneOperation(const std::function<void()>& steps);

    void Command4_Click();
    void Command8_Click();
    void Check4_Click();
    void MnuHideCopy_Click();
    // The close question and the shut-down; false when the operator declined.
    bool QueryUnload();

    // Which entry panel was last sent behind (0 lists, 1 keypad), and sending one behind.
    std::int16_t EntryPanel = 0;
    void SwitchEntryPanel(int index);
    // The panel's share of the settings file.
    CtrlDataRecord GetCtrlDataInfo() const;
    void SetCtrlDataInfo(const CtrlDataRecord& data);

    // The preview's persistent picture.
    QImage previewImage() const { return preview_; }
    void setPreviewImage(const QImage& img);

    // Controls, by the names of the layout.
    QFrame* Frame1(int i) const { return frame1_.at(i); }
    ThumbwheelList* List2(int i) const { return list2_.at(i); }
    ThumbwheelList* List3(int i) const { return list3_.at(i); }
    QPushButton* Command1(int i) const { return command1_.at(i); }
    QPushButton* CommandButton1(int i) const { return keypad_.at(i); }
    QLabel* Label2(int i) const { return label2_.at(i); }
    QPushButton* Command2(int i) const { return command2_.at(i); }
    QPushButton* Check1() const { return check1_; }
    QGroupBox* grpM_Tape() const { return grpTape_; }
    QPushButton* cmdTapeBack() const { return tapeBack_; }
    QPushButton* cmdTapeNext() const { return tapeNext_; }
    QPushButton* cmdTapeStop() const { return tapeStop_; }
    QPushButton* cmdTapeSet() const { return tapeSet_; }
    QGroupBox* Frame2() const { return frame2_; }
    QPushButton* Option4(int i) const { return option4_.at(i); }
    QFrame* Frame6() const { return frame6_; }
    QScrollBar* HScroll1(int i) const { return hscroll_.at(i); }
    QLabel* Label1(int i) const { return label1_.at(i); }
    QCheckBox* Check2() const { return check2_; }
    QPushButton* Command4() const { return command4_; }
    QPushButton* Command8() const { return command8_; }
    QPushButton* Check4() const { return check4_; }
    PreviewBox* picSeirikenPrev() const { return preview_box_; }
    QComboBox* Combo1() const { return combo1_; }
    QMenu* MnuHide() const { return mnuHide_; }
    QAction* MnuHideCopy() const { return mnuHideCopy_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void setOuterWidthTwips(int twips);

    SettingsRecord& settings_;
    board::BoardWindow& board_;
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
    int previewShift_ = 0;  // pixels moved left so that the opened pane stays on screen
    // Inside asOneOperation: the pictures whose failure was already reported.
    std::optional<QStringList> reported_;
    bool closing_ = false;
    bool closeHeld_ = false;
};

}  // namespace fb::panel
