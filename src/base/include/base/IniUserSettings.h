#pragma once
// The per-user settings in their file: $XDG_CONFIG_HOME/fareboard/fareboard.conf (INI). Since it
// holds the remote's token, the file is its owner's alone from its first byte, in a folder only its
// owner can look into.

#include "base/UserSettings.h"

#include <QSettings>

#include <memory>

namespace fb::base {

class IniUserSettings : public UserSettings {
    Q_OBJECT
public:
    // The per-user file; an existing folder fareboard/ is closed to others too.
    IniUserSettings();
    // Another file, for tests and tools; its folder is made owner-only when it is made here.
    explicit IniUserSettings(const QString& iniPath);
    // A file opened elsewhere, used as it is (not made owner-only here).
    explicit IniUserSettings(QSettings& borrowed);
    ~IniUserSettings() override;

    QVariant value(const QString& key, const QVariant& fallback = {}) const override;
    // Writes what is pending; false when the file could not be written, or holds less than was
    // written (a full disk).
    bool sync() override;
    QString filePath() const override { return settings_->fileName(); }

    // $XDG_CONFIG_HOME/fareboard/fareboard.conf
    static QString defaultPath();

protected:
    void store(const QString& key, const QVariant& v) override { settings_->setValue(key, v); }

private:
    IniUserSettings(const QString& iniPath, bool ownFolder);

    std::unique_ptr<QSettings> own_;
    QSettings* settings_ = nullptr;
};

}  // namespace fb::base
