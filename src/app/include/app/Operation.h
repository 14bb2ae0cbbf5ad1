#pragma once
// The operator's work on the board: route setting, the keypad and lists, stepping, display clear,
// the scroll bars and the announcement tape, wired from the control panel's controls onto the
// route controller and the tape.

#include "announce/AnnouncementTape.h"
#include "base/Wait.h"
#include "route/RouteController.h"

#include <QObject>

#include <functional>
#include <memory>

namespace fb {

namespace board {
class BoardWindow;
}
namespace panel {
class ControlPanel;
}
class MessageSink;
class SpeechEngine;

// The board window as route operation writes it.
class Form1RoutePort final : public BoardPort {
public:
    explicit Form1RoutePort(board::BoardWindow& b) : b_(b) {}
    void setCellValue(int cell, const QVariant& value) override;
    void resetCell(int cell, bool lit) override;
    std::int16_t tsugiwaMode() const override;
    void setTsugiwaMode(std::int16_t mode) override;
    void setChimei(const QString& text) override;
    void stopClock() override;
    void restartClockIfShown() override;

private:
    board::BoardWindow& b_;
};

// The control panel as route operation reads and writes it; the preview is drawn by the plug-in.
class FrmCtlRoutePort final : public PanelPort {
public:
    FrmCtlRoutePort(panel::ControlPanel& p, AnnouncementTape& tape) : p_(p), tape_(tape) {}
    bool lateNight() const override;
    std::int16_t companyIndex() const override;
    void setSteppingEnabled() override;
    void setLocked(bool locked, bool tapeEnabled) override;
    void clearPreview() override;
    void drawPreview(const TicketDrawArgs& args) override;

private:
    panel::ControlPanel& p_;
    AnnouncementTape& tape_;
};

struct OperationServices {
    std::function<void(const QString& path, const QString& channel, bool sync)> playSound;
    std::function<std::unique_ptr<SpeechEngine>()> createSpeech;  // null: no speech
    std::function<void(int ms)> wait;  // null: a wait that keeps windows painting
    platform::WaitGate* waits = nullptr;  // when set, the waits and event flushes run through it
};

class Operation : public QObject {
    Q_OBJECT
public:
    Operation(FareTable& fares, SettingsRecord& settings, board::BoardWindow& board, panel::ControlPanel& panel,
              MessageSink& messages, OperationServices services, QObject* parent = nullptr);
    ~Operation() override;

    RouteController& route() { return *route_; }
    AnnouncementTape& tape() { return *tape_; }

    // Command1(i): the list panel (0) or the keypad (1).
    void Command1_Click(int index);
    void CommandButton1_Click(int index);
    void Command2_Click(int index);
    void Check1_Click();
    void HScroll1_Change(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class SoundAdapter;
    void connectControls();
    void mirrorTapeGroup();
    void showKeypad();

    FareTable& fares_;
    SettingsRecord& settings_;
    board::BoardWindow& board_;
    panel::ControlPanel& panel_;
    OperationServices services_;
    std::unique_ptr<SoundAdapter> sound_;
    std::unique_ptr<AnnouncementTape> tape_;
    Form1RoutePort boardPort_;
    std::unique_ptr<FrmCtlRoutePort> panelPort_;
    std::unique_ptr<RouteController> route_;
};

}  // namespace fb
