#pragma once
// The remote server's way into the running program. Its commands press the control panel's door,
// so the same handlers, sounds, locks and waits apply as to a mouse click; its state is what the
// board shows, where the fare table stands and which of the panel's controls would take a press;
// its picture is the board as its window paints it at its own size, whatever the board's factor.

#include "remote/RemoteBackend.h"

class QAbstractButton;

namespace fb {

namespace board {
class BoardWindow;
}
namespace panel {
class ControlPanel;
class PanelDoor;
}  // namespace panel
class AnnouncementTape;
class FareTable;

// The board at its own size as its window shows it, into region of target (whatever the board's
// factor); outside the window's shape, transparent. The mirror's one way to the board's pixels.
void renderShownBoard(board::BoardWindow& board, QImage& target, const QRegion& region);

// The timetable run as a remote control reaches it. The run implements it; until the program has
// one, the remote's run commands are refused.
class RemoteRun {
public:
    virtual ~RemoteRun() = default;
    // Starts the run, or goes on with a paused one; false when it cannot now.
    virtual bool start() = 0;
    virtual bool pause() = 0;
    virtual bool active() const = 0;
};

class PanelRemoteBackend : public remote::RemoteBackend {
    Q_OBJECT
public:
    PanelRemoteBackend(panel::PanelDoor& door, panel::ControlPanel& panel, board::BoardWindow& board,
                       const FareTable& fares, QObject* parent = nullptr);
    ~PanelRemoteBackend() override;

    // The run that run_start and run_pause reach (none: they are refused as "unavailable"), and
    // the call that tells of its starts, pauses and end.
    void setRun(RemoteRun* run);
    void runChanged();
    // The tape whose line and words the state tells (none: 0 and silent).
    void setTape(const AnnouncementTape* tape);

    // Refused exactly when the door refuses ("disabled"). A press put off by one of the program's
    // waits is accepted; should its control be unusable once the wait is over, it does nothing, as
    // the door does.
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
    RemoteRun* run_ = nullptr;
    const AnnouncementTape* tape_ = nullptr;
};

}  // namespace fb
