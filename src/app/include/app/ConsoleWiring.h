#pragma once
// The operations console as the program wires it: Ctrl+K on the board or the panel and the tray
// icon open it; a route chosen in its library points the folders at that feed and is set through
// the panel's door as the keypad sets it; it reopens at start when it was open at the last exit.
// The library is read when it is first needed (the console shown, or a caller asking through
// needLibrary()), not at start: a large library costs a start that never opens the console nothing.

#include "base/UserSettings.h"
#include "library/RouteLibrary.h"

#include <QObject>
#include <QString>

#include <functional>

#include <memory>

class QSystemTrayIcon;
class QWidget;

namespace fb::panel {
class ControlPanel;
class PanelDoor;
}  // namespace fb::panel

namespace fb::console {
class ConsoleWindow;
class RouteLibraryController;
class RoutePage;
}  // namespace fb::console

namespace fb::options {
class OptionsDialog;
}  // namespace fb::options

namespace fb::app {

class ConsoleWiring : public QObject {
    Q_OBJECT
public:
    ConsoleWiring(base::UserSettings& settings, options::OptionsDialog& options, panel::ControlPanel& panel,
                  panel::PanelDoor& door, QWidget& board, QString libraryRoot, QObject* parent = nullptr);
    ~ConsoleWiring() override;

    console::ConsoleWindow& window() { return *window_; }
    console::RoutePage& routePage() { return *routePage_; }
    console::RouteLibraryController& library() { return *library_; }
    // The tray icon, once start() found a tray to show it in; null without one.
    const QSystemTrayIcon* tray() const { return tray_; }

    // After the windows of the board and the panel are up: the tray, and the console back when it
    // was open at the last exit.
    void start();
    // Reads the library now if it has not been read yet (libraryNeeded() is then emitted once);
    // later reads follow imports and changes of readings.
    void needLibrary();
    bool libraryWasNeeded() const { return libraryNeeded_; }
    void open();
    // At the exit: whether the console was open, its place and page, for the next start.
    void remember();

    // A route of the library onto the board: folders, the feed's ticket plug-in, the route number and
    // section 1 set as 「リセット」 sets them. False, with a message on the page, when the panel refuses.
    // ready is handed to the keypad's route entry (PanelDoor::enterRoute).
    bool chooseRoute(const library::LibraryRoute& route, std::function<bool()> ready = {});

signals:
    void libraryNeeded();

private:
    void addTray();

    base::UserSettings& settings_;
    options::OptionsDialog& options_;
    panel::ControlPanel& panel_;
    panel::PanelDoor& door_;
    std::unique_ptr<console::ConsoleWindow> window_;
    console::RoutePage* routePage_ = nullptr;
    std::unique_ptr<console::RouteLibraryController> library_;
    QSystemTrayIcon* tray_ = nullptr;
    bool libraryNeeded_ = false;
};

}  // namespace fb::app
