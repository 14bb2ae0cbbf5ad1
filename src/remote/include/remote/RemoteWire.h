#pragma once
// The bytes on the remote's connections, read and written without a socket: an HTTP/1.1 request head
// (strict: one request line in origin form or naming this server, "name: value" lines, a bounded
// size) and WebSocket frames (a client's must be masked; control frames short and whole). Pure
// functions over a buffer, so that hostile input can be fuzzed.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <utility>

namespace fb::remote {

struct HttpHead {
    QByteArray method;
    QByteArray target;                                 // as sent: a path with its query
    QByteArray version;                                // "HTTP/1.1" or "HTTP/1.0"
    QList<std::pair<QByteArray, QByteArray>> headers;  // names in lower case, values trimmed

    // The value of a header (the first of that name); empty when it is absent.
    QByteArray value(QByteArrayView lowerName) const;
    // Whether a comma-separated header (Connection, Upgrade) lists token, in any case.
    bool lists(QByteArrayView lowerName, QByteArrayView token) const;
    QByteArray path() const;   // the target up to '?'
    QByteArray query() const;  // after '?', undecoded
    // The client asked to close the connection after the answer (or spoke HTTP/1.0 without keep-alive).
    bool wantsClose() const;
};

enum class HeadStatus {
    Incomplete,  // more bytes may make a head
    Complete,
    Bad,       // not a request this server takes: answered 400 and closed
    TooLarge,  // beyond the limit without an end
};

struct HeadRead {
    HeadStatus status = HeadStatus::Incomplete;
    HttpHead head;
    qsizetype length = 0;  // bytes the head took, its blank line included
};

// Reads the head at the start of buffer. A request that names a host in its request line is taken
// only when that is the Host header's; one with a body (Content-Length above 0 or any
// Transfer-Encoding) is Bad, as are a second Host and a folded line.
HeadRead readHttpHead(QByteArrayView buffer, qsizetype maxBytes);

// WebSocket opcodes.
enum class WsOp : quint8 { Continuation = 0, Text = 1, Binary = 2, Close = 8, Ping = 9, Pong = 10 };

struct WsFrame {
    bool fin = true;
    WsOp op = WsOp::Text;
    QByteArray payload;  // unmasked
};

struct WsRead {
    enum class Status { Incomplete, Frame, Error } status = Status::Incomplete;
    WsFrame frame;
    qsizetype length = 0;   // bytes the frame took
    quint16 closeCode = 0;  // with Error: 1002 protocol error, 1009 too large
};

// Reads a client's frame at the start of buffer; payloads above maxPayload are an Error (1009).
WsRead readClientFrame(QByteArrayView buffer, qint64 maxPayload);
// A server's frame (never masked), whole.
QByteArray serverFrame(WsOp op, QByteArrayView payload);
QByteArray closePayload(quint16 code, QByteArrayView reason);
// The Sec-WebSocket-Accept answer to a key; empty when the key is not 16 bytes in base64.
QByteArray webSocketAccept(QByteArrayView key);

}  // namespace fb::remote
