#pragma once
// The composition root: the one owner of the windows, the settings, the fare table, the sound
// channels and the speech engine. Nothing else in the program holds mutable global state.

#include "route/FareTable.h"
#include "settings/SettingsRecord.h"

namespace fb {

class AppRoot {
public:
    AppRoot();
    ~AppRoot();
    AppRoot(const AppRoot&) = delete;
    AppRoot& operator=(const AppRoot&) = delete;

    SettingsRecord& settings() { return settings_; }
    FareTable& fares() { return fares_; }

    // Opens the windows; false while there is no window to open.
    bool start();

private:
    SettingsRecord settings_;
    FareTable fares_;
};

}  // namespace fb
