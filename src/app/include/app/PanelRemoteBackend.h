#pragma once
// The remote server's way into the running program. Its commands press the control panel's door,
// so the same handlers, sounds, locks and waits apply as to a mouse click; its state is what the
// board shows, where the fare table stands and which of the panel's controls would take a press;
// its picture is the board window's own painting.

#include "remote/RemoteBackend.h"
#include "remote/WidgetPicture.h"

class QAbstractButton;

namespace fb {

namespace board {
class BoardWindow;
}
namespace panel {
class ControlPanel;
class PanelDoor;
}  // namespace panel
class FareTable;

class PanelRemoteBackend : public remote::RemoteBackend {
    Q_OBJECT
public:
    PanelRemoteBackend(panel::PanelDoor& door, panel::ControlPanel& panel, board::BoardWindow& board,
                       const FareTable& fares, QObject* parent = nullptr);
    ~PanelRemoteBackend() override;

    // A refusal says "disabled" when the panel's control cannot be pressed now, and "unavailable"
    // for the timetable run, which this program does not have yet. A press put off by one of the
    // program's waits is accepted; should its control be unusable once the wait is over, it does
    // nothing, as the door does.
    remote::Outcome perform(const remote::Command& command) override;
    remote::BoardState state() const override;
    QSize boardSize() const override;
    void renderBoard(QImage& target, const QRegion& region) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* button(const char* name) const;
    // Whether the mouse could press it now, waits aside (a press during a wait is put off).
    bool usable(const char* name) const;
    void changedSoon();

    panel::PanelDoor& door_;
    panel::ControlPanel& panel_;
    board::BoardWindow& board_;
    const FareTable& fares_;
    remote::WidgetPicture picture_;
};

}  // namespace fb
