#pragma once
// The remote server's share of the console's per-user settings (QSettings, INI): whether it runs,
// its port, whether it is open to the local network, and the pairing token.

#include <QByteArray>
#include <QSettings>
#include <QtGlobal>

namespace fb::remote {

inline constexpr quint16 kDefaultPort = 7420;

struct RemoteConfig {
    bool enabled = false;
    quint16 port = kDefaultPort;  // 0: any free port
    bool lan = false;
    QByteArray token;  // a fresh one when none was stored or the stored one is malformed
    bool operator==(const RemoteConfig&) const = default;
};

namespace keys {
inline constexpr const char* kEnabled = "remote/enabled";
inline constexpr const char* kPort = "remote/port";
inline constexpr const char* kLan = "remote/lan";
inline constexpr const char* kToken = "remote/token";
}  // namespace keys

RemoteConfig loadRemoteConfig(QSettings& settings);
// Writes the config and waits for the file; false when it could not be written. The file is made
// readable by its owner alone, since it holds the token.
bool saveRemoteConfig(QSettings& settings, const RemoteConfig& config);

}  // namespace fb::remote
