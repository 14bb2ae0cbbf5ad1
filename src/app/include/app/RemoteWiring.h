#pragma once
// The remote control as the program wires it: the web server over the panel's door and the board,
// its page 「リモート」 in the console keeping the remote/* keys in the console's settings, and the
// server started at start-up when it was left on. A route a remote sets is looked at in the options'
// fare folder first, and what setting it would say goes to the remote, never into a dialog.

#include "base/UserSettings.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace fb {

class ConsoleWiring;
class FareTable;
class MessageBoxSink;
class PanelRemoteBackend;
class RemoteLibrary;
struct SettingsRecord;
namespace board {
class BoardWindow;
}
namespace panel {
class ControlPanel;
class PanelDoor;
}  // namespace panel
namespace console {
class ConsoleWindow;
}  // namespace console
namespace remote {
class RemotePage;
class RemoteServer;
}  // namespace remote

class RemoteWiring : public QObject {
    Q_OBJECT
public:
    RemoteWiring(platform::UserSettings& settings, console::ConsoleWindow& console, panel::PanelDoor& door,
                 panel::ControlPanel& panel, board::BoardWindow& board, const FareTable& fares,
                 const SettingsRecord& options, MessageBoxSink& messages, QObject* parent = nullptr);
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
    MessageBoxSink& messages_;
    std::unique_ptr<PanelRemoteBackend> backend_;
    std::unique_ptr<RemoteLibrary> library_;
    std::unique_ptr<remote::RemoteServer> server_;
    QPointer<remote::RemotePage> page_;  // in the console, which shows it
};

}  // namespace fb
