#pragma once
// The timetable run as the program wires it: the run model on the steady clock, pressing the
// control panel through its door; the page 「運行」 of the console; F5 / F6 / Shift+F5 on the
// console, the board and the panel; the trips of the route the board has set; the operator's own
// presses taken as a takeover, a new route as the end of the run. The remote control's run_start and
// run_pause reach the run through RemoteRun. What moves the run is kept per user (run/source): the
// timetable, or the bus's position from gpsd, a recorded track or a simulated drive
// (run::PositionSource, fed by GpsdFeed for gpsd), given to the same run model.

#include "app/PanelRemoteBackend.h"
#include "base/UserSettings.h"
#include "console/RunPage.h"
#include "run/PositionSource.h"
#include "run/RouteTimes.h"
#include "run/RunModel.h"
#include "run/SourceChoice.h"
#include "stops/RouteStops.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QWidget;

namespace fb::console {
class ConsoleWindow;
class RunPage;
}  // namespace fb::console

namespace fb::panel {
class ControlPanel;
class PanelDoor;
}  // namespace fb::panel

namespace fb::base {
class WaitGate;
class SoundPlayer;
}  // namespace fb::base

namespace fb::announce {
class AnnouncementTape;
}  // namespace fb::announce

namespace fb::route {
class FareTable;
class RouteController;
}  // namespace fb::route

namespace fb::settings {
struct SettingsRecord;
}  // namespace fb::settings

namespace fb::app {

class GpsdFeed;

class RunWiring : public QObject, public RemoteRun {
    Q_OBJECT
public:
    struct Parts {
        base::UserSettings& settings;
        console::ConsoleWindow& console;
        panel::ControlPanel& panel;
        panel::PanelDoor& door;
        QWidget& board;
        route::FareTable& fares;
        const settings::SettingsRecord& options;
        announce::AnnouncementTape& tape;
        route::RouteController& route;
        base::WaitGate& waits;
        base::SoundPlayer& sound;
    };
    explicit RunWiring(Parts parts, QObject* parent = nullptr);
    ~RunWiring() override;

    run::RunModel& model() { return *model_; }
    console::RunPage& page() { return *page_; }
    const run::RouteTimes& times() const { return times_; }
    // The trips in the page's order (indexes into times().table.trips).
    const std::vector<run::TripChoice>& tripList() const { return list_; }

    // The route on the board has changed: its trips read again.
    void reloadTrips();

    // What moves the run, as run/source keeps it; false (nothing changed) for a text of no form.
    bool chooseSource(const QString& source);
    const run::SourceChoice& source() const { return source_; }
    run::PositionSource& position() { return *position_; }

    // RemoteRun: start or go on (false without a trip, or when the run could not start), pause,
    // and whether a run is under way (running, or held by a dialog or the display clear).
    bool start() override;
    bool pause() override;
    bool active() const override;
    remote::TripList trips() const override;
    bool chooseTrip(const QString& tripId) override;

private:
    class Door;
    void chooseTrip(int listIndex);
    void chooseFixedTrip();
    // The trips of the times read, on the page's date, and the feed's validity for it.
    void listTrips();
    QDate runDate() const;
    void showStops();
    void foreignPress(panel::PanelControl control);
    void tick();
    void applySource();
    void routeToPosition();
    void loadShape(int routeNumber);  // shape_ and shapeNote_ of the route whose stops_ are read
    void simulate();
    void loadTrack(const QString& path);
    void showPosition();

    Parts p_;
    std::unique_ptr<run::SteadyRunClock> clock_;
    std::unique_ptr<Door> door_;
    std::unique_ptr<run::RunModel> model_;
    console::RunPage* page_ = nullptr;
    run::RouteTimes times_;
    stops::RouteStops stops_;  // the stops of the route on the board, row by row
    // The road of the route (Nshape.csv) when it is there and fits its stops; else empty, and
    // shapeNote_ says why a file that was there is not used.
    std::vector<position::LatLon> shape_;
    QString shapeNote_;
    std::vector<run::TripChoice> list_;
    std::vector<console::RunPage::TripLine> lines_;  // list_ as the page shows it
    QString routeTitle_;
    QString routeKey_;          // the folder and route the trips were read for
    QDate chosenDate_;          // the page's date; null: today, whatever day it is
    bool rereadRoute_ = false;  // a route set by the operator is under way
    class QTimer* ticker_ = nullptr;
    std::unique_ptr<run::SteadyRunClock> positionClock_;
    std::unique_ptr<run::PositionSource> position_;
    GpsdFeed* gpsd_ = nullptr;
    run::SourceChoice source_;
    class QTimer* positionShown_ = nullptr;  // the position view, at most a few times a second
    bool positionDirty_ = false;
    int trackLoad_ = 0;  // the track being read; a newer choice makes an older read moot
};

}  // namespace fb::app
