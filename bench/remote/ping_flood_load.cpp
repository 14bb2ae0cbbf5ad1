// A token holder floods the remote with 125-byte pings and never reads, while another client steps
// the route: how much the program grows, and how long a step takes meanwhile. The flooder runs in a
// thread of its own, as another program would.
//   ping_flood_load [seconds]

#include "remote/RemoteServer.h"
#include "remote/RemoteWire.h"

#include "support/FakeRemoteBackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

// VmRSS or VmHWM of this process, in MB.
double memoryMb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

QByteArray maskedPing() {
    QByteArray f("\x89\xfd", 2);  // fin + ping, masked, 125 bytes
    f.append("\x01\x02\x03\x04", 4);
    for (int i = 0; i < 125; ++i) f.append(char('p' ^ "\x01\x02\x03\x04"[i & 3]));
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    fbtest::FakeRemoteBackend backend;
    fb::remote::RemoteServer server(backend);
    if (!server.start(0, false)) return 1;
    const quint16 port = server.port();
    const QByteArray token = server.token();
    const double startRss = memoryMb("VmRSS:");

    std::atomic<bool> stop{false};
    std::atomic<long long> pings{0};
    std::atomic<bool> cut{false};
    QThread* flooder = QThread::create([&] {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (!s.waitForConnected(3000)) return;
        s.write("GET /ws?t=" + token + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
        QByteArray head;
        while (!head.contains("\r\n\r\n")) {
            if (s.bytesAvailable() == 0 && !s.waitForReadyRead(3000)) break;
            head += s.read(1);
        }
        if (!head.startsWith("HTTP/1.1 101")) {
            std::fprintf(stderr, "no handshake: %s\n", head.constData());
            return;
        }
        s.setReadBufferSize(1);  // and from now on it reads nothing
        QByteArray burst;
        const QByteArray ping = maskedPing();
        for (int i = 0; i < 256; ++i) burst += ping;
        while (!stop) {
            if (s.state() != QAbstractSocket::ConnectedState) {
                cut = true;
                return;
            }
            if (s.bytesToWrite() < (1 << 20)) {
                s.write(burst);
                pings += 256;
            }
            s.waitForBytesWritten(5);
        }
    });
    flooder->start();

    QWebSocket client;
    std::vector<double> stepMs;
    QElapsedTimer stepClock;
    bool waiting = false;
    double peakRss = startRss;
    QObject::connect(&client, &QWebSocket::textMessageReceived, [&](const QString& m) {
        if (waiting && m.contains(QStringLiteral("\"ack\""))) {
            stepMs.push_back(stepClock.nsecsElapsed() / 1e6);
            waiting = false;
        }
    });
    client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws?t=%2").arg(port).arg(QString::fromLatin1(token))));
    QTimer step;
    QObject::connect(&step, &QTimer::timeout, [&] {
        peakRss = std::max(peakRss, memoryMb("VmRSS:"));
        if (waiting || client.state() != QAbstractSocket::ConnectedState) return;
        waiting = true;
        stepClock.start();
        client.sendTextMessage(backend.current.row % 2 ? QStringLiteral(R"({"press":"forward"})")
                                                       : QStringLiteral(R"({"press":"back"})"));
    });
    step.start(200);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    stop = true;
    flooder->wait();
    delete flooder;

    std::sort(stepMs.begin(), stepMs.end());
    const double median = stepMs.empty() ? -1 : stepMs[stepMs.size() / 2];
    const double worst = stepMs.empty() ? -1 : stepMs.back();
    std::printf("%d s of pings not read: %lld pings sent (%.0f MB), flooder %s\n", seconds, pings.load(),
                pings.load() * 131 / 1e6, cut ? "cut off" : "still connected");
    std::printf("memory: %.1f MB at start, %.1f MB at most, %.1f MB grown\n", startRss, peakRss, peakRss - startRss);
    std::printf("steps meanwhile: %zu, median %.2f ms, worst %.2f ms\n", stepMs.size(), median, worst);
    return 0;
}
