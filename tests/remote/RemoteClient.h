#pragma once
// Loopback clients for the remote server's tests: plain HTTP through QNetworkAccessManager, raw
// requests through a socket, and a WebSocket that keeps what it hears.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QWebSocket>

#include <functional>
#include <memory>

namespace fbtest {

// Lets events run until done() or ms have passed; the test's own loop, never the program's.
inline bool spinUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

inline void spinFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct HttpAnswer {
    int status = 0;  // 0: no answer
    QByteArray body;
    QByteArray contentType;
    QByteArray setCookie;
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QHash<QByteArray, QByteArray> headers;
};

class HttpClient {
public:
    HttpAnswer get(const QUrl& url, const QList<std::pair<QByteArray, QByteArray>>& headers = {},
                   const QByteArray& method = "GET") {
        QNetworkRequest rq(url);
        for (const auto& [k, v] : headers) rq.setRawHeader(k, v);
        std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(rq, method));
        spinUntil([&] { return reply->isFinished(); });
        HttpAnswer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = reply->readAll();
        a.contentType = reply->rawHeader("Content-Type");
        a.setCookie = reply->rawHeader("Set-Cookie");
        for (const auto& [k, v] : reply->rawHeaderPairs()) a.headers.insert(k.toLower(), v);
        return a;
    }
    QNetworkAccessManager nam;
};

// Sends bytes as they are and reads one answer: until its body is complete, the server closes, or
// nothing more comes for quietMs.
inline QByteArray rawRequest(quint16 port, const QByteArray& bytes, int quietMs = 1000) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!spinUntil([&] { return s.state() == QAbstractSocket::ConnectedState; }, 3000)) return {};
    s.write(bytes);
    QByteArray got;
    auto complete = [&] {
        const qsizetype end = got.indexOf("\r\n\r\n");
        if (end < 0) return false;
        const QByteArray head = got.left(end).toLower();
        const qsizetype at = head.indexOf("content-length:");
        if (at < 0) return true;
        const qsizetype eol = head.indexOf("\r\n", at);
        const qint64 length = head.mid(at + 15, eol < 0 ? -1 : eol - at - 15).trimmed().toLongLong();
        return got.size() >= end + 4 + length;
    };
    QElapsedTimer quiet;
    quiet.start();
    while (s.state() == QAbstractSocket::ConnectedState && quiet.elapsed() < quietMs && !complete()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (s.bytesAvailable() > 0) {
            got += s.readAll();
            quiet.restart();
        }
    }
    got += s.readAll();
    return got;
}

inline int statusOf(const QByteArray& raw) {
    if (!raw.startsWith("HTTP/1.1 ")) return 0;
    return raw.mid(9, 3).toInt();
}

class SocketClient {
public:
    explicit SocketClient(const QString& origin = QString()) : ws(origin) {
        QObject::connect(&ws, &QWebSocket::textMessageReceived,
                         [this](const QString& m) { texts << QJsonDocument::fromJson(m.toUtf8()).object(); });
        QObject::connect(&ws, &QWebSocket::binaryMessageReceived, [this](const QByteArray& b) { frames << b; });
        QObject::connect(&ws, &QWebSocket::disconnected, [this] {
            closed = true;
            closeCode = ws.closeCode();
        });
    }

    // Opens the socket; true once it is connected.
    bool open(const QUrl& url, const QList<std::pair<QByteArray, QByteArray>>& headers = {}) {
        QNetworkRequest rq(url);
        for (const auto& [k, v] : headers) rq.setRawHeader(k, v);
        ws.open(rq);
        spinUntil([&] { return ws.state() == QAbstractSocket::ConnectedState || closed; }, 3000);
        return ws.state() == QAbstractSocket::ConnectedState;
    }

    void send(const QByteArray& json) { ws.sendTextMessage(QString::fromUtf8(json)); }

    // The first message of this type from index from on; waits for it.
    std::optional<QJsonObject> next(const QString& type, int ms = 3000) {
        std::optional<QJsonObject> found;
        spinUntil(
            [&] {
                for (; seen < texts.size(); ++seen)
                    if (texts[seen].value(QStringLiteral("type")).toString() == type) {
                        found = texts[seen++];
                        return true;
                    }
                return false;
            },
            ms);
        return found;
    }

    // Whether the server closes the socket within ms.
    bool closesWithin(int ms) {
        return spinUntil([&] { return closed; }, ms);
    }

    QWebSocket ws;
    QList<QJsonObject> texts;
    QList<QByteArray> frames;
    int seen = 0;
    bool closed = false;
    int closeCode = 0;
};

}  // namespace fbtest
