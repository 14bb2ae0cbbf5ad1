#include "console/ConsoleSettings.h"

#include "base/SettingsCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace fb::console {

namespace {

constexpr auto kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto kOwnerFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The file holds the remote's token: it is its owner's alone from its first byte, in a folder only
// its owner can look into. The settings writer keeps the permissions of a file that exists, so the
// file is made, empty, before anything is written to it.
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

ConsoleSettings::ConsoleSettings() : ConsoleSettings(defaultPath(), true) {}

QString ConsoleSettings::defaultPath() {
    // Named for the folder rather than for QSettings' INI default, whose extension is .ini here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/fareboard/fareboard.conf");
}

ConsoleSettings::ConsoleSettings(const QString& iniPath) : ConsoleSettings(iniPath, false) {}

ConsoleSettings::ConsoleSettings(const QString& iniPath, bool ownFolder) {
    makeOwnerOnly(iniPath, ownFolder);
    store_ = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
}

QVariant ConsoleSettings::value(const QString& key, const QVariant& fallback) const { return store_->value(key, fallback); }

void ConsoleSettings::setValue(const QString& key, const QVariant& value) { store_->setValue(key, value); }

bool ConsoleSettings::sync() { return platform::syncWhole(*store_); }

}  // namespace fb::console
