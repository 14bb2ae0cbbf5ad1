#include "console/ConsoleSettings.h"

namespace fb::console {

ConsoleSettings::ConsoleSettings()
    : store_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("fareboard"),
                                         QStringLiteral("fareboard"))) {}

ConsoleSettings::ConsoleSettings(const QString& iniPath)
    : store_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

QVariant ConsoleSettings::value(const QString& key, const QVariant& fallback) const { return store_->value(key, fallback); }

void ConsoleSettings::setValue(const QString& key, const QVariant& value) { store_->setValue(key, value); }

bool ConsoleSettings::sync() {
    store_->sync();
    return store_->status() == QSettings::NoError;
}

}  // namespace fb::console
