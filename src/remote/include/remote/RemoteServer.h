#pragma once
// The local web server of the remote control: the phone controller page (/control), the board mirror
// (/board) and the WebSocket API (/ws) that both pages use and that scripts may use too. Off until
// started; listens on 127.0.0.1 unless the local network is asked for. Every page, asset and socket
// needs the pairing token. docs/remote.md describes the pages, the API and the limits.

#include "remote/RemoteBackend.h"

#include <QByteArray>
#include <QHostAddress>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace fb::remote {

// Limits that keep hostile or broken clients harmless.
inline constexpr int kMaxConnections = 32;         // TCP connections at once, pages and sockets
inline constexpr int kMaxConnectionsPerPeer = 20;  // ... from one address (an IPv6 network of 64 bits)
inline constexpr int kHeadMs = 5'000;              // a request's head comes whole within this
inline constexpr int kStalledMs = 1'000;  // when every slot is taken, one without a request for this long makes room
inline constexpr int kCloseMs = 2'000;    // a closing connection that the peer keeps open is cut
inline constexpr int kMaxSockets = 16;    // WebSocket clients at once
inline constexpr int kMaxRequestBytes = 64 * 1024;           // what a connection may have unread
inline constexpr int kMaxRequestHead = 16 * 1024;            // a request larger than this is cut off
inline constexpr int kIdleMs = 30'000;                       // a page connection without requests is closed
inline constexpr int kSocketFrameBytes = 64 * 1024;          // above this a socket message closes the socket
inline constexpr int kCommandsPerSecond = 20;                // commands of one socket, on average
inline constexpr int kCommandBurst = 20;                     // ... and at once
inline constexpr int kPingsPerSecond = 4;                    // pings of one socket that get a pong, on average
inline constexpr int kPingBurst = 8;                         // ... and at once; the others are dropped
inline constexpr int kFrameIntervalMs = 16;                  // the mirror sends at most about 60 frames a second
inline constexpr qint64 kMirrorBacklogBytes = 256 * 1024;    // a mirror behind by this skips frames
inline constexpr qint64 kMaxBacklogBytes = 4 * 1024 * 1024;  // a client with this much unsent is cut off

class RemoteServer : public QObject {
    Q_OBJECT
public:
    explicit RemoteServer(RemoteBackend& backend, QObject* parent = nullptr);
    ~RemoteServer() override;

    // Listens on 127.0.0.1, or on every address when lan; port 0 takes any free port. False, with
    // errorText(), when it cannot listen. A running server is stopped first.
    bool start(quint16 port, bool lan);
    // Closes the port and every connection.
    void stop();
    bool isRunning() const;
    quint16 port() const;  // the port listened on; 0 when off
    bool lan() const;
    QString errorText() const;

    QByteArray token() const;
    // Takes a stored token; a malformed one is replaced by a fresh one. Connections that came in
    // with another token are closed, and pages opened with it ask for the new address.
    void setToken(const QByteArray& token);
    QByteArray renewToken();

    // Where others reach the server: 127.0.0.1, or this machine's addresses on the local network
    // (the preferred one first when it is among them), then 127.0.0.1.
    QList<QHostAddress> addresses() const;
    // This computer's addresses on the local network, whether or not the server is open to it.
    QList<QHostAddress> networkAddresses() const;
    // Where the local network's addresses come from: by default the system's interfaces (LanAddress.h).
    void setAddressLister(std::function<QList<QHostAddress>()> lister);
    // The address the pages' URLs use when the computer has several; a null one takes the first.
    void setPreferredAddress(const QHostAddress& address);
    // The pages' addresses with the token, at the first of addresses(); empty when off.
    QUrl controlUrl() const;
    QUrl boardUrl() const;
    QUrl socketUrl() const;

    int socketCount() const;

signals:
    void runningChanged(bool running);
    void tokenChanged();
    void socketCountChanged(int count);

private:
    class Private;
    std::unique_ptr<Private> d;
};

}  // namespace fb::remote
