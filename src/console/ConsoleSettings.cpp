#include "console/ConsoleSettings.h"

#include "base/SettingsCheck.h"

#include <QStandardPaths>

namespace fb::console {

ConsoleSettings::ConsoleSettings() : ConsoleSettings(defaultPath()) {}

QString ConsoleSettings::defaultPath() {
    // Named for the folder rather than for QSettings' INI default, whose extension is .ini here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/fareboard/fareboard.conf");
}

ConsoleSettings::ConsoleSettings(const QString& iniPath)
    : store_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

QVariant ConsoleSettings::value(const QString& key, const QVariant& fallback) const { return store_->value(key, fallback); }

void ConsoleSettings::setValue(const QString& key, const QVariant& value) { store_->setValue(key, value); }

bool ConsoleSettings::sync() { return platform::syncWhole(*store_); }

}  // namespace fb::console
