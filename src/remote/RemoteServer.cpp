#include "remote/RemoteServer.h"

#include "remote/LanAddress.h"
#include "remote/MirrorFrames.h"
#include "remote/RemoteAccess.h"
#include "remote/RemoteMessages.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QHostInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include <variant>

// The pages are compiled into the static library; its resources need an explicit start.
static void initRemoteResources() { Q_INIT_RESOURCE(remote); }

namespace fb::remote {

namespace {

using Status = QHttpServerResponder::StatusCode;

// Close codes of this API (the private range 4000..4999): the page stops retrying on these.
constexpr auto kCloseTokenChanged = static_cast<QWebSocketProtocol::CloseCode>(4001);
constexpr auto kCloseForbidden = static_cast<QWebSocketProtocol::CloseCode>(4003);
constexpr auto kCloseTooMany = static_cast<QWebSocketProtocol::CloseCode>(4029);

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
    initRemoteResources();
    QHash<QString, Asset> out;
    for (const auto& a : kAssets) {
        QFile f(QStringLiteral(":/fareboard/remote/") + QLatin1StringView(a.file));
        if (f.open(QIODevice::ReadOnly)) out.insert(QString::fromLatin1(a.path), {f.readAll(), a.type});
    }
    return out;
}

QByteArray forbiddenPage() {
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"ja\"><meta charset=\"utf-8\"><meta name=\"viewport\" "
               "content=\"width=device-width\"><title>403</title><body style=\"font:1.2em sans-serif;margin:2em\">"
               "<h1>開けません</h1><p>この画面を開くには、操作盤のコンソールに出ている QR コードか URL を使ってください。"
               "ペアリングを更新したときは、新しい URL から開き直してください。</p></body></html>")
        .toUtf8();
}

QByteArray plainPage(const char* title, const QString& text) {
    return (QStringLiteral("<!DOCTYPE html><html lang=\"ja\"><meta charset=\"utf-8\"><title>") +
            QLatin1StringView(title) + QStringLiteral("</title><body style=\"font:1.2em sans-serif;margin:2em\"><p>") + text +
            QStringLiteral("</p></body></html>"))
        .toUtf8();
}

// What the server answers a request.
struct Reply {
    Status status = Status::Forbidden;
    QByteArray type = "text/html; charset=utf-8";
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
};

QStringList ownHostNames() {
    const QString name = QHostInfo::localHostName();
    if (name.isEmpty()) return {};
    QStringList out{name, name + QStringLiteral(".local")};
    const QString domain = QHostInfo::localDomainName();
    if (!domain.isEmpty()) out << name + u'.' + domain;
    return out;
}

// Accepts connections within the limits: so many at once, so much unread, so long idle.
class TcpGate : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

    // A request was answered on s: its idle time starts again.
    static void touch(QTcpSocket* s) {
        if (auto* t = s->findChild<QTimer*>(QStringLiteral("idle"), Qt::FindDirectChildrenOnly)) t->start(kIdleMs);
    }
    // s becomes a WebSocket: it has no idle limit, counts among the sockets instead, and is closed
    // by its session.
    void keep(QTcpSocket* s) {
        if (auto* t = s->findChild<QTimer*>(QStringLiteral("idle"), Qt::FindDirectChildrenOnly)) t->stop();
        sockets_.removeAll(s);
    }

    void closeAll() {
        for (const QPointer<QTcpSocket>& s : std::as_const(sockets_))
            if (s) s->abort();
    }

protected:
    void incomingConnection(qintptr fd) override {
        sockets_.removeIf([](const QPointer<QTcpSocket>& s) { return s.isNull(); });
        auto* s = new QTcpSocket(this);
        if (!s->setSocketDescriptor(fd)) {
            delete s;
            return;
        }
        if (sockets_.size() >= kMaxConnections) {
            s->abort();
            s->deleteLater();
            return;
        }
        sockets_ << s;
        s->setReadBufferSize(kMaxRequestBytes);
        auto* idle = new QTimer(s);
        idle->setObjectName(QStringLiteral("idle"));
        idle->setSingleShot(true);
        QObject::connect(idle, &QTimer::timeout, s, &QAbstractSocket::abort);
        idle->start(kIdleMs);
        // A request that does not end within the limit is never going to be answered.
        QObject::connect(s, &QIODevice::readyRead, s, [s] {
            if (s->bytesAvailable() > kMaxRequestHead)
                QMetaObject::invokeMethod(s, &QAbstractSocket::abort, Qt::QueuedConnection);
        });
        addPendingConnection(s);
    }

private:
    QList<QPointer<QTcpSocket>> sockets_;
};

class HttpFront : public QAbstractHttpServer {
public:
    explicit HttpFront(std::function<std::optional<Reply>(const QHttpServerRequest&, QTcpSocket*)> answer)
        : answer_(std::move(answer)) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        std::optional<Reply> reply = answer_(request, socket);
        if (!reply) return true;  // an upgrade taken: the socket server has it now
        if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
            // A refused upgrade goes to missingHandler, so that the socket is not handed over.
            refused_ = std::move(*reply);
            return false;
        }
        write(request, socket, *reply);
        return true;
    }

    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override {
        Reply r = refused_ ? std::move(*refused_) : Reply{Status::Forbidden, "text/html; charset=utf-8", forbiddenPage(), {}};
        refused_.reset();
        write(request, socket, r);
    }

private:
    static void write(const QHttpServerRequest& request, QTcpSocket* socket, const Reply& r) {
        QHttpServerResponder responder = makeResponder(request, socket);
        responder.writeStatusLine(r.status);
        responder.writeHeader("Content-Type", r.type);
        responder.writeHeader("Cache-Control", "no-store");
        responder.writeHeader("X-Content-Type-Options", "nosniff");
        responder.writeHeader("Referrer-Policy", "no-referrer");
        responder.writeHeader("X-Frame-Options", "DENY");
        for (const auto& [k, v] : r.headers) responder.writeHeader(k, v);
        responder.writeHeader("Content-Length", QByteArray::number(r.body.size()));
        responder.writeBody(r.body);
        TcpGate::touch(socket);
        // A client that sends requests without reading the answers would make the server hold them all.
        if (socket->bytesToWrite() > kMaxBacklogBytes)
            QMetaObject::invokeMethod(socket, &QAbstractSocket::abort, Qt::QueuedConnection);
    }

    std::function<std::optional<Reply>(const QHttpServerRequest&, QTcpSocket*)> answer_;
    std::optional<Reply> refused_;
};

// One WebSocket client.
class Session : public QObject {
public:
    Session(std::unique_ptr<QWebSocket> s, QTcpSocket* tcp, QObject* parent)
        : QObject(parent), socket(s.release()), tcp_(tcp) {
        socket->setParent(this);
        // The socket server leaves the connection below the socket to whoever made it: it is the
        // session's now, so that it outlives neither the socket nor a server stopped meanwhile.
        if (tcp) tcp->setParent(this);
    }
    ~Session() override {
        delete socket;
        delete tcp_.data();
    }

    QWebSocket* socket;
    RateLimiter limiter{kCommandsPerSecond, kCommandBurst};
    qint64 lastNoticeMs = -1'000'000;
    bool closed = false;
    bool mirror = false;
    bool inflate = false;
    bool needsKey = false;
    QRegion pending;  // what a slow mirror missed

private:
    QPointer<QTcpSocket> tcp_;
};

using PeerKey = std::pair<QString, quint16>;

}  // namespace

class RemoteServer::Private : public QObject {
public:
    Private(RemoteServer& q, RemoteBackend& backend) : q_(q), backend_(backend), assets_(loadAssets()) {
        token_ = newToken();
        clock_.start();
        sinceFrame_.start();
        stateTimer_.setSingleShot(true);
        pumpTimer_.setSingleShot(true);
        connect(&stateTimer_, &QTimer::timeout, this, &Private::broadcastState);
        connect(&pumpTimer_, &QTimer::timeout, this, &Private::pump);
        connect(&backend_, &RemoteBackend::stateChanged, this, [this] {
            if (!stateTimer_.isActive()) stateTimer_.start(0);
        });
        connect(&backend_, &RemoteBackend::boardChanged, this, &Private::boardChanged);
    }

    ~Private() override {
        closing_ = true;
        stop();
        // Nothing runs the deferred deletions any more.
        qDeleteAll(findChildren<Session*>(Qt::FindDirectChildrenOnly));
    }

    bool start(quint16 port, bool lan) {
        stop();
        error_.clear();
        auto* gate = new TcpGate;
        const QHostAddress where = lan ? QHostAddress(QHostAddress::Any) : QHostAddress(QHostAddress::LocalHost);
        if (!gate->listen(where, port)) {
            error_ = listenError(port, gate->serverError(), gate->errorString());
            delete gate;
            return false;
        }
        front_ = std::make_unique<HttpFront>(
            [this](const QHttpServerRequest& r, QTcpSocket* s) { return answer(r, s); });
        front_->bind(gate);
        gate_ = gate;
        connect(front_.get(), &QAbstractHttpServer::newWebSocketConnection, this, &Private::takeSockets);
        port_ = gate->serverPort();
        lan_ = lan;
        ownNames_ = ownHostNames();
        emit q_.runningChanged(true);
        return true;
    }

    void stop() {
        if (!front_) return;
        closeSessions(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("server stopped"));
        if (gate_) {
            gate_->close();
            gate_->closeAll();
        }
        // Deferred while the program runs: stop() may be called below a signal of the front's own.
        if (closing_) front_.reset();
        else front_.release()->deleteLater();
        gate_ = nullptr;
        port_ = 0;
        resetMirror();
        emit q_.runningChanged(false);
    }

    static QString listenError(quint16 port, QAbstractSocket::SocketError e, const QString& detail) {
        switch (e) {
        case QAbstractSocket::AddressInUseError:
            return QString::fromUtf8("ポート %1 はほかのプログラムが使っています。別のポートを選んでください。").arg(port);
        case QAbstractSocket::SocketAccessError:
            return QString::fromUtf8("ポート %1 を開く権限がありません。1024 以上の番号を選んでください。").arg(port);
        default:
            return QString::fromUtf8("ポート %1 を開けません（%2）。").arg(port).arg(detail);
        }
    }

    std::optional<Reply> answer(const QHttpServerRequest& req, QTcpSocket* socket) {
        RequestFacts f;
        f.query = req.url().query(QUrl::FullyEncoded).toLatin1();
        f.host = req.value("host");
        f.cookie = req.value("cookie");
        f.authorization = req.value("authorization");
        f.origin = req.value("origin");
        f.upgrade = req.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
        const QString path = req.url().path();
        const Access access = checkAccess(f, token_, port_, ownNames_);
        if (!access.allowed()) return Reply{Status::Forbidden, "text/html; charset=utf-8", forbiddenPage(), {}};

        if (f.upgrade) {
            if (path != QLatin1StringView("/ws") || req.method() != QHttpServerRequest::Method::Get)
                return Reply{Status::NotFound, "text/html; charset=utf-8", plainPage("404", QString::fromUtf8("ありません。")), {}};
            if (liveSessions() >= kMaxSockets)
                return Reply{Status::ServiceUnavailable, "text/html; charset=utf-8",
                             plainPage("503", QString::fromUtf8("接続が多すぎます。")), {}};
            if (gate_) gate_->keep(socket);
            upgrading_.removeIf([](const auto& e) { return e.value().isNull(); });
            upgrading_.insert({socket->peerAddress().toString(), socket->peerPort()}, socket);
            return std::nullopt;
        }

        Reply r;
        if (access.fromQuery) r.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", setCookieHeader(token_, port_)));
        if (req.method() != QHttpServerRequest::Method::Get) {
            r.status = Status::MethodNotAllowed;
            r.headers.append(std::pair<QByteArray, QByteArray>("Allow", "GET"));
            r.body = plainPage("405", QString::fromUtf8("読むだけのページです。"));
            return r;
        }
        if (path == QLatin1StringView("/api/state")) {
            r.status = Status::Ok;
            r.type = "application/json";
            r.body = stateMessage(backend_.state());
            return r;
        }
        const auto it = assets_.constFind(path);
        if (it == assets_.cend()) {
            r.status = Status::NotFound;
            r.body = plainPage("404", QString::fromUtf8("ありません。"));
            return r;
        }
        r.status = Status::Ok;
        r.type = it->type;
        r.body = it->body;
        // The pages talk to this server alone and show nothing from elsewhere (the host was checked).
        r.headers.append(std::pair<QByteArray, QByteArray>(
            "Content-Security-Policy", "default-src 'none'; script-src 'self'; style-src 'self'; "
                                       "img-src 'self' data: blob:; connect-src 'self' ws://" +
                                           f.host + "; base-uri 'none'; form-action 'none'; frame-ancestors 'none'"));
        return r;
    }

    int liveSessions() const {
        int n = 0;
        for (const Session* s : sessions_)
            if (!s->closed) ++n;
        return n;
    }

    void takeSockets() {
        if (!front_) return;
        while (front_->hasPendingWebSocketConnections()) {
            std::unique_ptr<QWebSocket> ws = front_->nextPendingWebSocketConnection();
            if (!ws) break;
            // The server hands over even a socket whose upgrade was answered 403: check it again.
            const QNetworkRequest rq = ws->request();
            RequestFacts f;
            f.query = ws->requestUrl().query(QUrl::FullyEncoded).toLatin1();
            f.host = rq.rawHeader("Host");
            f.cookie = rq.rawHeader("Cookie");
            f.authorization = rq.rawHeader("Authorization");
            f.origin = rq.rawHeader("Origin");
            f.upgrade = true;
            const bool allowed = checkAccess(f, token_, port_, ownNames_).allowed() &&
                                 ws->requestUrl().path() == QLatin1StringView("/ws");
            QTcpSocket* tcp = upgrading_.take({ws->peerAddress().toString(), ws->peerPort()});
            if (!allowed || liveSessions() >= kMaxSockets) {
                ws->close(allowed ? kCloseTooMany : kCloseForbidden,
                          allowed ? QStringLiteral("too many") : QStringLiteral("forbidden"));
                (new Session(std::move(ws), tcp, this))->deleteLater();
                continue;
            }
            ws->setMaxAllowedIncomingFrameSize(kSocketFrameBytes);
            ws->setMaxAllowedIncomingMessageSize(kSocketFrameBytes);
            auto* s = new Session(std::move(ws), tcp, this);
            sessions_ << s;
            connect(s->socket, &QWebSocket::textMessageReceived, s, [this, s](const QString& m) { onText(s, m); });
            connect(s->socket, &QWebSocket::binaryMessageReceived, s, [this, s](const QByteArray&) {
                if (admit(s)) send(s, errorMessage(binaryError()));
            });
            connect(s->socket, &QWebSocket::disconnected, s, [this, s] { drop(s); });
            send(s, helloMessage(backend_.boardSize()));
            send(s, stateMessage(backend_.state()));
            emit q_.socketCountChanged(liveSessions());
        }
    }

    void drop(Session* s) {
        if (s->closed) return;
        s->closed = true;
        sessions_.removeAll(s);
        s->deleteLater();
        if (!mirrorWanted()) resetMirror();
        emit q_.socketCountChanged(liveSessions());
    }

    void closeSession(Session* s, QWebSocketProtocol::CloseCode code, const QString& reason) {
        if (s->closed) return;
        s->socket->close(code, reason);
        drop(s);
    }

    void closeSessions(QWebSocketProtocol::CloseCode code, const QString& reason) {
        const QList<Session*> all = sessions_;
        for (Session* s : all) closeSession(s, code, reason);
    }

    void send(Session* s, const QByteArray& text) {
        if (s->closed) return;
        if (s->socket->bytesToWrite() > kMaxBacklogBytes) {
            closeSession(s, QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("not reading"));
            return;
        }
        s->socket->sendTextMessage(QString::fromUtf8(text));
    }

    void sendFrame(Session* s, const QByteArray& frame) {
        if (!s->closed && !frame.isEmpty()) s->socket->sendBinaryMessage(frame);
    }

    // Whether one more message of s is within its rate; over it, s hears so once a second.
    bool admit(Session* s) {
        const qint64 now = clock_.elapsed();
        if (s->limiter.take(now)) return true;
        if (now - s->lastNoticeMs >= 1000) {
            s->lastNoticeMs = now;
            send(s, errorMessage(rateLimitedError()));
        }
        return false;
    }

    void onText(Session* s, const QString& text) {
        if (s->closed || !admit(s)) return;
        const QByteArray utf8 = text.toUtf8();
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
                this, [this, guard = QPointer<Session>(s), r] { press(guard, r); }, Qt::QueuedConnection);
            break;
        case Request::Kind::Mirror:
            s->mirror = r.mirror;
            s->inflate = r.inflate;
            s->needsKey = r.mirror;
            s->pending = QRegion();
            send(s, ackMessage(r));
            if (r.mirror) schedulePump();
            else if (!mirrorWanted()) resetMirror();
            break;
        case Request::Kind::GetState:
            send(s, stateMessage(backend_.state()));
            break;
        case Request::Kind::Find:
            send(s, routesMessage(r, backend_.findRoutes(r.query, kMaxFoundRoutes)));
            break;
        case Request::Kind::GetTrips:
            send(s, tripsMessage(r, backend_.trips()));
            break;
        }
    }

    void press(const QPointer<Session>& s, const Request& r) {
        if (!s || s->closed) return;
        const Outcome o = backend_.perform(r.command);
        if (!s || s->closed) return;
        send(s, o.accepted ? ackMessage(r) : errorMessage(refusedError(r, o)));
    }

    void broadcastState() {
        const QByteArray m = stateMessage(backend_.state());
        if (m == lastState_) return;
        lastState_ = m;
        const QList<Session*> all = sessions_;
        for (Session* s : all) send(s, m);
    }

    // The mirror: the board is followed only while some client watches it.
    bool mirrorWanted() const {
        for (const Session* s : sessions_)
            if (!s->closed && s->mirror) return true;
        return false;
    }

    void resetMirror() {
        current_ = QImage();
        sent_ = QImage();
        dirty_ = QRegion();
        pumpTimer_.stop();
    }

    void boardChanged(const QRegion& region) {
        if (!mirrorWanted()) return;
        dirty_ += region;
        schedulePump();
    }

    void schedulePump() {
        if (pumpTimer_.isActive()) return;
        pumpTimer_.start(static_cast<int>(std::max<qint64>(0, kFrameIntervalMs - sinceFrame_.elapsed())));
    }

    void pump() {
        if (!mirrorWanted()) return;
        sinceFrame_.restart();
        const QSize size = backend_.boardSize();
        if (size.isEmpty()) return;
        QRegion region;
        if (current_.size() != size) {
            current_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
            current_.fill(Qt::transparent);
            backend_.renderBoard(current_, QRegion(current_.rect()));
            sent_ = current_.copy();
            dirty_ = QRegion();
            for (Session* s : std::as_const(sessions_)) s->needsKey = s->mirror;
        } else {
            region = dirty_;
            dirty_ = QRegion();
            if (!region.isEmpty()) backend_.renderBoard(current_, region);
        }
        std::optional<QByteArray> key[2], update[2];
        bool waiting = false;
        const QList<Session*> all = sessions_;
        for (Session* s : all) {
            if (s->closed || !s->mirror) continue;
            const int z = s->inflate ? 1 : 0;
            if (s->needsKey) {
                if (!key[z]) key[z] = encoders_[z].keyFrame(current_);
                s->needsKey = false;
                s->pending = QRegion();
                sendFrame(s, *key[z]);
                continue;
            }
            const qint64 behind = s->socket->bytesToWrite();
            if (behind > kMaxBacklogBytes) {
                closeSession(s, QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("not reading"));
                continue;
            }
            if (behind > kMirrorBacklogBytes) {
                // A slow client skips frames and gets the pixels it missed whole once it has caught up.
                s->pending += region;
                waiting = true;
                continue;
            }
            if (!s->pending.isEmpty()) {
                sendFrame(s, encoders_[z].refresh(current_, s->pending + region));
                s->pending = QRegion();
                continue;
            }
            if (region.isEmpty()) continue;
            if (!update[z]) update[z] = encoders_[z].update(sent_, current_, region);
            sendFrame(s, *update[z]);
        }
        copyRegion(sent_, current_, region);
        if (!dirty_.isEmpty() || waiting) schedulePump();
    }

    void setToken(const QByteArray& token) {
        const QByteArray t = isWellFormedToken(token) ? token : newToken();
        if (t == token_) return;
        token_ = t;
        closeSessions(kCloseTokenChanged, QStringLiteral("token changed"));
        emit q_.tokenChanged();
    }

    QList<QHostAddress> addresses() const {
        if (!lan_) return {QHostAddress(QHostAddress::LocalHost)};
        QList<QHostAddress> out = networkAddresses();
        // The chosen one first, when this computer still has it.
        if (const qsizetype at = out.indexOf(preferred_); at > 0) out.move(at, 0);
        out << QHostAddress(QHostAddress::LocalHost);
        return out;
    }

    QList<QHostAddress> networkAddresses() const { return lister_ ? lister_() : lanAddresses(); }

    QUrl url(const char* scheme, const char* path) const {
        if (!front_) return {};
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
    std::unique_ptr<HttpFront> front_;
    bool closing_ = false;  // the server goes: nothing deferred runs any more
    QPointer<TcpGate> gate_;
    QByteArray token_;
    quint16 port_ = 0;
    bool lan_ = false;
    std::function<QList<QHostAddress>()> lister_;
    QHostAddress preferred_;
    QString error_;
    QStringList ownNames_;
    QList<Session*> sessions_;
    QHash<PeerKey, QPointer<QTcpSocket>> upgrading_;  // connections handed to the socket server
    QElapsedTimer clock_;
    QTimer stateTimer_;
    QByteArray lastState_;
    // The mirror's pictures: what the board shows now, and what up-to-date clients hold.
    QImage current_, sent_;
    QRegion dirty_;
    QTimer pumpTimer_;
    QElapsedTimer sinceFrame_;
    FrameEncoder encoders_[2] = {FrameEncoder(false), FrameEncoder(true)};
};

RemoteServer::RemoteServer(RemoteBackend& backend, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>(*this, backend)) {}

RemoteServer::~RemoteServer() {
    // Sessions and the front go now, while the backend they point at still lives.
    QSignalBlocker quiet(this);
    d.reset();
}

bool RemoteServer::start(quint16 port, bool lan) { return d->start(port, lan); }
void RemoteServer::stop() { d->stop(); }
bool RemoteServer::isRunning() const { return d->front_ != nullptr; }
quint16 RemoteServer::port() const { return d->port_; }
bool RemoteServer::lan() const { return d->lan_; }
QString RemoteServer::errorText() const { return d->error_; }
QByteArray RemoteServer::token() const { return d->token_; }
void RemoteServer::setToken(const QByteArray& token) { d->setToken(token); }

QByteArray RemoteServer::renewToken() {
    d->setToken(newToken());
    return d->token_;
}

QList<QHostAddress> RemoteServer::addresses() const { return d->addresses(); }
QList<QHostAddress> RemoteServer::networkAddresses() const { return d->networkAddresses(); }
void RemoteServer::setAddressLister(std::function<QList<QHostAddress>()> lister) { d->lister_ = std::move(lister); }
void RemoteServer::setPreferredAddress(const QHostAddress& address) { d->preferred_ = address; }
QUrl RemoteServer::controlUrl() const { return d->url("http", "/control"); }
QUrl RemoteServer::boardUrl() const { return d->url("http", "/board"); }
QUrl RemoteServer::socketUrl() const { return d->url("ws", "/ws"); }
int RemoteServer::socketCount() const { return d->liveSessions(); }

}  // namespace fb::remote
