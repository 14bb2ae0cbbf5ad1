#pragma once
// The remote server's share of the per-user settings: whether it runs, its port, whether
// it is open to the local network, and the pairing token. docs/remote.md lists the keys.

#include "base/UserSettings.h"
#include "remote/RemoteAccess.h"
#include "remote/RemoteComponent.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace fb::remote {

inline constexpr quint16 kDefaultPort = 7420;

struct RemoteConfig {
    bool enabled = false;
    quint16 port = kDefaultPort;  // 0: any free port
    bool lan = false;
    QByteArray token;   // a fresh one when none was stored or the stored one is malformed
    QString address{};  // the local network address chosen for the URLs; empty: the first one
    bool operator==(const RemoteConfig&) const = default;
};

// Its keys in the per-user settings (base/UserSettings.h); kEnabled is RemoteComponent.h's.
namespace keys {
inline const base::Setting<int> kPort{"remote/port", kDefaultPort, 0, 65535};
inline const base::Setting<bool> kLan{"remote/lan", false};
// Empty when none was stored or the stored one is malformed.
inline const base::Setting<QString> kToken{
    "remote/token", {}, [](const QString& t) { return isWellFormedToken(t.toLatin1()); }};
// Read as written; loadRemoteConfig takes only an IPv4 address in full.
inline const base::Setting<QString> kAddress{"remote/address", {}};
}  // namespace keys

RemoteConfig loadRemoteConfig(const base::UserSettings& store);
// Writes the config and waits for the file; false when it could not be written. The file is made
// readable by its owner alone, since it holds the token.
bool saveRemoteConfig(base::UserSettings& store, const RemoteConfig& config);

}  // namespace fb::remote
