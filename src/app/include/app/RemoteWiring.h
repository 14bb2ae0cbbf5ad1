#pragma once
// The remote control as the program wires it: the web server over the panel's door and the board,
// its page 「リモート」 in the console keeping the remote/* keys in the console's settings, and the
// server started at start-up when it was left on. A route a remote sets is looked at in the options'
// fare folder first, and what setting it would say goes to the remote, never into a dialog.
//
// The server and its page live in the module fareboard-remote.so (modules/RemoteModule.h), loaded
// from the layout's private library folder when the remote is first needed: at start when it was
// left on, otherwise when its page is first shown. Until then the console's tab holds an empty page;
// a module that is missing or of another build leaves the remote off and the page says why.

#include "base/UserSettings.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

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
class RemoteComponent;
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

// Where the remote's module is looked for, in order: the layout's private library folder, and in a
// build tree the folder it was built in.
QStringList remoteModuleCandidates();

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

    // Loads the module and makes the server and its page, once; false when the module cannot be had
    // (problem() says why, as the page does).
    bool load();
    bool loaded() const { return component_ != nullptr; }
    QString problem() const { return problem_; }
    // Where load looks; for tests, before the first load.
    void setModuleCandidates(QStringList paths) { candidates_ = std::move(paths); }

    // The server, with the module loaded first; null when it cannot be.
    remote::RemoteServer* server();
    PanelRemoteBackend& backend();
    // The console's tab 「リモート」: the remote's own page inside it once the module is loaded.
    QWidget& page();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    base::UserSettings& settings_;
    ui::MessageBoxSink& messages_;
    std::unique_ptr<PanelRemoteBackend> backend_;
    std::unique_ptr<RemoteLibrary> library_;
    QStringList candidates_;
    std::unique_ptr<remote::RemoteComponent> component_;
    bool tried_ = false;
    bool started_ = false;  // start() has run: a module loaded later takes the stored settings at once
    QString problem_;
    QPointer<QWidget> holder_;  // in the console, which shows it
};

}  // namespace fb::app
