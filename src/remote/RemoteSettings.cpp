/*
 * Moves the remote access settings between the user's store and a RemoteConfig. Loading replaces
 * an empty token and drops an address that is not plain IPv4; saving writes the fields as they
 * stand.
 */
#include "remote/RemoteSettings.h"

#include <QFile>
#include <QHostAddress>

namespace fb::remote {

RemoteConfig loadRemoteConfig(const base::UserSettings& store) {
    RemoteConfig c;
    c.enabled = store.get(keys::kEnabled);
    c.port = static_cast<quint16>(store.get(keys::kPort));
    c.lan = store.get(keys::kLan);
    const QByteArray token = store.get(keys::kToken).toLatin1();
    // A fresh token lives only in the returned struct until saveRemoteConfig stores it.
    c.token = token.isEmpty() ? newToken() : token;
    // Written in full (four numbers): the system would read "192.0.2" as 192.0.0.2.
    const QString text = store.get(keys::kAddress).trimmed();
    const QHostAddress address(text);
    if (address.protocol() == QAbstractSocket::IPv4Protocol && address.toString() == text) c.address = text;
    return c;
}

bool saveRemoteConfig(base::UserSettings& store, const RemoteConfig& c) {
    store.set(keys::kEnabled, c.enabled);
    store.set(keys::kPort, int(c.port));
    store.set(keys::kLan, c.lan);
    store.set(keys::kToken, QString::fromLatin1(c.token));
    store.set(keys::kAddress, c.address);
    if (!store.sync()) return false;
    // The file now holds the token, so access is narrowed to its owner.
    QFile::setPermissions(store.filePath(), QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

}  // namespace fb::remote
