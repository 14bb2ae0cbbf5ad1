// The remote server against clients that mean harm, on loopback: a ping flood, unmasked frames,
// half-open connections from a second address, requests that name another host, Connection: close,
// and refusals that would fill the log.

#include "remote/RemoteAccess.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteWire.h"

#include "support/FakeRemoteBackend.h"

#include "RemoteClient.h"

#include <QRandomGenerator>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace fb::remote {
namespace {

using fbtest::FakeRemoteBackend;
using fbtest::rawRequest;
using fbtest::spinFor;
using fbtest::spinUntil;
using fbtest::statusOf;

const QHostAddress kSecondPeer(QStringLiteral("127.0.0.2"));

// A client frame, masked as a browser masks it (or not, to see it refused).
QByteArray clientFrame(WsOp op, const QByteArray& payload, bool masked = true) {
    QByteArray f = serverFrame(op, payload);
    if (!masked) return f;
    const qsizetype headLength = f.size() - payload.size();
    const quint32 key = QRandomGenerator::global()->generate();
    const char mask[4] = {char(key), char(key >> 8), char(key >> 16), char(key >> 24)};
    f[1] = char(f[1] | 0x80);
    QByteArray out = f.left(headLength);
    out.append(mask, 4);
    for (qsizetype i = 0; i < payload.size(); ++i) out.append(char(payload[i] ^ mask[i & 3]));
    return out;
}

// Server frames read back from what a raw client received after the handshake.
QList<WsFrame> framesIn(QByteArray bytes) {
    QList<WsFrame> out;
    while (bytes.size() >= 2) {
        // Server frames are unmasked: mask them on the fly so that the client reader takes them.
        const qsizetype n = quint8(bytes[1]) & 0x7f;
        const qsizetype head = n == 126 ? 4 : n == 127 ? 10 : 2;
        if (bytes.size() < head) break;
        QByteArray masked = bytes.left(head);
        masked[1] = char(masked[1] | 0x80);
        masked.append(QByteArray(4, '\0'));
        masked.append(bytes.mid(head));
        const WsRead r = readClientFrame(masked, 1 << 20);
        if (r.status != WsRead::Status::Frame) break;
        out << r.frame;
        bytes.remove(0, r.length - 4);
    }
    return out;
}

class RemoteDefenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start(0, lan())) << server.errorText().toStdString();
        port = server.port();
    }
    virtual bool lan() const { return false; }

    QByteArray host() const { return "127.0.0.1:" + QByteArray::number(port); }

    // A raw socket that has been through the handshake, the server's first bytes after it kept.
    std::unique_ptr<QTcpSocket> rawSocket(QByteArray* after = nullptr) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(spinUntil([&] { return s->state() == QAbstractSocket::ConnectedState; }));
        s->write("GET /ws?t=" + server.token() + " HTTP/1.1\r\nHost: " + host() +
                 "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
        QByteArray got;
        EXPECT_TRUE(spinUntil([&] {
            got += s->readAll();
            return got.contains("\r\n\r\n");
        }));
        EXPECT_TRUE(got.startsWith("HTTP/1.1 101 ")) << got.left(200).toStdString();
        EXPECT_TRUE(got.contains("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"));
        if (after) *after = got.mid(got.indexOf("\r\n\r\n") + 4);
        return s;
    }

    FakeRemoteBackend backend;
    RemoteServer server{backend};
    quint16 port = 0;
};

TEST_F(RemoteDefenceTest, PingsBeyondASmallRateGetNoPongAndTheServerStaysQuick) {
    QByteArray received;
    auto flooder = rawSocket(&received);
    flooder->setReadBufferSize(1);  // reads next to nothing while it floods
    const QByteArray ping = clientFrame(WsOp::Ping, QByteArray(125, 'p'));
    QByteArray burst;
    for (int i = 0; i < 512; ++i) burst += ping;
    // About 20 MB of pings, each of which Qt's own socket would answer.
    QElapsedTimer flooding;
    flooding.start();
    int sent = 0;
    spinUntil(
        [&] {
            if (flooder->bytesToWrite() < 1 << 20) {
                flooder->write(burst);
                sent += 512;
            }
            return sent >= 160'000 || flooder->state() != QAbstractSocket::ConnectedState;
        },
        60'000);
    ASSERT_EQ(flooder->state(), QAbstractSocket::ConnectedState);
    // Meanwhile the server goes on answering others at once.
    fbtest::SocketClient other(QStringLiteral("http://") + QString::fromLatin1(host()));
    QUrl u(QStringLiteral("ws://%1/ws").arg(QString::fromLatin1(host())));
    u.setQuery(QStringLiteral("t=") + QString::fromLatin1(server.token()));
    ASSERT_TRUE(other.open(u));
    other.send(R"({"press":"forward"})");
    EXPECT_TRUE(other.next(QStringLiteral("ack")));
    ASSERT_TRUE(spinUntil([&] { return flooder->bytesToWrite() == 0; }, 30'000));
    spinFor(200);  // what the server still had in hand
    const double seconds = flooding.elapsed() / 1000.0;

    // Now the flooder reads what came back: a few pongs a second, not one a ping.
    flooder->setReadBufferSize(0);
    spinUntil(
        [&] {
            const QByteArray more = flooder->readAll();
            received += more;
            return more.isEmpty() && flooder->bytesAvailable() == 0;
        },
        2000);
    spinFor(100);
    received += flooder->readAll();
    int pongs = 0;
    for (const WsFrame& f : framesIn(received)) pongs += f.op == WsOp::Pong;
    EXPECT_GE(pongs, 1);
    EXPECT_LE(pongs, kPingBurst + kPingsPerSecond * (seconds + 1)) << sent << " pings in " << seconds << " s";
    EXPECT_EQ(flooder->state(), QAbstractSocket::ConnectedState);  // dropped pings, no punishment
}

TEST_F(RemoteDefenceTest, FramesThatBreakTheProtocolCloseTheSocket) {
    const struct {
        const char* what;
        QByteArray bytes;
        int code;
    } cases[] = {
        {"unmasked text", clientFrame(WsOp::Text, R"({"press":"forward"})", false), 1002},
        {"reserved bits",
         [] {
             QByteArray f = clientFrame(WsOp::Text, "{}");
             f[0] = char(f[0] | 0x40);
             return f;
         }(),
         1002},
        {"a ping in pieces",
         [] {
             QByteArray f = clientFrame(WsOp::Ping, "x");
             f[0] = char(f[0] & 0x7f);
             return f;
         }(),
         1002},
        {"a continuation of nothing", clientFrame(WsOp::Continuation, "x"), 1002},
        {"not UTF-8", clientFrame(WsOp::Text, "\xff\xfe"), 1007},
        {"too large", clientFrame(WsOp::Binary, QByteArray(kSocketFrameBytes + 1, 'x')), 1009},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray got;
        auto s = rawSocket(&got);
        s->write(c.bytes);
        EXPECT_TRUE(spinUntil([&] {
            got += s->readAll();
            return s->state() == QAbstractSocket::UnconnectedState;
        }));
        got += s->readAll();
        const QList<WsFrame> frames = framesIn(got);
        ASSERT_FALSE(frames.isEmpty());
        const WsFrame& last = frames.last();
        ASSERT_EQ(last.op, WsOp::Close);
        ASSERT_GE(last.payload.size(), 2);
        EXPECT_EQ((quint8(last.payload[0]) << 8) | quint8(last.payload[1]), c.code);
    }
    EXPECT_TRUE(backend.performed.isEmpty());
}

TEST_F(RemoteDefenceTest, ARequestLineNamingAnotherHostIsRefused) {
    const QByteArray t = "/api/state?t=" + server.token();
    const struct {
        QByteArray target;
        int status;
    } cases[] = {
        {t, 200},
        {"http://" + host() + t, 200},
        {"http://evil.example" + t, 400},
        {"http://evil.example:" + QByteArray::number(port) + t, 400},
        {"http://127.0.0.1:" + QByteArray::number(port + 1) + t, 400},
        {"http://user@" + host() + t, 400},
        {"*", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        EXPECT_EQ(statusOf(rawRequest(port, "GET " + c.target + " HTTP/1.1\r\nHost: " + host() + "\r\n\r\n")),
                  c.status);
    }
}

TEST_F(RemoteDefenceTest, ThePolicyNamesTheSocketAsTheServerWritesItsHost) {
    const QByteArray p = QByteArray::number(port);
    const struct {
        QByteArray host, socket;
    } cases[] = {
        {"127.0.0.1:" + p, "ws://127.0.0.1:" + p + ";"},
        {"LocalHost:" + p, "ws://localhost:" + p + ";"},
        {"[0:0:0:0:0:0:0:1]:" + p, "ws://[::1]:" + p + ";"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        const QByteArray answer = rawRequest(port, "GET /control?t=" + server.token() + " HTTP/1.1\r\nHost: " + c.host +
                                                       "\r\nConnection: close\r\n\r\n");
        ASSERT_EQ(statusOf(answer), 200);
        const qsizetype at = answer.indexOf("Content-Security-Policy: ");
        const QByteArray csp = answer.mid(at, answer.indexOf("\r\n", at) - at);
        EXPECT_TRUE(csp.contains("connect-src 'self' " + c.socket)) << csp.toStdString();
        if (c.host != c.socket.mid(5, c.host.size())) {
            EXPECT_FALSE(csp.contains(c.host));
        }
    }
}

TEST_F(RemoteDefenceTest, ConnectionCloseIsHonoured) {
    const QByteArray get = "GET /api/state?t=" + server.token() + " HTTP/1.1\r\nHost: " + host() + "\r\n";
    const struct {
        const char* what;
        QByteArray request;
        bool closes;
    } cases[] = {
        {"keep-alive", get + "\r\n", false},
        {"Connection: close", get + "Connection: close\r\n\r\n", true},
        {"in a list, any case", get + "Connection: foo, Close\r\n\r\n", true},
        {"HTTP/1.0", "GET /api/state?t=" + server.token() + " HTTP/1.0\r\nHost: " + host() + "\r\n\r\n", true},
        // HEAD is refused without a body, so that the next answer on the connection is read as one.
        {"after a HEAD",
         "HEAD /api/state?t=" + server.token() + " HTTP/1.1\r\nHost: " + host() + "\r\n\r\n" + get + "\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(spinUntil([&] { return s.state() == QAbstractSocket::ConnectedState; }));
        s.write(c.request);
        QByteArray got;
        ASSERT_TRUE(spinUntil([&] {
            got += s.readAll();
            return got.contains("\"type\":\"state\"");
        }));
        EXPECT_EQ(spinUntil([&] { return s.state() == QAbstractSocket::UnconnectedState; }, 1000), c.closes);
        EXPECT_EQ(got.contains("Connection: close\r\n"), c.closes);
        if (c.request.startsWith("HEAD")) {
            EXPECT_TRUE(got.startsWith("HTTP/1.1 405 "));
            EXPECT_TRUE(got.contains("\r\n\r\nHTTP/1.1 200 ")) << got.toStdString();
        }
    }
}

TEST_F(RemoteDefenceTest, RefusedSocketsWriteNothingToTheLog) {
    static int lines = 0;
    lines = 0;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) { ++lines; });
    for (int i = 0; i < 200; ++i) {
        const QByteArray answer =
            rawRequest(port, "GET /ws HTTP/1.1\r\nHost: " + host() +
                                 "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
        ASSERT_EQ(statusOf(answer), 403);
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(lines, 0);
}

// With the local network on, the server listens on every address: another device's half-open
// connections (127.0.0.2 stands for it) neither take every slot nor stay for long.
class RemoteDefenceLanTest : public RemoteDefenceTest {
protected:
    bool lan() const override { return true; }

    std::unique_ptr<QTcpSocket> halfOpen(const QHostAddress& from) {
        auto s = std::make_unique<QTcpSocket>();
        s->bind(from, 0);
        s->connectToHost(QHostAddress::LocalHost, port);
        s->write("GET /control HTTP/1.1\r\nHost: ");  // and never the rest
        return s;
    }

    bool answersState() {
        return statusOf(rawRequest(port, "GET /api/state HTTP/1.1\r\nHost: " + host() + "\r\nAuthorization: Bearer " +
                                             server.token() + "\r\nConnection: close\r\n\r\n")) == 200;
    }
};

TEST_F(RemoteDefenceLanTest, HalfOpenConnectionsFromOneAddressLeaveTheOthersServed) {
    std::vector<std::unique_ptr<QTcpSocket>> stalled;
    for (int i = 0; i < 40; ++i) stalled.push_back(halfOpen(kSecondPeer));
    ASSERT_TRUE(spinUntil([&] {
        return std::all_of(stalled.begin(), stalled.end(), [](const auto& s) {
            return s->state() != QAbstractSocket::ConnectingState && s->bytesToWrite() == 0;
        });
    }));
    spinFor(100);
    EXPECT_TRUE(answersState());
    fbtest::SocketClient socket;
    QUrl u(QStringLiteral("ws://%1/ws").arg(QString::fromLatin1(host())));
    u.setQuery(QStringLiteral("t=") + QString::fromLatin1(server.token()));
    EXPECT_TRUE(socket.open(u));
    EXPECT_TRUE(socket.next(QStringLiteral("hello")));

    // Every slot taken, by both addresses (the socket is one of this address's): a newcomer from the
    // address that holds fewer takes a slot of the one that holds the most.
    std::vector<std::unique_ptr<QTcpSocket>> mine;
    for (int i = 0; i < kMaxConnections - kMaxConnectionsPerPeer - 1; ++i)
        mine.push_back(halfOpen(QHostAddress::LocalHost));
    spinFor(200);
    EXPECT_TRUE(std::all_of(mine.begin(), mine.end(),
                            [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; }));
    EXPECT_TRUE(answersState());
    EXPECT_TRUE(answersState());

    // And a head that does not come whole is given up within a few seconds.
    EXPECT_TRUE(spinUntil(
        [&] {
            return std::all_of(stalled.begin(), stalled.end(),
                               [](const auto& s) { return s->state() == QAbstractSocket::UnconnectedState; });
        },
        kHeadMs + 5000));
    EXPECT_EQ(socket.ws.state(), QAbstractSocket::ConnectedState);
}

TEST_F(RemoteDefenceLanTest, WhenAddressesHoldAlikeTheOldestUnusedConnectionMakesRoom) {
    std::vector<std::unique_ptr<QTcpSocket>> stalled;
    for (int i = 0; i < kMaxConnections / 2; ++i) {
        stalled.push_back(halfOpen(kSecondPeer));
        stalled.push_back(halfOpen(QHostAddress::LocalHost));
    }
    ASSERT_TRUE(spinUntil([&] {
        return std::all_of(stalled.begin(), stalled.end(), [](const auto& s) {
            return s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() == 0;
        });
    }));
    spinFor(kStalledMs + 100);
    EXPECT_TRUE(answersState());
    EXPECT_TRUE(answersState());
}

}  // namespace
}  // namespace fb::remote
