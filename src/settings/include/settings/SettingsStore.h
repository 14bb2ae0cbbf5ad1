#pragma once
// SettingsStore: reads the settings file once at start-up and writes it once when the control panel
// closes. The windows are reached through their props; the codec is settings/SettingsFile.h.

#include "settings/BoardProps.h"
#include "settings/Records.h"
#include "settings/SettingsRecord.h"

#include <QString>

namespace fb {

class MessageSink;

// The options dialog as the settings file sees it.
class OptionsPort {
public:
    virtual ~OptionsPort() = default;
    virtual SettingsRecord GetOptionInfo() = 0;
    virtual void SetOptionInfo(const SettingsRecord& s) = 0;
    virtual void SetProp() = 0;
    virtual CustomColorTable& CustomColors() = 0;
};

// "エラー Code:" code CR LF "内容:" description.
QString fileErrorText(int code, const QString& description);

// Writes bytes as the file at path: a new file beside the old one, which replaces the old one only
// once it is complete. On failure the old file stays as it was, nothing else is left behind and
// errorText (when given) gets the message to show. Only where the folder takes no new file but the
// file itself is writable is it rewritten in place.
bool writeSettingsBytes(const QString& path, const QByteArray& bytes, QString* errorText);

class SettingsStore {
public:
    SettingsStore(OptionsPort& options, BoardProps& board, PanelProps& panel, MessageSink& messages);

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
    BoardProps& board_;
    PanelProps& panel_;
    MessageSink& messages_;
    QString path_;
};

}  // namespace fb
