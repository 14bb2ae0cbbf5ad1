#pragma once
// The remote server's way into the running program. Its commands press the control panel's door,
// so the same handlers, sounds, locks and waits apply as to a mouse click; its state is what the
// board shows, where the fare table stands and which of the panel's controls would take a press;
// its picture is the board as its window paints it at its own size, whatever the board's factor.

#include "panel/PanelControl.h"
#include "remote/RemoteBackend.h"

#include <functional>
#include <optional>

class QAbstractButton;

namespace fb::board {
class BoardWindow;
}  // namespace fb::board

namespace fb::panel {
class ControlPanel;
class PanelDoor;
}  // namespace fb::panel

namespace fb::announce {
class AnnouncementTape;
}  // namespace fb::announce

namespace fb::route {
class FareTable;
}  // namespace fb::route

namespace fb::app {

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
    // The trips of the route on the board, as the run page lists them, and the choice of one as a
    // click in that list makes it (false: no such trip, or not now).
    virtual remote::TripList trips() const = 0;
    virtual bool chooseTrip(const QString& tripId) = 0;
};

// The route library as a remote control reaches it: the console's filter over it, and a route of
// it set as the console's page 「路線」 sets it.
class RemoteLibrary {
public:
    virtual ~RemoteLibrary() = default;
    virtual remote::RouteSearch find(const QString& query, int limit) = 0;
    // feed empty: the route of that number when the library has one alone. ready is handed to the
    // keypad's route entry (PanelDoor::enterRoute).
    virtual remote::Outcome choose(const QString& feed, int number, std::function<bool()> ready) = 0;
};

class PanelRemoteBackend : public remote::RemoteBackend {
    Q_OBJECT
public:
    PanelRemoteBackend(panel::PanelDoor& door, panel::ControlPanel& panel, board::BoardWindow& board,
                       const route::FareTable& fares, QObject* parent = nullptr);
    ~PanelRemoteBackend() override;

    // The run that run_start and run_pause reach (none: they are refused as "unavailable"), and
    // the call that tells of its starts, pauses and end.
    void setRun(RemoteRun* run);
    void runChanged();
    // The tape whose line and words the state tells (none: 0 and silent).
    void setTape(const announce::AnnouncementTape* tape);

    // Where the keypad reads route files (the options' fare folder). With it, a route entry is
    // looked at before a key is pressed, and one that would only bring up a message at the
    // computer is refused with that message instead ("no_route", "bad_route").
    void setRouteFolder(std::function<QString()> folder);
    // The library that find and choose reach (none: they are refused as "unavailable").
    void setLibrary(RemoteLibrary* library);
    // A message the program is about to show at the computer: taken (true) when it comes of a
    // route that a remote control is setting, so that no dialog waits there for a click.
    bool takeMessage(const QString& text);

    // Refused exactly when the door refuses ("disabled"). A press put off by one of the program's
    // waits is accepted; should its control be unusable once the wait is over, it does nothing, as
    // the door does.
    remote::Outcome perform(const remote::Command& command) override;
    remote::BoardState state() const override;
    remote::RouteSearch findRoutes(const QString& query, int limit) override;
    remote::TripList trips() const override;
    QSize boardSize() const override;
    void renderBoard(QImage& target, const QRegion& region) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The control's widget, watched for what changes whether it takes a press.
    QAbstractButton* button(panel::PanelControl control) const;
    void changedSoon();
    // Just before the keypad's first key of a remote's route entry: looked at again (a wait may have
    // come between), and the messages of the setting taken from here on.
    bool readyToSet(const QString& route, const QString& section);
    bool inLibrary(int number);

    panel::PanelDoor& door_;
    panel::ControlPanel& panel_;
    board::BoardWindow& board_;
    const route::FareTable& fares_;
    RemoteRun* run_ = nullptr;
    RemoteLibrary* library_ = nullptr;
    std::function<QString()> routeFolder_;
    bool takingMessages_ = false;
    QString taken_;  // what was kept from the computer while a remote's route was being set
    const announce::AnnouncementTape* tape_ = nullptr;
};

// Why route (1 to 5 digits) and section would not be set from folder, as a refusal that names the
// route; none when it would be. The keypad's own loader reads the file, so it and the keypad agree.
std::optional<remote::Outcome> routeRefusal(const QString& folder, const QString& route, const QString& section);

}  // namespace fb::app
