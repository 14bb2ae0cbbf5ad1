#pragma once
// The composition root: the one owner of the windows, the settings, the fare table, route
// operation, the sound channels and the speech engine, and the one place that wires the windows
// to each other. Nothing else in the program holds mutable global state.

#include "base/InstallLayout.h"
#include "base/Placement.h"
#include "base/UserSettings.h"
#include "base/Wait.h"
#include "route/FareTable.h"
#include "settings/SettingsRecord.h"
#include "ui/MessageBox.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace fb::board {
class BoardWindow;
}  // namespace fb::board

namespace fb::panel {
class ControlPanel;
class PanelDoor;
}  // namespace fb::panel

namespace fb::speech {
class SpeechEngine;
class SpeechVoices;
class Synthesizer;
struct Phrase;
}  // namespace fb::speech

namespace fb::announce {
class AnnouncementTape;
}  // namespace fb::announce

namespace fb::views {
class Backlight;
class SettingsStore;
}  // namespace fb::views

namespace fb::options {
class OptionsDialog;
}  // namespace fb::options

namespace fb::route {
class RouteController;
}  // namespace fb::route

namespace fb::sound {
class SoundSystem;
}  // namespace fb::sound

namespace fb::app {

class AnnounceWiring;
class ConsoleWiring;
class DisplayWiring;
class PanelWiring;
class ReadingsWiring;
class RunWiring;
class RemoteWiring;
class VoiceWiring;

class AppRoot : public QObject {
    Q_OBJECT
public:
    // The layout of the running executable decides where the settings file is and what begins it.
    AppRoot();
    explicit AppRoot(base::InstallLayout layout);
    ~AppRoot() override;
    AppRoot(const AppRoot&) = delete;
    AppRoot& operator=(const AppRoot&) = delete;

    settings::SettingsRecord& settings() { return settings_; }
    route::FareTable& fares() { return fares_; }
    base::WaitGate& waits() { return waits_; }
    sound::SoundSystem& sound() { return *sound_; }
    board::BoardWindow& board() { return *board_; }
    panel::ControlPanel& panel() { return *panel_; }
    // Where a timetable run and a remote control press the panel's controls.
    panel::PanelDoor& door() { return *door_; }
    announce::AnnouncementTape& tape() { return *tape_; }
    route::RouteController& route() { return *route_; }
    options::OptionsDialog& options() { return *options_; }
    views::SettingsStore& settingsFile() { return *ini_; }
    const base::InstallLayout& layout() const { return layout_; }
    // 「運行コンソール」; the per-user settings of the console, the run, the display and the remote.
    ConsoleWiring& console() { return *console_; }
    ReadingsWiring& readings() { return *readings_; }
    RemoteWiring& remote() { return *remote_; }
    base::UserSettings& consoleSettings() { return *consoleSettings_; }
    // The timetable run and its page 「運行」 in the console.
    RunWiring& run() { return *run_; }
    // The console's 「表示」: the board's factor, full screen and its screen.
    DisplayWiring& display() { return *display_; }
    AnnounceWiring& announcements() { return *announce_; }
    // The console's 「声」: the Open JTalk voices, the one chosen and 試聴.
    VoiceWiring& voices() { return *voices_; }

    // The start-up order; shows the control panel, then the board. True once both are shown.
    bool start();

signals:
    // The operator confirmed the exit and the shut-down is done: the program is to end now.
    void finished();

private:
    void ModelSetup();
    std::unique_ptr<speech::SpeechEngine> createSpeech();
    using Words = std::function<std::vector<speech::Phrase>()>;
    using LazySpeechFactory = std::function<std::unique_ptr<speech::SpeechEngine>(QString*)>;
    // An engine of the voices: a synthesizer played on the speech channel through the cache.
    LazySpeechFactory engineOf(std::function<std::shared_ptr<const speech::Synthesizer>(QString*)> synthesizer,
                               std::function<void(const QString&)> onFail, Words words = {});
    // The Japanese engine with the voice file voicePath (empty: the first voice found).
    std::unique_ptr<speech::SpeechEngine> japaneseEngine(const QString& voicePath);
    // 「設定...」: both windows locked while the options dialog is open, then the stop name
    // restarts under the options just set.
    void showOptions();
    // 「ﾊﾞｰｼﾞｮﾝ」: the board locked while the version dialog is open.
    void showVersion();
    // After the exit question: the stop name blanked, the board's regions deleted, every sound
    // channel closed, the speech engine released, the settings file written.
    void shutDown();
    // A window the settings file put out of every screen's reach comes back onto the nearest one.
    static void keepReachable(QWidget& w, base::Reach reach);
    // The panel at its home, with its frame as known now: kept reachable, its open pane on the
    // screen, and at a first start its frame in the corner of area. Computed from the home meant,
    // so that checking again once a window manager has framed it moves nothing already right.
    static void settlePanel(panel::ControlPanel& p, const QRect& area, bool corner);

    base::InstallLayout layout_;
    base::WaitGate waits_;  // before everything that waits
    settings::SettingsRecord settings_;
    route::FareTable fares_;
    std::unique_ptr<sound::SoundSystem> sound_;  // before the windows and the tape, which play on it
    std::unique_ptr<board::BoardWindow> board_;
    std::unique_ptr<panel::ControlPanel> panel_;
    ui::MessageBoxSink messages_;
    std::unique_ptr<views::Backlight> backlight_;
    std::unique_ptr<announce::AnnouncementTape> tape_;
    std::unique_ptr<route::RouteController> route_;
    std::unique_ptr<options::OptionsDialog> options_;
    std::unique_ptr<views::SettingsStore> ini_;
    std::unique_ptr<PanelWiring> wiring_;
    std::unique_ptr<panel::PanelDoor> door_;
    std::unique_ptr<base::UserSettings> consoleSettings_;  // the per-user settings beyond the .in4
    std::unique_ptr<ConsoleWiring> console_;
    std::unique_ptr<RunWiring> run_;
    std::unique_ptr<ReadingsWiring> readings_;  // after the console and the tape it uses
    std::unique_ptr<RemoteWiring> remote_;      // after the door, the board and the console it uses
    std::unique_ptr<DisplayWiring> display_;
    std::unique_ptr<AnnounceWiring> announce_;
    std::unique_ptr<VoiceWiring> voices_;           // after the console and the sound it uses
    speech::SpeechVoices* speechVoices_ = nullptr;  // the tape's engine, while it is
};

}  // namespace fb::app
