#pragma once
// SettingsStore: reads the settings file once at start-up and applies it to the options, the board
// and the panel; writes what they hold once when the control panel closes. The windows are reached
// through their views; the codec is settings/SettingsFile.h, the file itself settings/SettingsFileIo.h.

#include "settings/Records.h"
#include "settings/SettingsRecord.h"

#include <QString>

namespace fb::base {
class MessageSink;
}  // namespace fb::base

namespace fb::views {

class Backlight;
class BoardView;
class PanelView;

// The options dialog as the settings file sees it.
class OptionsPort {
public:
    virtual ~OptionsPort() = default;
    virtual settings::SettingsRecord GetOptionInfo() = 0;
    virtual void SetOptionInfo(const settings::SettingsRecord& s) = 0;
    virtual void SetProp() = 0;
    virtual base::CustomColorTable& CustomColors() = 0;
};

class SettingsStore {
public:
    SettingsStore(OptionsPort& options, BoardView& board, PanelView& panel, Backlight& backlight,
                  base::MessageSink& messages);

    // Defaults to the file beside the executable.
    void setFilePath(const QString& path) { path_ = path; }
    const QString& filePath() const { return path_; }

    // Writes a new file beside the old one and replaces the old one only once the new one is
    // complete; a failure shows its message and leaves the previous file as it was.
    bool SaveSettingsFile();

    // True when a file was read and applied. No file: false, silently. A file that cannot be
    // read: false after the message, and nothing of it is applied.
    bool LoadSettingsFile();

private:
    OptionsPort& options_;
    BoardView& board_;
    PanelView& panel_;
    Backlight& backlight_;
    base::MessageSink& messages_;
    QString path_;
};

}  // namespace fb::views
