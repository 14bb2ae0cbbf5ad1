#include "remote/RemoteSettings.h"

#include "remote/RemoteAccess.h"

#include <QFile>
#include <QTemporaryDir>

namespace fb::remote {

namespace {

// true/1 or false/0 as written; anything else is the default.
bool flag(const QSettings& s, const char* key, bool fallback) {
    const QVariant v = s.value(QLatin1StringView(key));
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    const QString t = v.toString().trimmed().toLower();
    if (t == QLatin1StringView("true") || t == QLatin1StringView("1")) return true;
    if (t == QLatin1StringView("false") || t == QLatin1StringView("0")) return false;
    return fallback;
}

}  // namespace

RemoteConfig loadRemoteConfig(QSettings& settings) {
    RemoteConfig c;
    c.enabled = flag(settings, keys::kEnabled, false);
    bool ok = false;
    const int port = settings.value(QLatin1StringView(keys::kPort), kDefaultPort).toInt(&ok);
    c.port = ok && port >= 0 && port <= 65535 ? static_cast<quint16>(port) : kDefaultPort;
    c.lan = flag(settings, keys::kLan, false);
    const QByteArray token = settings.value(QLatin1StringView(keys::kToken)).toString().toLatin1();
    c.token = isWellFormedToken(token) ? token : newToken();
    return c;
}

bool saveRemoteConfig(QSettings& settings, const RemoteConfig& c) {
    settings.setValue(QLatin1StringView(keys::kEnabled), c.enabled);
    settings.setValue(QLatin1StringView(keys::kPort), c.port);
    settings.setValue(QLatin1StringView(keys::kLan), c.lan);
    settings.setValue(QLatin1StringView(keys::kToken), QString::fromLatin1(c.token));
    settings.sync();
    if (settings.status() != QSettings::NoError) return false;
    // QSettings reports no error for a file cut short by a full disk, and another QSettings on the same
    // file would share this one's memory: read back a copy of what reached the disk.
    const QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("written.ini"));
    if (!scratch.isValid() || !QFile::copy(settings.fileName(), copy)) return false;
    QSettings written(copy, settings.format());
    if (loadRemoteConfig(written) != c) return false;
    QFile::setPermissions(settings.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

}  // namespace fb::remote
