#include "base/IniUserSettings.h"

#include "base/SettingsCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace fb::base {

namespace {

constexpr auto kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto kOwnerFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The settings writer keeps the permissions of a file that exists, so the file is made, empty and
// owner-only, before anything is written to it.
void makeOwnerOnly(const QString& iniPath, bool ownFolder) {
    const QFileInfo info(iniPath);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        QDir().mkdir(folder, kOwnerFolder);
    } else if (ownFolder) {
        QFile::setPermissions(folder, kOwnerFolder);
    }
    QFile file(iniPath);
    if (file.exists()) {
        constexpr auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        if (file.permissions() & others) file.setPermissions(kOwnerFile);
        return;
    }
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerFile)) file.close();
}

}  // namespace

IniUserSettings::IniUserSettings() : IniUserSettings(defaultPath(), true) {}

IniUserSettings::IniUserSettings(const QString& iniPath) : IniUserSettings(iniPath, false) {}

IniUserSettings::IniUserSettings(const QString& iniPath, bool ownFolder) {
    makeOwnerOnly(iniPath, ownFolder);
    own_ = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
    settings_ = own_.get();
}

IniUserSettings::IniUserSettings(QSettings& borrowed) : settings_(&borrowed) {}

IniUserSettings::~IniUserSettings() = default;

QString IniUserSettings::defaultPath() {
    // Named for the folder rather than for QSettings' INI default, whose extension is .ini here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/fareboard/fareboard.conf");
}

QVariant IniUserSettings::value(const QString& key, const QVariant& fallback) const {
    return settings_->value(key, fallback);
}

bool IniUserSettings::sync() { return syncWhole(*settings_); }

}  // namespace fb::base
