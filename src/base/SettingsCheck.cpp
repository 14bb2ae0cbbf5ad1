#include "base/SettingsCheck.h"

#include <QFile>
#include <QTemporaryDir>

namespace fb::base {

bool writtenWhole(const QSettings& s) {
    const QStringList keys = s.allKeys();
    if (keys.isEmpty()) return true;
    // Another QSettings on the same file would share this one's memory: read a copy of the file.
    const QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("written.conf"));
    if (!scratch.isValid() || !QFile::copy(s.fileName(), copy)) return false;
    const QSettings written(copy, s.format());
    if (written.status() != QSettings::NoError) return false;
    for (const QString& key : keys) {
        if (!written.contains(key)) return false;
        const QVariant held = s.value(key), read = written.value(key);
        if (held.canConvert<QString>() && read.canConvert<QString>() && held.toString() != read.toString())
            return false;
    }
    return true;
}

bool syncWhole(QSettings& s) {
    s.sync();
    if (s.status() == QSettings::NoError && writtenWhole(s)) return true;
    // QSettings takes the cut file for written: everything is pending again, for the next sync.
    for (const QString& key : s.allKeys()) s.setValue(key, s.value(key));
    return false;
}

}  // namespace fb::base
