/*
 * Serves the compiled-in pages, the state as JSON and a WebSocket, with HTTP and WebSocket handled
 * directly on TCP sockets. Gate accepts sockets within its limits and wraps each in a Connection,
 * which cuts the bytes into request heads and messages and hands them to RemoteServer::Private
 * through callbacks. Private checks access, answers, passes commands to the backend, and sends
 * state and mirror pictures to the clients in sessions_. Connections belong to Private and not to
 * the gate, so a goodbye can still go out after listening has stopped. Work that could re-enter a
 * caller is deferred to the event loop.
 */
#include "remote/RemoteServer.h"

#include "remote/LanAddress.h"
#include "remote/MirrorFrames.h"
#include "remote/RemoteAccess.h"
#include "remote/RemoteMessages.h"

#include "remote/RemoteWire.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QHostInfo>
#include <QPointer>
#include <QRegion>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <optional>

#include <variant>

// The pages are compiled into the static library; its resources need an explicit start.
static void initRemoteResources() { Q_INIT_RESOURCE(remote); }

namespace fb::remote {

namespace {

// Close codes of this API (the private range 4000..4999): the page stops retrying on these.
constexpr quint16 kCloseTokenChanged = 4001;
// These two are standard WebSocket codes from outside the private range: 1001 means going away,
// 1008 a broken policy.
constexpr quint16 kCloseGoingAway = 1001;
constexpr quint16 kCloseNotReading = 1008;

struct Asset {
    QByteArray body;
    QByteArray type;
};

// Every path the server answers, and the compiled-in file behind it. Nothing else is ever read.
QHash<QString, Asset> loadAssets() {
    static constexpr struct {
        const char* path;
        const char* file;
        const char* type;
    } kAssets[] = {
        {"/", "control.html", "text/html; charset=utf-8"},
        {"/control", "control.html", "text/html; charset=utf-8"},
        {"/board", "board.html", "text/html; charset=utf-8"},
        {"/assets/remote.css", "remote.css", "text/css; charset=utf-8"},
        {"/assets/remote.js", "remote.js", "text/javascript; charset=utf-8"},
        {"/assets/control.js", "control.js", "text/javascript; charset=utf-8"},
        {"/assets/board.js", "board.js", "text/javascript; charset=utf-8"},
    };
    // The resources must be registered before the first ":/" path is opened, or the files would
    // not be found.
    initRemoteResources();
    QHash<QString, Asset> out;
    for (const auto& a : kAssets) {
        QFile f(QStringLiteral(":/fareboard/remote/") + QLatin1StringView(a.file));
        // A file that does not open leaves its path out of the table, and the path is then
        // answered with 404.
        if (f.open(QIODevice::ReadOnly)) out.insert(QString::fromLatin1(a.path), {f.readAll(), a.type});
    }
    return out;
}

QByteArray forbiddenPage() {
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"ja\"><meta charset=\"utf-8\"><meta name=\"viewport\" "
               "content=\"width=device-width\"><title>403</title><body style=\"font:1.2em sans-serif;margin:2em\">"
               "<h1>開けません</h1><p>この画面は、パソコンの「運行コンソール」（Ctrl+K）のページ「リモート」に出ている "
               "QR コードか URL から開いてください。ペアリングを更新したときは、新しい QR コードか URL から開き直して"
               "ください。</p></body></html>")
        .toUtf8();
}

// The text goes in without HTML escaping, so callers pass fixed text of the program, not bytes
// from a request.
QByteArray plainPage(const char* title, const QString& text) {
    return (QStringLiteral("<!DOCTYPE html><html lang=\"ja\"><meta charset=\"utf-8\"><title>") +
            QLatin1StringView(title) + QStringLiteral("</title><body style=\"font:1.2em sans-serif;margin:2em\"><p>") +
            text + QStringLiteral("</p></body></html>"))
        .toUtf8();
}

// What the server answers a request.
struct Reply {
    // The default is a refusal: a reply whose status is not set on some path gives 403 rather than
    // 200.
    int status = 403;
    QByteArray type = "text/html; charset=utf-8";
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
};

Reply forbidden() { return {403, "text/html; charset=utf-8", forbiddenPage(), {}}; }

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 426: return "Upgrade Required";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

// The names by which this computer may be addressed, used when a request's Host is checked. A
// computer "pc" in the domain "office" gives pc, pc.local and pc.office; without a name the list
// is empty.
QStringList ownHostNames() {
    const QString name = QHostInfo::localHostName();
    if (name.isEmpty()) return {};
    QStringList out{name, name + QStringLiteral(".local")};
    const QString domain = QHostInfo::localDomainName();
    if (!domain.isEmpty()) out << name + u'.' + domain;
    return out;
}

// Whom a connection counts against: an IPv4 address, or an IPv6 network of 64 bits (one device may
// hold many addresses in it).
QByteArray peerKey(const QHostAddress& a) {
    // toIPv4Address() also accepts an IPv4 address mapped into IPv6, so a device counts the same
    // in both forms. The decimal key has at most 10 characters and the hex key has 16, so the two
    // kinds cannot collide.
    bool v4 = false;
    const quint32 ip4 = a.toIPv4Address(&v4);
    if (v4) return QByteArray::number(ip4);
    const Q_IPV6ADDR ip6 = a.toIPv6Address();
    return QByteArray(reinterpret_cast<const char*>(ip6.c), 8).toHex();
}

// One TCP connection: HTTP requests read and answered one after another, or, once upgraded, a
// WebSocket. Every byte it queues counts against kMaxBacklogBytes, answers to pings included; a
// client beyond it is cut off. The head of each request must come whole within kHeadMs.
class Connection : public QObject {
public:
    // Http may become WebSocket, and both may become Closing, which is final: from then on no
    // input is parsed and no further message is sent.
    enum class Mode { Http, WebSocket, Closing };

    Connection(QTcpSocket* s, QByteArray from, QObject* parent) : QObject(parent), socket(s), peer(std::move(from)) {
        s->setParent(this);
        // Caps what Qt buffers for the socket. Beyond it the data stays with the system, and TCP
        // slows the sender down.
        s->setReadBufferSize(kMaxRequestBytes);
        clock_.start();
        headTimer_.setSingleShot(true);
        idleTimer_.setSingleShot(true);
        closeTimer_.setSingleShot(true);
        connect(&headTimer_, &QTimer::timeout, this, &Connection::cut);
        connect(&idleTimer_, &QTimer::timeout, this, &Connection::cut);
        connect(&closeTimer_, &QTimer::timeout, this, &Connection::cut);
        connect(s, &QIODevice::readyRead, this, &Connection::readMore);
        connect(s, &QAbstractSocket::disconnected, this, &Connection::gone);
        // Runs from the moment of connecting, so a peer that connects and sends nothing is cut as
        // well.
        headTimer_.start(kHeadMs);
    }
    ~Connection() override {
        // The socket goes first, while what its last signals reach still stands.
        socket->disconnect(this);
        delete socket;
    }

    // Set by the server: a request head to answer, a text or binary message, and the end.
    std::function<void(Connection&, const HttpHead&)> onHead;
    std::function<void(Connection&, const QByteArray&)> onText;
    std::function<void(Connection&)> onBinary;
    std::function<void(Connection&)> onGone;

    QTcpSocket* socket;
    // The key under which the gate counted this connection. It is const so that forget() lowers
    // the same count that was raised.
    const QByteArray peer;
    Mode mode = Mode::Http;
    bool wasUsed = false;  // a request was answered on it
    qint64 since() const { return clock_.elapsed(); }

    // The WebSocket client's own state.
    RateLimiter limiter{kCommandsPerSecond, kCommandBurst};
    // Far in the past, so that the first notice passes the one-second test in admit(): at time 0
    // the distance is 1,000,000 ms.
    qint64 lastNoticeMs = -1'000'000;
    bool mirror = false;
    bool inflate = false;
    // Set when the client's picture cannot be brought up to date by changes and the next frame has
    // to be a whole one.
    bool needsKey = false;
    QRegion pending;  // what a slow mirror missed

    // The answer to a request; to HEAD, without its body.
    void answer(const Reply& r, bool thenClose, bool headOnly = false) {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonPhrase(r.status) + "\r\n";
        auto header = [&](const QByteArray& k, const QByteArray& v) { out += k + ": " + v + "\r\n"; };
        header("Content-Type", r.type);
        header("Cache-Control", "no-store");
        header("X-Content-Type-Options", "nosniff");
        header("Referrer-Policy", "no-referrer");
        header("X-Frame-Options", "DENY");
        for (const auto& [k, v] : r.headers) header(k, v);
        // The length is that of the body even when the body is left out for HEAD, as HTTP asks.
        header("Content-Length", QByteArray::number(r.body.size()));
        if (thenClose) header("Connection", "close");
        out += "\r\n";
        if (!headOnly) out += r.body;
        wasUsed = true;
        // When the bytes did not fit, queue() has arranged the cut already, so no timer is started
        // and nothing more is done.
        if (!queue(out)) return;
        if (thenClose)
            finish();
        else
            idleTimer_.start(kIdleMs);
    }

    // Answers the upgrade and speaks WebSocket from now on.
    void upgrade(const QByteArray& accept) {
        headTimer_.stop();
        idleTimer_.stop();
        // The mode changes before the answer is queued: if queue() refuses, it sets Closing, and a
        // later assignment would undo that.
        mode = Mode::WebSocket;
        queue(
            "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Accept: " +
            accept + "\r\n\r\n");
        // Frames may have come with the head.
        if (!in_.isEmpty()) QMetaObject::invokeMethod(this, &Connection::readMore, Qt::QueuedConnection);
    }

    void sendText(const QByteArray& utf8) { sendFrame(WsOp::Text, utf8); }
    void sendBinary(const QByteArray& data) { sendFrame(WsOp::Binary, data); }
    // Bytes written but not yet taken by the system; pump() uses it to tell a slow client from one
    // that keeps up.
    qint64 backlog() const { return socket->bytesToWrite(); }

    // Says goodbye with code and closes once it is sent (or after a while if the peer does not answer).
    void close(quint16 code, const QByteArray& reason) {
        // A close frame goes only to a WebSocket client that has not had one. In the other modes
        // the call just winds the connection down.
        if (mode == Mode::WebSocket) {
            queue(serverFrame(WsOp::Close, closePayload(code, reason)));
            mode = Mode::Closing;
        }
        finish();
    }

    // Drops the connection at once.
    void cut() {
        // abort() may emit disconnected and so reach gone() by itself. The call below covers a
        // socket that was already disconnected, and isGone_ keeps the end from being reported
        // twice.
        if (mode != Mode::Closing || socket->state() != QAbstractSocket::UnconnectedState) {
            mode = Mode::Closing;
            socket->abort();
        }
        gone();
    }

private:
    // Every byte written goes through here.
    bool queue(const QByteArray& bytes) {
        if (socket->bytesToWrite() + bytes.size() > kMaxBacklogBytes) {
            // A client that does not read would make the program hold all it is sent.
            QMetaObject::invokeMethod(this, &Connection::cut, Qt::QueuedConnection);
            // The cut waits for the event loop because callers up the stack may still be using
            // this object or walking the list of sessions. The mode changes at once, so further
            // messages are dropped meanwhile.
            mode = Mode::Closing;
            return false;
        }
        socket->write(bytes);
        return true;
    }

    void sendFrame(WsOp op, const QByteArray& payload) {
        // After the goodbye, or before the upgrade, a message is dropped silently.
        if (mode == Mode::WebSocket) queue(serverFrame(op, payload));
    }

    void finish() {
        mode = Mode::Closing;
        headTimer_.stop();
        idleTimer_.stop();
        in_.clear();
        // disconnectFromHost() lets queued bytes go out first. It can also finish at once and run
        // gone(), so the state is looked at afterwards, and the timer starts only while a peer is
        // still there to wait for.
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState) closeTimer_.start(kCloseMs);
    }

    // Every end of a connection comes through here, by cut() or by the socket's signal, and the
    // server hears of it once. The timers stop so that none fires between this and the deferred
    // deletion.
    void gone() {
        if (isGone_) return;
        isGone_ = true;
        headTimer_.stop();
        idleTimer_.stop();
        closeTimer_.stop();
        if (onGone) onGone(*this);
    }

    // Reads and parses until neither gets further, since readyRead is not repeated for bytes
    // already buffered. A lone request takes two passes: the first reads and answers it, the
    // second reads nothing, consumes nothing and ends the loop.
    void readMore() {
        while (mode != Mode::Closing && !isGone_) {
            const QByteArray chunk = socket->read(kMaxRequestBytes);
            if (!chunk.isEmpty()) in_ += chunk;
            const qsizetype before = in_.size();
            if (mode == Mode::Http)
                takeHeads();
            else if (mode == Mode::WebSocket)
                takeFrames();
            if (chunk.isEmpty() && in_.size() == before) break;
            // The parser got further, but nothing was read and nothing waits. This is the end
            // after parsing bytes left over in in_.
            if (chunk.isEmpty() && socket->bytesAvailable() == 0) break;
        }
    }

    void takeHeads() {
        while (mode == Mode::Http && !in_.isEmpty()) {
            // Starts with the first bytes of a further request and is not restarted by later ones,
            // so sending a head byte by byte does not extend the time.
            if (!headTimer_.isActive()) headTimer_.start(kHeadMs);
            const HeadRead r = readHttpHead(in_, kMaxRequestHead);
            if (r.status == HeadStatus::Incomplete) return;
            if (r.status == HeadStatus::TooLarge) {
                cut();
                return;
            }
            if (r.status == HeadStatus::Bad) {
                // After an unreadable head the start of the next one is unknown, so the connection
                // closes after the answer.
                answer({400, "text/html; charset=utf-8", plainPage("400", QString::fromUtf8("読めない要求です。")), {}},
                       true);
                return;
            }
            // The head leaves the buffer before the callback runs: upgrade() looks at in_ for
            // frames that came along, and close() may clear it.
            in_.remove(0, r.length);
            headTimer_.stop();
            idleTimer_.stop();
            // The callback may upgrade or close the connection, which is why the loop tests the
            // mode again before it takes another head.
            if (onHead) onHead(*this, r.head);
        }
    }

    void takeFrames() {
        while (mode == Mode::WebSocket && !in_.isEmpty()) {
            WsRead r = readClientFrame(in_, kSocketFrameBytes);
            if (r.status == WsRead::Status::Incomplete) return;
            if (r.status == WsRead::Status::Error) {
                // 1009 is the standard code for a message that is too big; the reason text follows
                // the code the frame reader gave.
                close(r.closeCode, r.closeCode == 1009 ? "too large" : "protocol error");
                return;
            }
            // Removed before the frame is handled, because a handler that closes the connection
            // clears in_ itself.
            in_.remove(0, r.length);
            frame(std::move(r.frame));
        }
    }

    // Ping, pong and close return before the message state is touched, so they may come between
    // the parts of a fragmented message. The other kinds build up message_ until a frame with fin
    // set ends it.
    void frame(WsFrame f) {
        switch (f.op) {
        case WsOp::Ping:
            // Each ping costs an answer the client may never read: only a few a second get one.
            if (pings_.take(clock_.elapsed())) queue(serverFrame(WsOp::Pong, f.payload));
            return;
        case WsOp::Pong: return;
        case WsOp::Close: {
            quint16 code = 1000;
            // The code is sent high byte first: 0x03 0xE8 gives 768 + 232 = 1000. The casts matter
            // where char is signed, as 0xE8 would otherwise become negative.
            if (f.payload.size() >= 2) code = quint16((quint8(f.payload[0]) << 8) | quint8(f.payload[1]));
            // 1005, 1006 and 1015 are reserved and must not appear in a close frame, so they are
            // answered with 1002, as is anything outside 1000 to 4999.
            if (code < 1000 || code == 1005 || code == 1006 || code == 1015 || code >= 5000) code = 1002;
            close(code, {});
            return;
        }
        case WsOp::Continuation:
            if (!inMessage_) return close(1002, "protocol error");
            // The frame reader limits one frame; this limits the sum, so many small parts cannot
            // build an endless message.
            if (message_.size() + f.payload.size() > kSocketFrameBytes) return close(1009, "too large");
            message_ += f.payload;
            break;
        case WsOp::Text:
        case WsOp::Binary:
            // A new message may not begin while an earlier one still lacks its last part.
            if (inMessage_) return close(1002, "protocol error");
            inMessage_ = true;
            messageOp_ = f.op;
            message_ = std::move(f.payload);
            break;
        }
        if (!f.fin) return;
        inMessage_ = false;
        // The buffer is emptied before a callback runs, so the next message starts from nothing
        // whatever the callback does.
        const QByteArray m = std::exchange(message_, QByteArray());
        if (messageOp_ == WsOp::Binary) {
            if (onBinary) onBinary(*this);
            return;
        }
        // The decoded text is thrown away; only the error flag counts. The check is made on the
        // whole message because a character may be split between two fragments.
        QStringDecoder utf8(QStringDecoder::Utf8);
        (void)QString(utf8(m));
        if (utf8.hasError()) return close(1007, "not utf-8");
        if (onText) onText(*this, m);
    }

    // Bytes received but not yet parsed: part of a head, part of a frame, or several of them in a
    // row.
    QByteArray in_;
    QTimer headTimer_, idleTimer_, closeTimer_;
    QElapsedTimer clock_;
    RateLimiter pings_{kPingsPerSecond, kPingBurst};
    bool inMessage_ = false;
    WsOp messageOp_ = WsOp::Text;
    QByteArray message_;
    bool isGone_ = false;
};

// Takes connections within the limits: so many at once, and so many from one peer. When every slot
// is taken, a newcomer takes the oldest unused slot of the peer that holds the most, so that one
// address cannot shut the others out.
class Gate : public QTcpServer {
public:
    std::function<void(Connection*)> onConnection;

    // Cuts every connection but those already saying goodbye, which close once it is sent.
    void closeAll() {
        // A copy is walked because ending a connection may lead to forget(), which takes entries
        // out of the list. The QPointer turns null if one is deleted on the way.
        const QList<QPointer<Connection>> all = connections_;
        for (const QPointer<Connection>& c : all)
            if (c && c->mode != Connection::Mode::Closing) c->cut();
        connections_.clear();
        perPeer_.clear();
    }

    void forget(Connection* c) {
        // After a restart, a connection that lingered from the earlier gate is reported to the new
        // one. It is not in this list and must not lower the count of its peer.
        if (!connections_.removeOne(c)) return;
        // A peer with no connection left is removed, so the table does not grow with every address
        // ever seen.
        if (--perPeer_[c->peer] <= 0) perPeer_.remove(c->peer);
    }

protected:
    void incomingConnection(qintptr fd) override {
        auto* s = new QTcpSocket;
        if (!s->setSocketDescriptor(fd)) {
            delete s;
            return;
        }
        const QByteArray peer = peerKey(s->peerAddress());
        const int mine = perPeer_.value(peer);
        // The peer's own limit is tested first, so a peer already at its limit cannot push anyone
        // else out.
        if (mine >= kMaxConnectionsPerPeer || (connections_.size() >= kMaxConnections && !evictFor(mine))) {
            s->abort();
            s->deleteLater();
            return;
        }
        // parent() is the server's Private, which start() sets before listening. The connection
        // therefore outlives this gate.
        auto* c = new Connection(s, peer, parent());
        connections_ << c;
        ++perPeer_[peer];
        if (onConnection) onConnection(c);
    }

private:
    bool evictFor(int newcomerHolds) {
        QByteArray top;
        int most = 0;
        for (auto it = perPeer_.cbegin(); it != perPeer_.cend(); ++it)
            if (it.value() > most) {
                most = it.value();
                top = it.key();
            }
        Connection* victim = nullptr;
        // The swap must not just reverse the roles. A newcomer with 0 takes a slot from a peer
        // with 2, leaving 1 each; against a peer with 1 it does not.
        if (most > newcomerHolds + 1) {
            for (const QPointer<Connection>& c : std::as_const(connections_)) {
                // WebSocket clients are left alone: somebody is using them.
                if (!c || c->peer != top || c->mode == Connection::Mode::WebSocket) continue;
                // A connection still waiting for its first request goes before one a page uses.
                if (!victim || (victim->wasUsed && !c->wasUsed) ||
                    (victim->wasUsed == c->wasUsed && c->since() > victim->since()))
                    victim = c;
            }
        }
        // Peers that hold as many as each other: the oldest connection that has sent no request for a
        // while makes room, so that many addresses cannot hold every slot with heads they never end.
        if (!victim) {
            for (const QPointer<Connection>& c : std::as_const(connections_)) {
                if (!c || c->wasUsed || c->mode != Connection::Mode::Http || c->since() < kStalledMs) continue;
                if (!victim || c->since() > victim->since()) victim = c;
            }
        }
        if (!victim) return false;
        // cut() reaches forget() before it returns, so the slot is free when the caller adds the
        // new connection.
        victim->cut();
        return true;
    }

    QList<QPointer<Connection>> connections_;
    QHash<QByteArray, int> perPeer_;
};

}  // namespace

class RemoteServer::Private : public QObject {
public:
    Private(RemoteServer& q, RemoteBackend& backend) : q_(q), backend_(backend), assets_(loadAssets()) {
        // A token exists from the start, so the server does not run without one even if setToken()
        // is not called.
        token_ = newToken();
        clock_.start();
        sinceFrame_.start();
        stateTimer_.setSingleShot(true);
        pumpTimer_.setSingleShot(true);
        connect(&stateTimer_, &QTimer::timeout, this, &Private::broadcastState);
        connect(&pumpTimer_, &QTimer::timeout, this, &Private::pump);
        connect(&backend_, &RemoteBackend::stateChanged, this, [this] {
            // A timer of 0 ms gathers several changes made in one turn of the event loop into a
            // single broadcast.
            if (!stateTimer_.isActive()) stateTimer_.start(0);
        });
        connect(&backend_, &RemoteBackend::boardChanged, this, &Private::boardChanged);
    }

    ~Private() override {
        // Set before stop(), which then deletes the gate directly instead of leaving it to an
        // event loop that may not run again.
        closing_ = true;
        stop();
        // Nothing runs the deferred deletions any more.
        for (const QPointer<Connection>& c : std::as_const(connections_)) delete c.data();
    }

    bool start(quint16 port, bool lan) {
        // The old gate has to close first, or restarting on the same port would fail. The price is
        // that a failed start leaves the server stopped.
        stop();
        error_.clear();
        auto gate = std::make_unique<Gate>();
        // Gate reads its parent for new connections. On failure the unique_ptr still deletes the
        // gate, which also takes it off this object.
        gate->setParent(this);
        const QHostAddress where = lan ? QHostAddress(QHostAddress::Any) : QHostAddress(QHostAddress::LocalHost);
        if (!gate->listen(where, port)) {
            error_ = listenError(port, gate->serverError(), gate->errorString());
            return false;
        }
        gate->onConnection = [this](Connection* c) { adopt(c); };
        gate_ = gate.release();
        // Asked of the gate and not taken from the argument, because for port 0 the system has
        // picked the number.
        port_ = gate_->serverPort();
        lan_ = lan;
        ownNames_ = ownHostNames();
        // Comes last, since slots read the port, the LAN setting and the URLs right away.
        emit q_.runningChanged(true);
        return true;
    }

    void stop() {
        if (!gate_) return;
        // Sessions say goodbye first. That puts them in Closing, and closeAll() below spares
        // exactly those.
        closeSessions(kCloseGoingAway, "server stopped");
        Gate* gate = gate_;
        // Cleared before anything is cut: a stop() called from a slot then returns at once, and
        // gone() leaves the old gate's lists alone.
        gate_ = nullptr;
        gate->close();
        gate->closeAll();
        // Deferred while the program runs: stop() may be called below a signal of a connection's own.
        if (closing_)
            delete gate;
        else
            gate->deleteLater();
        port_ = 0;
        resetMirror();
        emit q_.runningChanged(false);
    }

    static QString listenError(quint16 port, QAbstractSocket::SocketError e, const QString& detail) {
        switch (e) {
        case QAbstractSocket::AddressInUseError:
            return QString::fromUtf8("ポート %1 はほかのプログラムが使っています。別のポートを選んでください。")
                .arg(port);
        case QAbstractSocket::SocketAccessError:
            return QString::fromUtf8("ポート %1 を開く権限がありません。1024 以上の番号を選んでください。").arg(port);
        // The detail goes in last, so a percent sign and digit inside it are not taken for a place
        // to fill.
        default: return QString::fromUtf8("ポート %1 を開けません（%2）。").arg(port).arg(detail);
        }
    }

    void adopt(Connection* c) {
        // Connections deleted since the last call leave null pointers, which are swept out here so
        // that the list does not grow.
        connections_.removeIf([](const QPointer<Connection>& p) { return p.isNull(); });
        connections_ << c;
        c->onHead = [this](Connection& from, const HttpHead& h) { onHead(from, h); };
        c->onText = [this](Connection& from, const QByteArray& m) { onText(&from, m); };
        c->onBinary = [this](Connection& from) {
            // A binary message is not supported, yet it counts against the client's rate like any
            // other.
            if (admit(&from)) send(&from, errorMessage(binaryError()));
        };
        c->onGone = [this](Connection& from) { gone(&from); };
    }

    void gone(Connection* c) {
        if (gate_) gate_->forget(c);
        // False when closeSession() has already taken the client out, so the count is not
        // announced a second time.
        const bool wasSession = sessions_.removeAll(c) > 0;
        c->onHead = nullptr;
        c->onText = nullptr;
        c->onBinary = nullptr;
        c->onGone = nullptr;
        // Deferred because this runs inside the connection's own code. While the server is being
        // destroyed, the destructor deletes the connections instead.
        if (!closing_) c->deleteLater();
        if (wasSession) {
            if (!mirrorWanted()) resetMirror();
            emit q_.socketCountChanged(liveSessions());
        }
    }

    void onHead(Connection& c, const HttpHead& head) {
        const bool upgrade = head.lists("upgrade", "websocket");
        if (upgrade) {
            if (std::optional<Reply> refused = upgradeRefusal(head)) {
                // Said once on the connection, never on standard error: a refusal costs the program nothing.
                c.answer(*refused, true);
                return;
            }
            c.upgrade(webSocketAccept(head.value("sec-websocket-key")));
            // The order matters: upgrade() switches the mode without which frames are dropped, and
            // send() skips a connection that is not in sessions_.
            sessions_ << &c;
            send(&c, helloMessage(backend_.boardSize()));
            send(&c, stateMessage(backend_.state()));
            emit q_.socketCountChanged(liveSessions());
            return;
        }
        c.answer(answer(head), head.wantsClose(), head.method == "HEAD");
    }

    RequestFacts factsOf(const HttpHead& head) const {
        RequestFacts f;
        f.query = head.query();
        f.host = head.value("host");
        f.cookie = head.value("cookie");
        f.authorization = head.value("authorization");
        f.origin = head.value("origin");
        f.upgrade = head.lists("upgrade", "websocket");
        // Marks a plain request for one of the compiled-in files, so that checkAccess() can tell
        // it from the API and the socket.
        f.pageFile = !f.upgrade && assets_.contains(QString::fromLatin1(head.path()));
        return f;
    }

    // Why an upgrade is not taken; nothing when it is.
    std::optional<Reply> upgradeRefusal(const HttpHead& head) const {
        // Access is checked before anything else, so a request without it gets the same 403
        // whatever its path, version or the current load.
        if (!checkAccess(factsOf(head), token_, port_, ownNames_).allowed()) return forbidden();
        if (head.path() != "/ws" || head.method != "GET")
            return Reply{404, "text/html; charset=utf-8", plainPage("404", QString::fromUtf8("ありません。")), {}};
        if (!head.lists("connection", "upgrade") || webSocketAccept(head.value("sec-websocket-key")).isEmpty())
            return Reply{
                400, "text/html; charset=utf-8", plainPage("400", QString::fromUtf8("読めない要求です。")), {}};
        if (head.value("sec-websocket-version") != "13")
            return Reply{426,
                         "text/html; charset=utf-8",
                         plainPage("426", QString::fromUtf8("WebSocket 13 だけを話します。")),
                         {{"Sec-WebSocket-Version", "13"}}};
        if (liveSessions() >= kMaxSockets)
            return Reply{
                503, "text/html; charset=utf-8", plainPage("503", QString::fromUtf8("接続が多すぎます。")), {}};
        return std::nullopt;
    }

    Reply answer(const HttpHead& head) const {
        const RequestFacts f = factsOf(head);
        const QByteArray path = head.path();
        const Access access = checkAccess(f, token_, port_, ownNames_);
        if (!access.allowed()) return forbidden();

        Reply r;
        // A page opened by a URL with the token gets it as a cookie too, since the page's own
        // requests for styles and scripts do not carry the query.
        if (access.fromQuery)
            r.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", setCookieHeader(token_, port_)));
        // HEAD is answered with 405 as well; the caller leaves out the body for it.
        if (head.method != "GET") {
            r.status = 405;
            r.headers.append(std::pair<QByteArray, QByteArray>("Allow", "GET"));
            r.body = plainPage("405", QString::fromUtf8("読むだけのページです。"));
            return r;
        }
        if (path == "/api/state") {
            r.status = 200;
            r.type = "application/json";
            r.body = stateMessage(backend_.state());
            return r;
        }
        const auto it = assets_.constFind(QString::fromLatin1(path));
        if (it == assets_.cend()) {
            r.status = 404;
            r.body = plainPage("404", QString::fromUtf8("ありません。"));
            return r;
        }
        r.status = 200;
        r.type = it->type;
        r.body = it->body;
        // The pages talk to this server alone and show nothing from elsewhere. The socket's address
        // is written as this server writes its own host, never with the request's bytes.
        r.headers.append(
            std::pair<QByteArray, QByteArray>("Content-Security-Policy",
                                              "default-src 'none'; script-src 'self'; style-src 'self'; "
                                              "img-src 'self' data: blob:; connect-src 'self' ws://" +
                                                  canonicalHost(f.host, port_, ownNames_) +
                                                  "; base-uri 'none'; form-action 'none'; frame-ancestors 'none'"));
        return r;
    }

    int liveSessions() const { return int(sessions_.size()); }

    void closeSession(Connection* s, quint16 code, const QByteArray& reason) {
        // s is only compared here, not used, so a pointer to a connection that has ended is
        // harmless. close() may run gone() at once, and then the removal below finds nothing and
        // no second signal is sent.
        if (!sessions_.contains(s)) return;
        s->close(code, reason);
        // The connection may linger while its goodbye is sent; it is no client any more.
        if (sessions_.removeAll(s) > 0) {
            if (!mirrorWanted()) resetMirror();
            emit q_.socketCountChanged(liveSessions());
        }
    }

    void closeSessions(quint16 code, const QByteArray& reason) {
        // closeSession() takes entries out of sessions_, so a copy is walked.
        const QList<Connection*> all = sessions_;
        for (Connection* s : all) closeSession(s, code, reason);
    }

    void send(Connection* s, const QByteArray& text) {
        if (sessions_.contains(s)) s->sendText(text);
    }

    void sendFrame(Connection* s, const QByteArray& frame) {
        // The encoder may have nothing to send, and an empty frame is not passed on.
        if (sessions_.contains(s) && !frame.isEmpty()) s->sendBinary(frame);
    }

    // Whether one more message of s is within its rate; over it, s hears so once a second.
    bool admit(Connection* s) {
        const qint64 now = clock_.elapsed();
        // A message over the rate is dropped; the notice is itself limited, so a flood does not
        // cause a flood of answers.
        if (s->limiter.take(now)) return true;
        if (now - s->lastNoticeMs >= 1000) {
            s->lastNoticeMs = now;
            send(s, errorMessage(rateLimitedError()));
        }
        return false;
    }

    void onText(Connection* s, const QByteArray& utf8) {
        // The rate is checked before parsing, so messages over it cost next to nothing.
        if (!sessions_.contains(s) || !admit(s)) return;
        auto parsed = parseMessage(utf8);
        if (const auto* e = std::get_if<MessageError>(&parsed)) {
            send(s, errorMessage(*e));
            return;
        }
        const Request r = std::get<Request>(std::move(parsed));
        switch (r.kind) {
        case Request::Kind::Command:
            // Pressed from the event loop, with no socket code below: a press may open a message box
            // with its own event loop, in which this client may go away.
            QMetaObject::invokeMethod(
                this, [this, guard = QPointer<Connection>(s), r] { press(guard, r); }, Qt::QueuedConnection);
            break;
        case Request::Kind::Mirror:
            s->mirror = r.mirror;
            s->inflate = r.inflate;
            s->needsKey = r.mirror;
            // What was missed does not matter any more: the whole picture that follows covers it.
            // The acknowledgement goes out before it, because pump() runs from a timer.
            s->pending = QRegion();
            send(s, ackMessage(r));
            if (r.mirror)
                schedulePump();
            else if (!mirrorWanted())
                resetMirror();
            break;
        case Request::Kind::GetState: send(s, stateMessage(backend_.state())); break;
        case Request::Kind::Find: send(s, routesMessage(r, backend_.findRoutes(r.query, kMaxFoundRoutes))); break;
        case Request::Kind::GetTrips: send(s, tripsMessage(r, backend_.trips())); break;
        }
    }

    void press(const QPointer<Connection>& s, const Request& r) {
        // The client may have gone while the call was queued. The QPointer notices a deleted
        // connection, sessions_ one that is merely closing.
        if (!s || !sessions_.contains(s.data())) return;
        const Outcome o = backend_.perform(r.command);
        // Tested again because perform() may have run an event loop of its own. The command has
        // taken effect even if nobody is left to be told.
        if (!s || !sessions_.contains(s.data())) return;
        send(s, o.accepted ? ackMessage(r) : errorMessage(refusedError(r, o)));
    }

    void broadcastState() {
        const QByteArray m = stateMessage(backend_.state());
        // The bytes are compared with the last broadcast, so a change that does not show in the
        // message sends nothing. New clients get the state in onHead() and do not depend on this.
        if (m == lastState_) return;
        lastState_ = m;
        const QList<Connection*> all = sessions_;
        for (Connection* s : all) send(s, m);
    }

    // The mirror: the board is followed only while some client watches it.
    bool mirrorWanted() const {
        for (const Connection* s : sessions_)
            if (s->mirror) return true;
        return false;
    }

    void resetMirror() {
        // A null picture differs in size from any real board, which makes the next pump() draw
        // everything afresh.
        current_ = QImage();
        sent_ = QImage();
        dirty_ = QRegion();
        pumpTimer_.stop();
    }

    void boardChanged(const QRegion& region) {
        // Changes may be lost while nobody watches, because resetMirror() has dropped the picture
        // and the next watcher gets a whole one.
        if (!mirrorWanted()) return;
        dirty_ += region;
        schedulePump();
    }

    void schedulePump() {
        if (pumpTimer_.isActive()) return;
        // Waits for the rest of the interval since the last frame. With an interval of 100 ms and
        // 30 ms gone it waits 70 ms; when more has passed it runs at once.
        pumpTimer_.start(static_cast<int>(std::max<qint64>(0, kFrameIntervalMs - sinceFrame_.elapsed())));
    }

    // Draws what changed and sends it to the watchers. Every client that is up to date holds
    // exactly sent_, and updates are computed against that picture; a client that fell behind is
    // tracked by its pending region instead.
    void pump() {
        if (!mirrorWanted()) return;
        sinceFrame_.restart();
        const QSize size = backend_.boardSize();
        if (size.isEmpty()) return;
        QRegion region;
        // A new size, or the first frame, leaves region empty and gives each watcher a whole
        // picture.
        if (current_.size() != size) {
            current_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
            current_.fill(Qt::transparent);
            backend_.renderBoard(current_, QRegion(current_.rect()));
            sent_ = current_.copy();
            dirty_ = QRegion();
            for (Connection* s : std::as_const(sessions_)) s->needsKey = s->mirror;
        } else {
            // Taken and cleared before drawing, so a change reported while the board is drawn is
            // kept for the next frame.
            region = dirty_;
            dirty_ = QRegion();
            if (!region.isEmpty()) backend_.renderBoard(current_, region);
        }
        // Made at most once per frame for each of the two encoders and shared by the clients that
        // use it. An optional tells a finished but empty result from one not made yet.
        std::optional<QByteArray> key[2], update[2];
        bool waiting = false;
        // closeSession() below changes sessions_, so the loop walks a copy and looks each client
        // up again.
        const QList<Connection*> all = sessions_;
        for (Connection* s : all) {
            if (!sessions_.contains(s) || !s->mirror) continue;
            const int z = s->inflate ? 1 : 0;
            if (s->needsKey) {
                if (!key[z]) key[z] = encoders_[z].keyFrame(current_);
                s->needsKey = false;
                s->pending = QRegion();
                sendFrame(s, *key[z]);
                continue;
            }
            const qint64 behind = s->backlog();
            if (behind > kMaxBacklogBytes) {
                closeSession(s, kCloseNotReading, "not reading");
                continue;
            }
            if (behind > kMirrorBacklogBytes) {
                // A slow client skips frames and gets the pixels it missed whole once it has caught up.
                s->pending += region;
                // Keeps the pump running while the board stands still, or the client would wait
                // for the next change to get what it missed.
                waiting = true;
                continue;
            }
            if (!s->pending.isEmpty()) {
                // This client holds older pixels than sent_, so an update against sent_ would be
                // wrong for it. The region of this frame is added because its current changes are
                // not sent separately.
                sendFrame(s, encoders_[z].refresh(current_, s->pending + region));
                s->pending = QRegion();
                continue;
            }
            if (region.isEmpty()) continue;
            if (!update[z]) update[z] = encoders_[z].update(sent_, current_, region);
            sendFrame(s, *update[z]);
        }
        // Only after the loop, as the updates above compare with the old contents. From here sent_
        // again equals what up-to-date clients hold.
        copyRegion(sent_, current_, region);
        if (!dirty_.isEmpty() || waiting) schedulePump();
    }

    void setToken(const QByteArray& token) {
        const QByteArray t = isWellFormedToken(token) ? token : newToken();
        // Setting the same token again disturbs nobody; this matters because it is set before
        // every start.
        if (t == token_) return;
        // Changed before the sessions close, since slots that run meanwhile read the URLs and must
        // see the new one.
        token_ = t;
        closeSessions(kCloseTokenChanged, "token changed");
        emit q_.tokenChanged();
    }

    QList<QHostAddress> addresses() const {
        // The list is not empty in either case, because loopback is in it. With the LAN open
        // loopback comes last, and callers rely on that place.
        if (!lan_) return {QHostAddress(QHostAddress::LocalHost)};
        QList<QHostAddress> out = networkAddresses();
        // The chosen one first, when this computer still has it.
        if (const qsizetype at = out.indexOf(preferred_); at > 0) out.move(at, 0);
        out << QHostAddress(QHostAddress::LocalHost);
        return out;
    }

    QList<QHostAddress> networkAddresses() const { return lister_ ? lister_() : lanAddresses(); }

    QUrl url(const char* scheme, const char* path) const {
        // Without a gate there is no port to name, so the URL is empty.
        if (!gate_) return {};
        QUrl u;
        u.setScheme(QLatin1StringView(scheme));
        u.setHost(addresses().constFirst().toString());
        u.setPort(port_);
        u.setPath(QLatin1StringView(path));
        u.setQuery(QStringLiteral("t=") + QString::fromLatin1(token_));
        return u;
    }

    RemoteServer& q_;
    RemoteBackend& backend_;
    const QHash<QString, Asset> assets_;
    bool closing_ = false;  // the server goes: nothing deferred runs any more
    // Null means stopped; isRunning() rests on this alone.
    Gate* gate_ = nullptr;
    QByteArray token_;
    quint16 port_ = 0;
    bool lan_ = false;
    std::function<QList<QHostAddress>()> lister_;
    QHostAddress preferred_;
    QString error_;
    QStringList ownNames_;
    // Plain pointers, so a client has to be taken out before its connection is deleted; gone() and
    // closeSession() do that.
    QList<Connection*> sessions_;              // the WebSocket clients
    QList<QPointer<Connection>> connections_;  // all, the WebSocket clients' included
    QElapsedTimer clock_;
    QTimer stateTimer_;
    QByteArray lastState_;
    // The mirror's pictures: what the board shows now, and what up-to-date clients hold.
    QImage current_, sent_;
    // The parts of current_ that are out of date and wait for the next pump().
    QRegion dirty_;
    QTimer pumpTimer_;
    QElapsedTimer sinceFrame_;
    // Indexed by whether the client asked for inflate: 0 without, 1 with. pump() counts on this
    // order.
    FrameEncoder encoders_[2] = {FrameEncoder(false), FrameEncoder(true)};
};

RemoteServer::RemoteServer(RemoteBackend& backend, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>(*this, backend)) {}

RemoteServer::~RemoteServer() {
    // Sessions and the front go now, while the backend they point at still lives.
    QSignalBlocker quiet(this);
    // Destroying Private stops the server, which would announce it; the blocker keeps slots from
    // being called on a server half gone.
    d.reset();
}

bool RemoteServer::start(quint16 port, bool lan) { return d->start(port, lan); }
void RemoteServer::stop() { d->stop(); }
bool RemoteServer::isRunning() const { return d->gate_ != nullptr; }
quint16 RemoteServer::port() const { return d->port_; }
bool RemoteServer::lan() const { return d->lan_; }
QString RemoteServer::errorText() const { return d->error_; }
QByteArray RemoteServer::token() const { return d->token_; }
void RemoteServer::setToken(const QByteArray& token) { d->setToken(token); }

QByteArray RemoteServer::renewToken() {
    // Open sessions are closed and tokenChanged is emitted before this returns, so slots see the
    // new token earlier than the caller does.
    d->setToken(newToken());
    return d->token_;
}

QList<QHostAddress> RemoteServer::addresses() const { return d->addresses(); }
QList<QHostAddress> RemoteServer::networkAddresses() const { return d->networkAddresses(); }
// Replaces the system's list of LAN addresses from the next query on; an empty function brings the
// system's list back.
void RemoteServer::setAddressLister(std::function<QList<QHostAddress>()> lister) { d->lister_ = std::move(lister); }
// Changes only the order of addresses() and so the host in the URLs. No signal is sent, so the
// caller redraws what shows them.
void RemoteServer::setPreferredAddress(const QHostAddress& address) { d->preferred_ = address; }
QUrl RemoteServer::controlUrl() const { return d->url("http", "/control"); }
QUrl RemoteServer::boardUrl() const { return d->url("http", "/board"); }
QUrl RemoteServer::socketUrl() const { return d->url("ws", "/ws"); }
int RemoteServer::socketCount() const { return d->liveSessions(); }

}  // namespace fb::remote
