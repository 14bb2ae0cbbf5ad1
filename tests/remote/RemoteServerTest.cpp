// The remote server on loopback: the token on pages, assets and sockets, the limits, the commands
// and their answers, the state kept live and the board mirror.

#include "remote/MirrorFrames.h"
#include "remote/RemoteAccess.h"
#include "remote/RemoteMessages.h"
#include "remote/RemoteServer.h"

#include "support/FakeRemoteBackend.h"

#include "RemoteClient.h"

#include <QJsonArray>
#include <QNetworkInterface>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace fb::remote {
namespace {

using fbtest::FakeRemoteBackend;
using fbtest::HttpClient;
using fbtest::rawRequest;
using fbtest::SocketClient;
using fbtest::spinFor;
using fbtest::spinUntil;
using fbtest::statusOf;

// Runs a real server on a loopback port in front of a fake backend and talks to it from outside,
// over HTTP, bare TCP and WebSockets. The fixture starts the server before each test, and its
// helpers build addresses, origins and raw requests from the port the system gave. Many tests
// check two sides: what the client was answered and, through the backend's list of performed
// commands, what got past the server. Answers arrive through the event loop, so tests wait with
// spinUntil for something that must happen and spin a fixed time for something that must not.
class RemoteServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system pick a free port, so that runs side by side do not collide; false
        // keeps the server off the network. A failed ASSERT here skips the test body.
        ASSERT_TRUE(server.start(0, false)) << server.errorText().toStdString();
        port = server.port();
        ASSERT_NE(port, 0);
    }

    QUrl url(const QString& path, const QByteArray& token) const {
        QUrl u(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
        // A null token leaves the query off altogether, which is how the tests ask with no token.
        // QByteArray() is null, while an empty literal would still give "t=".
        if (!token.isNull()) u.setQuery(QStringLiteral("t=") + QString::fromLatin1(token));
        return u;
    }
    QUrl wsUrl(const QByteArray& token) const {
        QUrl u = url(QStringLiteral("/ws"), token);
        u.setScheme(QStringLiteral("ws"));
        return u;
    }
    // Scheme, host and port without a trailing slash, as a browser writes the Origin header.
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
    // Writes the request by hand, so that the target and the headers reach the server exactly as
    // given. Each header in extra must bring its own line end. Connection: close asks the server
    // to end the connection after the answer.
    QByteArray rawGet(const QByteArray& target, const QByteArray& extra = {}) const {
        return rawRequest(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n" +
                                    extra + "Connection: close\r\n\r\n");
    }
    // A socket that the server took, with its hello and first state read.
    std::unique_ptr<SocketClient> connected() {
        auto c = std::make_unique<SocketClient>(origin());
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function that
        // returns the client cannot do.
        EXPECT_TRUE(c->open(wsUrl(server.token())));
        // Taking both here means that the next "state" a test waits for is a later one. They still
        // count in texts, which therefore holds at least two entries from the start.
        EXPECT_TRUE(c->next(QStringLiteral("hello")));
        EXPECT_TRUE(c->next(QStringLiteral("state")));
        return c;
    }

    // Declared before the server, which is built from it: members are created in this order and
    // destroyed in reverse, so the backend outlives the server.
    FakeRemoteBackend backend;
    RemoteServer server{backend};
    quint16 port = 0;
    // One client for the whole test, which keeps the cookies it was given. A test that must come
    // without cookies uses a fresh HttpClient() instead.
    HttpClient http;
};

TEST_F(RemoteServerTest, EveryPageAndAssetNeedsTheToken) {
    const QByteArray wrong = newToken();
    const QByteArray token = server.token();
    const struct {
        const char* path;
        const char* type;
        // A piece of the content: it must be there on a 200 and must not be on a 403, so a refusal
        // that leaks the page fails.
        const char* contains;
    } pages[] = {
        {"/control", "text/html", "データ送り"},
        {"/", "text/html", "データ送り"},
        {"/board", "text/html", "<canvas"},
        {"/assets/remote.css", "text/css", "image-rendering"},
        {"/assets/remote.js", "text/javascript", "WebSocket"},
        {"/assets/control.js", "text/javascript", "press:"},
        {"/assets/board.js", "text/javascript", "mirror"},
        {"/api/state", "application/json", "\"type\":\"state\""},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.path);
        // No token, a well-formed token that is not this server's, one cut to 31 characters, one
        // with a character too many and one in upper case: only an exact match may open a page.
        for (const QByteArray& t : {QByteArray(), wrong, token.left(31), token + "0", token.toUpper()}) {
            // A new client each time, as a cookie from an earlier visit could open the page by
            // itself.
            const fbtest::HttpAnswer a = HttpClient().get(url(QString::fromLatin1(p.path), t));
            EXPECT_EQ(a.status, 403);
            EXPECT_FALSE(a.body.contains(p.contains));
            EXPECT_TRUE(a.setCookie.isEmpty());
            // It says where the pairing is found.
            EXPECT_TRUE(QString::fromUtf8(a.body).contains(QStringLiteral("「運行コンソール」")));
        }
        const fbtest::HttpAnswer a = HttpClient().get(url(QString::fromLatin1(p.path), token));
        EXPECT_EQ(a.status, 200);
        EXPECT_TRUE(a.contentType.startsWith(p.type)) << a.contentType.toStdString();
        EXPECT_TRUE(a.body.contains(p.contains));
        EXPECT_EQ(a.header("X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(a.header("Cache-Control"), "no-store");
    }
}

// Browsers send a host's cookies to every port of it: the cookie holds no token, only a pass that
// opens the pages' files (no secret) and neither the state nor the socket.
TEST_F(RemoteServerTest, FirstVisitSetsACookieThatOpensThePagesFilesAlone) {
    const QByteArray token = server.token();
    const fbtest::HttpAnswer first = http.get(url(QStringLiteral("/control"), token));
    ASSERT_EQ(first.status, 200);
    // Worked out from the token and the port, so the test knows the cookie's value beforehand, and
    // a new token or another port gives another pass.
    const QByteArray pass = pagePass(token, port);
    EXPECT_TRUE(first.setCookie.startsWith(cookieName(port) + '=' + pass + ';')) << first.setCookie.toStdString();
    EXPECT_FALSE(first.setCookie.contains(token));
    EXPECT_TRUE(first.setCookie.contains("HttpOnly"));
    EXPECT_TRUE(first.setCookie.contains("SameSite=Strict"));
    EXPECT_TRUE(first.header("Content-Security-Policy").contains("connect-src 'self'"));
    // The same client, no query: the cookie opens the page's files, not the state.
    const fbtest::HttpAnswer asset = http.get(url(QStringLiteral("/assets/control.js"), QByteArray()));
    EXPECT_EQ(asset.status, 200);
    EXPECT_TRUE(asset.setCookie.isEmpty());
    EXPECT_EQ(http.get(url(QStringLiteral("/api/state"), QByteArray())).status, 403);

    const QByteArray passCookie = "Cookie: " + cookieName(port) + "=" + pass + "\r\n";
    const QByteArray tokenCookie = "Cookie: " + cookieName(port) + "=" + token + "\r\n";
    // A complete handshake, so that the 403 for the socket comes from the missing token and not
    // from a malformed request.
    const QByteArray upgrade =
        "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    const struct {
        const char* what;
        QByteArray target, headers;
        int status;
    } cases[] = {
        {"pass, page", "/control", passCookie, 200},
        {"pass, asset", "/assets/remote.js", passCookie, 200},
        {"pass, state", "/api/state", passCookie, 403},
        {"pass, socket", "/ws", passCookie + upgrade, 403},
        {"the token itself as a cookie", "/control", tokenCookie, 403},
        {"the token itself as a cookie, state", "/api/state", tokenCookie, 403},
        {"another token's pass", "/control", "Cookie: " + cookieName(port) + "=" + pagePass(newToken(), port) + "\r\n",
         403},
        {"another port's pass", "/control", "Cookie: " + cookieName(port) + "=" + pagePass(token, port + 1) + "\r\n",
         403},
        {"the pass under another port's name", "/control", "Cookie: " + cookieName(port + 1) + "=" + pass + "\r\n",
         403},
        {"bearer token, state", "/api/state", "Authorization: Bearer " + token + "\r\n", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(statusOf(rawGet(c.target, c.headers)), c.status);
    }
}

TEST_F(RemoteServerTest, OnlyTheCompiledInPagesAreServed) {
    // With the right token, so that each refusal is about the path: without it the answer would be
    // 403 and say nothing of the lookup.
    const QByteArray t = "?t=" + server.token();
    const QByteArray control = http.get(url(QStringLiteral("/control"), server.token())).body;
    for (const QByteArray& target :
         {QByteArray("/etc/passwd"), QByteArray("/../../../../etc/passwd"), QByteArray("/assets/../../etc/passwd"),
          QByteArray("/assets/%2e%2e/%2e%2e/etc/passwd"), QByteArray("/assets/..%2f..%2fetc%2fpasswd"),
          QByteArray("//etc/passwd"), QByteArray("/:/fareboard/remote/control.html"),
          QByteArray("/qrc:/fareboard/remote/remote.js"), QByteArray("/control.html"), QByteArray("/assets/"),
          QByteArray("/assets/remote.js/"), QByteArray("/assets/remote.js%00.html"), QByteArray("/CONTROL"),
          QByteArray("/fareboard/remote/remote.qrc"), QByteArray("/%2Fetc%2Fpasswd")}) {
        SCOPED_TRACE(target.toStdString());
        // Raw again, because a URL class or HTTP client may tidy dot segments and percent signs
        // before sending them.
        const QByteArray answer = rawGet(target + t);
        EXPECT_EQ(statusOf(answer), 404);
        EXPECT_FALSE(answer.contains("root:"));
    }
    // And only to be read.
    for (const QByteArray& method : {QByteArray("POST"), QByteArray("PUT"), QByteArray("DELETE")}) {
        SCOPED_TRACE(method.toStdString());
        const fbtest::HttpAnswer a = http.get(url(QStringLiteral("/control"), server.token()), {}, method);
        EXPECT_EQ(a.status, 405);
        EXPECT_TRUE(backend.performed.isEmpty());
    }
    // The right path does give a page with GET, so the 404s above do not come from a server that
    // serves nothing.
    EXPECT_FALSE(control.isEmpty());
}

TEST_F(RemoteServerTest, AStrangeHostIsRefusedEvenWithTheToken) {
    const QByteArray t = "/control?t=" + server.token();
    const QByteArray p = QByteArray::number(port);
    const struct {
        QByteArray host;
        int status;
    } cases[] = {
        {"127.0.0.1:" + p, 200},
        {"localhost:" + p, 200},
        {"[::1]:" + p, 200},
        {"evil.example:" + p, 403},  // a name rebound to this machine
        {"127.0.0.1:" + QByteArray::number(port + 1), 403},
        {"127.0.0.1", 403},
        {"", 403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        const QByteArray answer =
            rawRequest(port, "GET " + t + " HTTP/1.1\r\nHost: " + c.host + "\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(statusOf(answer), c.status);
    }
}

TEST_F(RemoteServerTest, AnOversizedRequestIsCutOffAndTheServerGoesOn) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(spinUntil([&] { return s.state() == QAbstractSocket::ConnectedState; }));
    s.write("POST /control HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
            "\r\nContent-Length: 100000000\r\n\r\n");
    const QByteArray chunk(64 * 1024, 'x');
    // The server stops reading and drops the connection; it never takes the whole body.
    qint64 sent = 0;
    const bool dropped = spinUntil(
        [&] {
            // Tops up only while less than 256 KiB wait unsent, so the body does not pile up in
            // this process and the loop has time to notice the drop.
            if (s.bytesToWrite() < 256 * 1024 && sent < 100'000'000) sent += s.write(chunk);
            return s.state() != QAbstractSocket::ConnectedState;
        },
        10000);
    EXPECT_TRUE(dropped);
    // A loose bound, as sent counts what was handed to the local socket, including what the server
    // never read.
    EXPECT_LT(sent, 50'000'000);
    EXPECT_EQ(http.get(url(QStringLiteral("/control"), server.token())).status, 200);

    // Headers without end.
    const QByteArray longHeader = "GET /control HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                                  "\r\nX-Filler: " + QByteArray(40 * 1024, 'a');
    // The filler line is never ended and no blank line follows, so the request is not complete; 0
    // means that no HTTP status came back.
    EXPECT_EQ(statusOf(rawRequest(port, longHeader, 2000)), 0);
    EXPECT_EQ(http.get(url(QStringLiteral("/control"), server.token())).status, 200);
}

TEST_F(RemoteServerTest, TheTokenIsNeverLogged) {
    // Static because Qt's handler is a plain function pointer: the lambda can capture nothing.
    // Hence the clear() below, for a test run more than once in one process.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& c, const QString& m) {
            logged << QString::fromLatin1(c.category) + u' ' + m;
        });
    const QByteArray token = server.token();
    http.get(url(QStringLiteral("/control"), token));
    http.get(url(QStringLiteral("/nothing"), token));
    http.get(url(QStringLiteral("/control"), newToken()));
    {
        // These clients end inside the scope, so what is logged when they close is caught as well:
        // one that is taken, one from a foreign origin and one with a wrong token.
        SocketClient good(origin());
        good.open(wsUrl(token));
        good.send(R"({"press":"forward"})");
        good.next(QStringLiteral("ack"));
        SocketClient bad(QStringLiteral("http://evil.example"));
        bad.open(wsUrl(token));
        SocketClient wrong(origin());
        wrong.open(wsUrl(newToken()));
        spinFor(100);
    }
    const QByteArray renewed = server.renewToken();
    server.stop();
    // Put back before the checks, so that their own output is not caught and the handler does not
    // outlast the test.
    qInstallMessageHandler(previous);
    for (const QString& line : std::as_const(logged)) {
        EXPECT_FALSE(line.contains(QString::fromLatin1(token))) << line.toStdString();
        EXPECT_FALSE(line.contains(QString::fromLatin1(renewed))) << line.toStdString();
    }
}

TEST_F(RemoteServerTest, AClientThatNeverReadsIsCutOff) {
    QTcpSocket s;
    s.setReadBufferSize(1);  // reads nearly nothing of what comes back
    s.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(spinUntil([&] { return s.state() == QAbstractSocket::ConnectedState; }));
    // No Connection: close, so HTTP/1.1 keeps the connection open for the next request.
    const QByteArray one =
        "GET /control?t=" + server.token() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n";
    // Pipelined requests, many more answers than a socket's buffers hold.
    int sent = 0;
    const bool cut = spinUntil(
        [&] {
            if (s.bytesToWrite() < 4096 && sent < 20000) {
                s.write(one);
                ++sent;
            }
            return s.state() != QAbstractSocket::ConnectedState;
        },
        20000);
    EXPECT_TRUE(cut);
    EXPECT_EQ(http.get(url(QStringLiteral("/control"), server.token())).status, 200);
}

TEST_F(RemoteServerTest, WhenOffNoPortIsOpenAndItStartsAgain) {
    auto client = connected();
    server.stop();
    EXPECT_FALSE(server.isRunning());
    EXPECT_EQ(server.port(), 0);
    EXPECT_TRUE(server.controlUrl().isEmpty());
    EXPECT_TRUE(client->closesWithin(3000));
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    // Waits for the attempt to settle either way: a refused one goes back to unconnected.
    spinUntil([&] {
        return probe.state() == QAbstractSocket::UnconnectedState || probe.state() == QAbstractSocket::ConnectedState;
    });
    EXPECT_NE(probe.state(), QAbstractSocket::ConnectedState);

    // Takes the same port again, so url() stays right and stop() must really have let it go.
    ASSERT_TRUE(server.start(port, false));
    EXPECT_EQ(server.port(), port);
    EXPECT_EQ(HttpClient().get(url(QStringLiteral("/control"), server.token())).status, 200);
}

TEST_F(RemoteServerTest, ListensOnLoopbackUnlessTheNetworkIsAskedFor) {
    EXPECT_EQ(server.addresses(), QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost)});
    EXPECT_EQ(server.controlUrl().host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(server.controlUrl().path(), QStringLiteral("/control"));
    EXPECT_EQ(server.controlUrl().query(), QStringLiteral("t=") + QString::fromLatin1(server.token()));
    EXPECT_EQ(server.socketUrl().scheme(), QStringLiteral("ws"));
    // The IPv4 addresses other than loopback. The list may be empty on a machine without a
    // network, and then the loop below checks nothing.
    const QList<QHostAddress> lan = [] {
        QList<QHostAddress> out;
        for (const QHostAddress& a : QNetworkInterface::allAddresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) out << a;
        return out;
    }();
    for (const QHostAddress& a : lan) {
        SCOPED_TRACE(a.toString().toStdString());
        QTcpSocket s;
        s.connectToHost(a, port);
        spinUntil([&] {
            return s.state() == QAbstractSocket::UnconnectedState || s.state() == QAbstractSocket::ConnectedState;
        });
        EXPECT_NE(s.state(), QAbstractSocket::ConnectedState);
    }
    // Starts anew while running, now for the network. Port 0 may give another number, so from here
    // the fixture's port is out of date and server.port() is used.
    ASSERT_TRUE(server.start(0, true));
    EXPECT_TRUE(server.lan());
    if (!lan.isEmpty()) {
        EXPECT_TRUE(lan.contains(QHostAddress(server.controlUrl().host())));
        QTcpSocket s;
        s.connectToHost(lan.first(), server.port());
        EXPECT_TRUE(spinUntil([&] { return s.state() == QAbstractSocket::ConnectedState; }));
    }
}

TEST_F(RemoteServerTest, APortInUseIsReportedInJapanese) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    RemoteServer other(backend);
    EXPECT_FALSE(other.start(holder.serverPort(), false));
    EXPECT_FALSE(other.isRunning());
    EXPECT_TRUE(other.errorText().contains(QString::number(holder.serverPort())));
    EXPECT_TRUE(other.errorText().contains(QStringLiteral("ほかのプログラム")));
}

TEST_F(RemoteServerTest, ASocketNeedsTheTokenAndTheServersOwnOrigin) {
    const QByteArray token = server.token();
    const struct {
        const char* what;
        QByteArray token;
        QString origin;
        QList<std::pair<QByteArray, QByteArray>> headers;
        bool taken;
    } cases[] = {
        {"token, own origin", token, origin(), {}, true},
        {"token, no origin (a script)", token, QString(), {}, true},
        {"bearer token", QByteArray(), QString(), {{"Authorization", "Bearer " + token}}, true},
        {"the token as a cookie", QByteArray(), origin(), {{"Cookie", cookieName(port) + "=" + token}}, false},
        {"the page's pass",
         QByteArray(),
         origin(),
         {{"Cookie", cookieName(port) + "=" + pagePass(token, port)}},
         false},
        {"no token", QByteArray(), origin(), {}, false},
        {"wrong token", newToken(), origin(), {}, false},
        {"other site", token, QStringLiteral("http://evil.example"), {}, false},
        {"other port", token, QStringLiteral("http://127.0.0.1:%1").arg(port + 1), {}, false},
        {"https origin", token, QStringLiteral("https://127.0.0.1:%1").arg(port), {}, false},
        {"null origin", token, QStringLiteral("null"), {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SocketClient client(c.origin);
        client.open(wsUrl(c.token), c.headers);
        if (c.taken) {
            EXPECT_TRUE(client.next(QStringLiteral("hello")));
            client.send(R"({"press":"forward"})");
            EXPECT_TRUE(client.next(QStringLiteral("ack")));
        } else {
            // A refused client sends its command all the same, to show that it gets neither an
            // answer nor through to the backend.
            client.send(R"({"press":"forward"})");
            spinFor(100);
            EXPECT_TRUE(client.closed || client.ws.state() != QAbstractSocket::ConnectedState);
            EXPECT_TRUE(client.texts.isEmpty());
        }
    }
    // The three cases that are taken press once each; the eight refused ones add nothing.
    EXPECT_EQ(backend.performed.size(), 3);
}

TEST_F(RemoteServerTest, ACommandReachesTheBackendAndEveryClientHearsTheNewState) {
    auto a = connected();
    auto b = connected();
    a->send(R"({"press":"forward","id":7})");
    const auto ack = a->next(QStringLiteral("ack"));
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->value(QStringLiteral("id")).toInt(), 7);
    EXPECT_EQ(ack->value(QStringLiteral("command")).toString(), QStringLiteral("forward"));
    ASSERT_EQ(backend.performed.size(), 1);
    EXPECT_EQ(backend.performed[0].control, Control::Forward);
    for (SocketClient* c : {a.get(), b.get()}) {
        const auto st = c->next(QStringLiteral("state"));
        ASSERT_TRUE(st);
        // The fake starts on row 1, so one press forward gives 2; both clients hear it, not only
        // the one that pressed.
        EXPECT_EQ(st->value(QStringLiteral("row")).toInt(), 2);
        EXPECT_EQ(st->value(QStringLiteral("stop")).toString(), QStringLiteral("中央病院"));
        EXPECT_TRUE(st->value(QStringLiteral("next")).toBool());
        EXPECT_EQ(st->value(QStringLiteral("cells")).toArray().size(), 50);
        EXPECT_EQ(st->value(QStringLiteral("cells")).toArray()[0].toString(), QStringLiteral("20"));
    }

    a->send(R"({"route":"00123","section":"2"})");
    ASSERT_TRUE(a->next(QStringLiteral("ack")));
    ASSERT_EQ(backend.performed.size(), 2);
    EXPECT_EQ(backend.performed[1].control, Control::Route);
    // Kept as text: as a number the leading zeros would be gone.
    EXPECT_EQ(backend.performed[1].route, QStringLiteral("00123"));
    EXPECT_EQ(backend.performed[1].section, QStringLiteral("2"));

    a->send(R"({"press":"clear","on":true})");
    ASSERT_TRUE(a->next(QStringLiteral("ack")));
    EXPECT_EQ(backend.performed[2].on, std::optional<bool>(true));
    const auto st = b->next(QStringLiteral("state"));
    ASSERT_TRUE(st);
    // The route's state and the clear's arrive together or one after the other; the last one counts.
    spinFor(50);
    const QJsonObject last = b->texts.last();
    EXPECT_TRUE(last.value(QStringLiteral("clear")).toBool());
    EXPECT_EQ(last.value(QStringLiteral("route")).toString(), QStringLiteral("00123"));

    // The same state again is not sent twice.
    const int before = b->texts.size();
    // The signal alone, with nothing changed in the state, must send no text.
    emit backend.stateChanged();
    spinFor(50);
    EXPECT_EQ(b->texts.size(), before);
}

TEST_F(RemoteServerTest, ARefusedCommandIsAnsweredWithWhyAndTheConnectionStaysUp) {
    auto c = connected();
    BoardState s = backend.current;
    s.setEnabled(Control::Forward, false);
    backend.setState(s);
    const auto st = c->next(QStringLiteral("state"));
    ASSERT_TRUE(st);
    EXPECT_FALSE(st->value(QStringLiteral("enabled")).toObject().value(QStringLiteral("forward")).toBool());
    EXPECT_TRUE(st->value(QStringLiteral("enabled")).toObject().value(QStringLiteral("back")).toBool());

    c->send(R"({"press":"forward","id":"a1"})");
    const auto e = c->next(QStringLiteral("error"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->value(QStringLiteral("reason")).toString(), QStringLiteral("disabled"));
    EXPECT_EQ(e->value(QStringLiteral("command")).toString(), QStringLiteral("forward"));
    // The id comes back as the text it was, as the number 7 does in the test above.
    EXPECT_EQ(e->value(QStringLiteral("id")).toString(), QStringLiteral("a1"));
    EXPECT_TRUE(e->value(QStringLiteral("message")).toString().contains(QStringLiteral("データ送り")));
    // Still row 1; a press that ran would have made it 2.
    EXPECT_EQ(backend.current.row, 1);

    c->send(R"({"press":"back"})");
    EXPECT_TRUE(c->next(QStringLiteral("ack")));
    EXPECT_FALSE(c->closed);
}

TEST_F(RemoteServerTest, BadMessagesGetAnErrorAndTheConnectionStaysUp) {
    auto c = connected();
    // All go over one connection. The array is valid JSON but no object, one message names two
    // commands at once, and the last is valid JSON too, refused only because its 5002 bytes are
    // too many.
    const struct {
        QByteArray text;
        const char* reason;
    } cases[] = {
        {"{\"press\":", "bad_json"},
        {"[1,2,3]", "bad_json"},
        {"{\"press\":\"fly\"}", "unknown_command"},
        {"{\"route\":\"123456\",\"section\":\"1\"}", "bad_value"},
        {"{\"press\":\"forward\",\"route\":\"1\"}", "bad_command"},
        {QByteArray(5000, ' ') + "{}", "too_large"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.reason);
        c->send(k.text);
        const auto e = c->next(QStringLiteral("error"));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->value(QStringLiteral("reason")).toString(), QLatin1StringView(k.reason));
        EXPECT_FALSE(e->value(QStringLiteral("message")).toString().isEmpty());
    }
    c->ws.sendBinaryMessage(QByteArray("\x01\x02", 2));
    EXPECT_TRUE(c->next(QStringLiteral("error")));
    EXPECT_TRUE(backend.performed.isEmpty());
    c->send(R"({"press":"forward"})");
    EXPECT_TRUE(c->next(QStringLiteral("ack")));
    EXPECT_FALSE(c->closed);

    // Beyond what a socket message may hold at all, the socket closes.
    c->send(QByteArray(kSocketFrameBytes + 1024, ' '));
    // There are two limits: above the smaller one the server answers too_large and reads on, above
    // this one the connection ends with close code 1009.
    EXPECT_TRUE(c->closesWithin(3000));
    EXPECT_EQ(c->closeCode, QWebSocketProtocol::CloseCodeTooMuchData);
}

TEST_F(RemoteServerTest, CommandsAreRateLimitedPerConnection) {
    auto fast = connected();
    auto other = connected();
    for (int i = 0; i < 3 * kCommandBurst; ++i) fast->send(R"({"press":"tape_stop"})");
    // Two texts from connected(), an ack for each command of the burst and one error for the rest.
    ASSERT_TRUE(spinUntil([&] { return fast->texts.size() >= 2 + kCommandBurst + 1; }));
    spinFor(100);
    EXPECT_LE(backend.performed.size(), kCommandBurst + 2);  // a little refills meanwhile
    EXPECT_GE(backend.performed.size(), kCommandBurst);
    int limited = 0;
    for (const QJsonObject& o : fast->texts)
        if (o.value(QStringLiteral("reason")).toString() == QStringLiteral("rate_limited")) ++limited;
    EXPECT_EQ(limited, 1);  // told once, not once per dropped message
    // Another connection is not held back, and the fast one may go on after a pause.
    const qsizetype done = backend.performed.size();
    other->send(R"({"press":"tape_stop"})");
    EXPECT_TRUE(other->next(QStringLiteral("ack")));
    spinFor(300);
    fast->send(R"({"press":"tape_stop"})");
    // One more from each connection: the other's press and the fast one's after the pause.
    EXPECT_TRUE(spinUntil([&] { return backend.performed.size() == done + 2; }));
    EXPECT_FALSE(fast->closed);
}

TEST_F(RemoteServerTest, RenewingTheTokenClosesItsSocketsAndItsCookiesOpenNothing) {
    auto c = connected();
    const QByteArray old = server.token();
    // Also leaves the old token's cookie in http, which is needed for the check below.
    ASSERT_EQ(http.get(url(QStringLiteral("/control"), old)).status, 200);
    const QByteArray fresh = server.renewToken();
    EXPECT_NE(fresh, old);
    EXPECT_TRUE(isWellFormedToken(fresh));
    EXPECT_TRUE(c->closesWithin(3000));
    // Codes from 4000 to 4999 are the application's own, so a page can tell a renewed token from a
    // lost connection.
    EXPECT_EQ(c->closeCode, 4001);
    EXPECT_EQ(http.get(url(QStringLiteral("/control"), QByteArray())).status, 403);  // the old cookie
    EXPECT_EQ(http.get(url(QStringLiteral("/control"), old)).status, 403);
    EXPECT_EQ(http.get(url(QStringLiteral("/control"), fresh)).status, 200);
    SocketClient late(origin());
    late.open(wsUrl(old));
    late.send(R"({"press":"forward"})");
    spinFor(100);
    EXPECT_TRUE(backend.performed.isEmpty());

    // A malformed token is not taken over; the server has a new one of its own afterwards, not the
    // previous one.
    server.setToken("not a token");
    EXPECT_TRUE(isWellFormedToken(server.token()));
    EXPECT_NE(server.token(), fresh);
}

TEST_F(RemoteServerTest, SocketsBeyondTheLimitAreTurnedAway) {
    std::vector<std::unique_ptr<SocketClient>> clients;
    for (int i = 0; i < kMaxSockets; ++i) clients.push_back(connected());
    EXPECT_EQ(server.socketCount(), kMaxSockets);
    SocketClient extra(origin());
    extra.open(wsUrl(server.token()));
    extra.send(R"({"press":"forward"})");
    spinFor(100);
    EXPECT_TRUE(extra.texts.isEmpty());
    // Destroying the client frees a place, but the server learns of it only through the event
    // loop, hence the wait.
    clients.pop_back();
    EXPECT_TRUE(spinUntil([&] { return server.socketCount() == kMaxSockets - 1; }));
    EXPECT_TRUE(connected()->texts.size() >= 2);
}

TEST_F(RemoteServerTest, AClientThatLeavesWhileItsCommandRunsDoesNoHarm) {
    auto c = connected();
    backend.onPerform = [&](const Command&) {
        // A press that opens a message box runs events; the client goes meanwhile.
        c->ws.abort();
        // Runs the event loop inside the backend's call, so the server can handle the disconnect
        // while the command is still under way and must cope with a gone socket when the outcome
        // returns.
        spinFor(50);
        return Outcome::ok();
    };
    c->send(R"({"press":"forward"})");
    EXPECT_TRUE(spinUntil([&] { return backend.performed.size() == 1; }));
    spinFor(50);
    EXPECT_TRUE(spinUntil([&] { return server.socketCount() == 0; }));
    // The callback refers to c, whose socket is gone; the next command must not go through it.
    backend.onPerform = nullptr;
    auto d = connected();
    d->send(R"({"press":"forward"})");
    EXPECT_TRUE(d->next(QStringLiteral("ack")));
}

// The mirror: what a client puts together from the frames is the backend's picture.
TEST_F(RemoteServerTest, TheMirrorShowsWhatTheBackendPaints) {
    for (const bool inflate : {true, false}) {
        SCOPED_TRACE(inflate);
        auto c = connected();
        c->send(inflate ? R"({"mirror":true,"inflate":true})" : R"({"mirror":true})");
        ASSERT_TRUE(c->next(QStringLiteral("ack")));
        ASSERT_TRUE(spinUntil([&] { return !c->frames.isEmpty(); }));
        // Starts as a null image, so the first frame must carry the whole picture.
        QImage mirror;
        ASSERT_TRUE(applyFrame(mirror, c->frames[0]));
        EXPECT_EQ(mirror, backend.boardPicture());

        // A scroll step: a copy of what the client holds and the columns that came in.
        const qsizetype seen = c->frames.size();
        backend.scroll(3);
        ASSERT_TRUE(spinUntil([&] { return c->frames.size() > seen; }));
        const QByteArray step = c->frames.last();
        // Byte 16 holds the encoding of the frame's first rectangle: Copy, because most of the
        // picture is already with the client and only moves.
        EXPECT_EQ(static_cast<RectEncoding>(step[8 + 8]), RectEncoding::Copy);
        EXPECT_LT(step.size(), inflate ? 400 : 1200);
        ASSERT_TRUE(applyFrame(mirror, step));
        EXPECT_EQ(mirror, backend.boardPicture());

        // Steps faster than the frame rate come together; the mirror ends up right.
        for (int i = 0; i < 10; ++i) backend.scroll(2);
        c->send(R"({"press":"forward"})");
        ASSERT_TRUE(spinUntil([&] {
            // Applies the frames after the step once each and then cuts the list back to it. If
            // seen is 1, the step is frame 1, new ones start at 2 and resize(2) drops them again.
            // A Copy frame applied twice would move the picture twice.
            for (qsizetype i = seen + 1; i < c->frames.size(); ++i) applyFrame(mirror, c->frames[i]);
            const bool same = mirror == backend.boardPicture();
            c->frames.resize(seen + 1);
            return same;
        }));
        c->send(R"({"mirror":false})");
        ASSERT_TRUE(c->next(QStringLiteral("ack")));
    }
}

TEST_F(RemoteServerTest, NobodyWatchingCostsNoRendering) {
    auto c = connected();
    for (int i = 0; i < 20; ++i) backend.scroll(1);
    spinFor(100);
    // No client has asked for the mirror, so an open socket alone must not make the board be
    // painted.
    EXPECT_EQ(backend.renders, 0);
    c->send(R"({"mirror":true,"inflate":true})");
    ASSERT_TRUE(spinUntil([&] { return !c->frames.isEmpty(); }));
    EXPECT_GT(backend.renders, 0);
    c.reset();
    ASSERT_TRUE(spinUntil([&] { return server.socketCount() == 0; }));
    // Counted only after the server has dropped the client, since frames may still be painted
    // until then.
    const int renders = backend.renders;
    for (int i = 0; i < 20; ++i) backend.scroll(1);
    spinFor(100);
    EXPECT_EQ(backend.renders, renders);
}

}  // namespace
}  // namespace fb::remote
