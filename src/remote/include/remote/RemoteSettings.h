#pragma once
// The remote server's share of the console's per-user settings: whether it runs, its port, whether
// it is open to the local network, and the pairing token. docs/remote.md lists the keys.

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace fb::remote {

inline constexpr quint16 kDefaultPort = 7420;

struct RemoteConfig {
    bool enabled = false;
    quint16 port = kDefaultPort;  // 0: any free port
    bool lan = false;
    QByteArray token;  // a fresh one when none was stored or the stored one is malformed
    QString address;   // the local network address chosen for the URLs; empty: the first one
    bool operator==(const RemoteConfig&) const = default;
};

namespace keys {
inline constexpr const char* kEnabled = "remote/enabled";
inline constexpr const char* kPort = "remote/port";
inline constexpr const char* kLan = "remote/lan";
inline constexpr const char* kToken = "remote/token";
inline constexpr const char* kAddress = "remote/address";
}  // namespace keys

// Where the keys are kept: the console's settings in the program, a file of one's own elsewhere.
class RemoteStore {
public:
    virtual ~RemoteStore() = default;
    virtual QVariant value(const QString& key, const QVariant& fallback) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    // Writes what is pending; false unless the file holds it all.
    virtual bool sync() = 0;
    virtual QString filePath() const = 0;
};

// A QSettings file as the store.
class IniRemoteStore final : public RemoteStore {
public:
    explicit IniRemoteStore(QSettings& settings) : settings_(settings) {}
    QVariant value(const QString& key, const QVariant& fallback) const override { return settings_.value(key, fallback); }
    void setValue(const QString& key, const QVariant& value) override { settings_.setValue(key, value); }
    bool sync() override;
    QString filePath() const override { return settings_.fileName(); }

private:
    QSettings& settings_;
};

RemoteConfig loadRemoteConfig(const RemoteStore& store);
// Writes the config and waits for the file; false when it could not be written. The file is made
// readable by its owner alone, since it holds the token.
bool saveRemoteConfig(RemoteStore& store, const RemoteConfig& config);

}  // namespace fb::remote
