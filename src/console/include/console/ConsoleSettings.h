#pragma once
// The console's keys in the per-user settings (base/UserSettings.h), and the per-user file as the
// program opens it. Nothing here ever goes into the board's settings file. Keys are listed in
// docs/console.md; the run's are in run/RunSettings.h, the display's in board/BoardSettings.h, the
// remote's in remote/RemoteSettings.h.

#include "base/IniUserSettings.h"

namespace fb::console {

class ConsoleSettings final : public base::IniUserSettings {
    Q_OBJECT
public:
    // The per-user file, $XDG_CONFIG_HOME/fareboard/fareboard.conf (defaultPath()).
    ConsoleSettings() = default;
    // Another file, for tests.
    explicit ConsoleSettings(const QString& iniPath) : IniUserSettings(iniPath) {}

    // Keys of the console itself.
    static inline const base::Setting<bool> kOpen{"console/open", false};
    static inline const base::Setting<QByteArray> kGeometry{"console/geometry", {}};
    static inline const base::Setting<QString> kFeedFolder{"library/feedDialogFolder", {}};
    static inline const base::Setting<QString> kReadingsFeed{"readings/feed", {}};
};

}  // namespace fb::console
