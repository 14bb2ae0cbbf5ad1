#include "remote/RemoteSettings.h"

#include "base/SettingsCheck.h"
#include "remote/RemoteAccess.h"

#include <QFile>
#include <QHostAddress>

namespace fb::remote {

namespace {

// true/1 or false/0 as written; anything else is the default.
bool flag(const RemoteStore& s, const char* key, bool fallback) {
    const QVariant v = s.value(QLatin1StringView(key), QVariant());
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    const QString t = v.toString().trimmed().toLower();
    if (t == QLatin1StringView("true") || t == QLatin1StringView("1")) return true;
    if (t == QLatin1StringView("false") || t == QLatin1StringView("0")) return false;
    return fallback;
}

}  // namespace

bool IniRemoteStore::sync() { return platform::syncWhole(settings_); }

RemoteConfig loadRemoteConfig(const RemoteStore& store) {
    RemoteConfig c;
    c.enabled = flag(store, keys::kEnabled, false);
    bool ok = false;
    const int port = store.value(QLatin1StringView(keys::kPort), kDefaultPort).toInt(&ok);
    c.port = ok && port >= 0 && port <= 65535 ? static_cast<quint16>(port) : kDefaultPort;
    c.lan = flag(store, keys::kLan, false);
    const QByteArray token = store.value(QLatin1StringView(keys::kToken), QVariant()).toString().toLatin1();
    c.token = isWellFormedToken(token) ? token : newToken();
    // Written in full (four numbers): the system would read "192.0.2" as 192.0.0.2.
    const QString text = store.value(QLatin1StringView(keys::kAddress), QString()).toString().trimmed();
    const QHostAddress address(text);
    if (address.protocol() == QAbstractSocket::IPv4Protocol && address.toString() == text) c.address = text;
    return c;
}

bool saveRemoteConfig(RemoteStore& store, const RemoteConfig& c) {
    store.setValue(QLatin1StringView(keys::kEnabled), c.enabled);
    store.setValue(QLatin1StringView(keys::kPort), c.port);
    store.setValue(QLatin1StringView(keys::kLan), c.lan);
    store.setValue(QLatin1StringView(keys::kToken), QString::fromLatin1(c.token));
    store.setValue(QLatin1StringView(keys::kAddress), c.address);
    if (!store.sync()) return false;
    QFile::setPermissions(store.filePath(), QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

}  // namespace fb::remote
