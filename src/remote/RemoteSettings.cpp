#include "remote/RemoteSettings.h"

#include "remote/RemoteAccess.h"

#include <QFile>

namespace fb::remote {

RemoteConfig loadRemoteConfig(QSettings& settings) {
    RemoteConfig c;
    c.enabled = settings.value(keys::kEnabled, false).toBool();
    bool ok = false;
    const int port = settings.value(keys::kPort, kDefaultPort).toInt(&ok);
    c.port = ok && port >= 0 && port <= 65535 ? static_cast<quint16>(port) : kDefaultPort;
    c.lan = settings.value(keys::kLan, false).toBool();
    const QByteArray token = settings.value(keys::kToken).toString().toLatin1();
    c.token = isWellFormedToken(token) ? token : newToken();
    return c;
}

bool saveRemoteConfig(QSettings& settings, const RemoteConfig& c) {
    settings.setValue(keys::kEnabled, c.enabled);
    settings.setValue(keys::kPort, c.port);
    settings.setValue(keys::kLan, c.lan);
    settings.setValue(keys::kToken, QString::fromLatin1(c.token));
    settings.sync();
    if (settings.status() != QSettings::NoError) return false;
    if (QFile::exists(settings.fileName()))
        QFile::setPermissions(settings.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

}  // namespace fb::remote
