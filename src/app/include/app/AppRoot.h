#pragma once
// The composition root: the one owner of the windows, the settings, the fare table, the sound
// channels and the speech engine. Nothing else in the program holds mutable global state.

#include "app/WindowProps.h"
#include "base/InstallLayout.h"
#include "base/Wait.h"
#include "route/FareTable.h"
#include "settings/Records.h"
#include "settings/SettingsRecord.h"
#include "ui/MessageBox.h"

#include <functional>
#include <memory>

class QWidget;

namespace fb {

namespace board {
class BoardWindow;
}
namespace panel {
class ControlPanel;
}
class OptionsDialog;
class SettingsStore;
class Operation;
class SoundSystem;

// Services of parts that plug into the start and the end of the program. Those of the options
// dialog and the settings file are set by the root; the others stay empty until their parts are
// wired. start() and the panel's shut-down call whatever is set.
struct AppServices {
    std::function<void()> closeAllSnd;       // every sound channel closed
    std::function<void()> applyOptions;      // SetProp of the options dialog
    std::function<void()> loadSettingsFile;  // restores options, positions and panel state
    std::function<void()> saveSettingsFile;
    std::function<void()> initTape;          // speech engine and tape group
    std::function<void()> releaseTape;
    std::function<void()> showOptions;       // the options dialog, modal
};

class AppRoot {
public:
    // The layout of the running executable: where the settings file is and what begins it.
    AppRoot();
    explicit AppRoot(platform::InstallLayout layout);
    ~AppRoot();
    AppRoot(const AppRoot&) = delete;
    AppRoot& operator=(const AppRoot&) = delete;

    SettingsRecord& settings() { return settings_; }
    FareTable& fares() { return fares_; }
    CtrlDataRecord& ctrlData() { return ctrlData_; }
    FormInfoRecord& formInfo() { return formInfo_; }
    CustomColorTable& customColors() { return customColors_; }
    DigitFormatTable& digitFormats() { return digitFormats_; }

    board::BoardWindow& board() { return *board_; }
    panel::ControlPanel& panel() { return *panel_; }
    OptionsDialog& options() { return *options_; }
    SettingsStore& settingsFile() { return *ini_; }
    BoardProps& boardProps() { return boardProps_; }
    PanelProps& panelProps() { return panelProps_; }
    AppServices& services() { return services_; }
    const platform::InstallLayout& layout() const { return layout_; }
    Operation& operation() { return *operation_; }
    SoundSystem& sound() { return *sound_; }

    // The start-up order; shows the control panel, then the board. True once both are shown.
    bool start();

private:
    void ModelSetup();
    // A window the settings file put out of every screen's reach comes back onto the nearest one.
    static void keepReachable(QWidget& w);

    // A relative sound name of the settings: beside the settings file first, then the working folder.
    QString soundPath(const QString& name) const;

    platform::InstallLayout layout_;
    platform::WaitGate waits_;  // before everything that waits
    SettingsRecord settings_;
    FareTable fares_;
    std::unique_ptr<SoundSystem> sound_;  // before the windows and the tape, which play on it
    CtrlDataRecord ctrlData_;
    FormInfoRecord formInfo_;
    CustomColorTable customColors_{};
    DigitFormatTable digitFormats_{};
    AppServices services_;
    std::unique_ptr<board::BoardWindow> board_;
    std::unique_ptr<panel::ControlPanel> panel_;
    Form1Props boardProps_;
    FrmCtlProps panelProps_;
    MessageBoxSink messages_;
    std::unique_ptr<OptionsDialog> options_;
    std::unique_ptr<SettingsStore> ini_;
    std::unique_ptr<Operation> operation_;
};

}  // namespace fb
