#pragma once
// The composition root: the one owner of the windows, the settings, the fare table, the sound
// channels and the speech engine. Nothing else in the program holds mutable global state.

#include "route/FareTable.h"
#include "settings/Records.h"
#include "settings/SettingsRecord.h"

#include <functional>
#include <memory>

namespace fb {

namespace board {
class Form1;
}
namespace panel {
class FrmCtl;
}

// Services of parts that plug into the start and the end of the program. Each may stay empty
// until its part exists; start() and the panel's shut-down call whatever is set.
struct AppServices {
    std::function<void()> closeAllSnd;       // every sound channel closed
    std::function<void()> applyOptions;      // all options onto board and panel (default: applyBoardOptions)
    std::function<void()> loadSettingsFile;  // restores options, positions and panel state
    std::function<void()> saveSettingsFile;
    std::function<void()> initTape;          // speech engine and tape group
    std::function<void()> releaseTape;
    std::function<void()> showOptions;       // the options dialog, modal
};

class AppRoot {
public:
    AppRoot();
    ~AppRoot();
    AppRoot(const AppRoot&) = delete;
    AppRoot& operator=(const AppRoot&) = delete;

    SettingsRecord& settings() { return settings_; }
    FareTable& fares() { return fares_; }
    CtrlDataRecord& ctrlData() { return ctrlData_; }
    FormInfoRecord& formInfo() { return formInfo_; }
    CustomColorTable& customColors() { return customColors_; }
    DigitFormatTable& digitFormats() { return digitFormats_; }

    board::Form1& board() { return *board_; }
    panel::FrmCtl& panel() { return *panel_; }
    AppServices& services() { return services_; }

    // The start-up order; shows the control panel, then the board. True once both are shown.
    bool start();

    // Captions, backlight, digit and stop-name colours from the settings: the board's share of
    // applying the options, used until the options dialog takes the whole of it over.
    void applyBoardOptions();

private:
    void ModelSetup();

    SettingsRecord settings_;
    FareTable fares_;
    CtrlDataRecord ctrlData_;
    FormInfoRecord formInfo_;
    CustomColorTable customColors_{};
    DigitFormatTable digitFormats_{};
    AppServices services_;
    std::unique_ptr<board::Form1> board_;
    std::unique_ptr<panel::FrmCtl> panel_;
};

}  // namespace fb
