#pragma once
// The remote control as the program wires it: the web server over the panel's door and the board,
// its page 「リモート」 in the console keeping the remote/* keys in the console's settings, and the
// server started at start-up when it was left on. A route a remote sets is looked at in the options'
// fare folder first, and what setting it would say goes to the remote, never into a dialog.

#include "base/UserSettings.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace fb::board {
class BoardWindow;
}  // namespace fb::board

namespace fb::panel {
class ControlPanel;
class PanelDoor;
}  // namespace fb::panel

namespace fb::console {
class ConsoleWindow;
}  // namespace fb::console

namespace fb::remote {
class RemotePage;
class RemoteServer;
}  // namespace fb::remote

namespace fb::route {
class FareTable;
}  // namespace fb::route

namespace fb::ui {
class MessageBoxSink;
}  // namespace fb::ui

namespace fb::settings {
struct SettingsRecord;
}  // namespace fb::settings

namespace fb::app {

class ConsoleWiring;
class PanelRemoteBackend;
class RemoteLibrary;

class RemoteWiring : public QObject {
    Q_OBJECT
public:
    RemoteWiring(base::UserSettings& settings, console::ConsoleWindow& console, panel::PanelDoor& door,
                 panel::ControlPanel& panel, board::BoardWindow& board, const route::FareTable& fares,
                 const settings::SettingsRecord& options, ui::MessageBoxSink& messages, QObject* parent = nullptr);
    ~RemoteWiring() override;

    // The console's route library for the remote's find and choose.
    void useLibrary(ConsoleWiring& console);
    // Once the windows are up: the server starts again when it was on at the last exit.
    void start();
    // At the exit: every connection closed, the port too; the settings keep whether it was on.
    void stop();

    remote::RemoteServer& server();
    PanelRemoteBackend& backend();
    remote::RemotePage& page();

private:
    ui::MessageBoxSink& messages_;
    std::unique_ptr<PanelRemoteBackend> backend_;
    std::unique_ptr<RemoteLibrary> library_;
    std::unique_ptr<remote::RemoteServer> server_;
    QPointer<remote::RemotePage> page_;  // in the console, which shows it
};

}  // namespace fb::app
