/*
 * Reads and writes the bytes of HTTP/1.x request heads and WebSocket frames, with no input or
 * output of its own. readHttpHead cuts a head into an HttpHead, whose methods answer questions
 * about it; webSocketAccept makes the handshake's answer, after which readClientFrame reads frames
 * and serverFrame and closePayload build them. The two readers keep nothing between calls: given
 * too few bytes they must be called again with the same bytes and more, and on success length says
 * how many were used.
 */
#include "remote/RemoteWire.h"

#include <QCryptographicHash>

#include <algorithm>

namespace fb::remote {

namespace {

bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView s) { return !s.isEmpty() && std::all_of(s.begin(), s.end(), isTokenChar); }

// A header value: no control characters but the tab.
bool isFieldValue(QByteArrayView s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
        // Unsigned, so that bytes from 0x80 up pass; as a signed char they would be negative and
        // count as controls.
        const auto u = static_cast<unsigned char>(c);
        return u == '\t' || (u >= 0x20 && u != 0x7f);
    });
}

// Bytes from 0x80 up fail whether char is signed (negative) or not (above 0x7f).
bool isTargetChar(char c) { return c > 0x20 && c < 0x7f; }

QByteArray trimmedValue(QByteArrayView v) {
    qsizetype b = 0, e = v.size();
    while (b < e && (v[b] == ' ' || v[b] == '\t')) ++b;
    while (e > b && (v[e - 1] == ' ' || v[e - 1] == '\t')) --e;
    return v.sliced(b, e - b).toByteArray();
}

// A fresh result, so a refused head hands out none of the parts already parsed.
HeadRead bad() {
    HeadRead r;
    r.status = HeadStatus::Bad;
    return r;
}

}  // namespace

// Names are stored in lower case, so lowerName must be too. The first match wins, and a missing
// header looks the same as an empty one.
QByteArray HttpHead::value(QByteArrayView lowerName) const {
    for (const auto& [k, v] : headers)
        if (k == lowerName) return v;
    return {};
}

// Looks through repeated headers as well and compares whole list items: "keep-alive, Upgrade"
// lists "upgrade" but not "up".
bool HttpHead::lists(QByteArrayView lowerName, QByteArrayView token) const {
    for (const auto& [k, v] : headers) {
        if (k != lowerName) continue;
        for (const QByteArray& part : v.split(','))
            if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

QByteArray HttpHead::path() const {
    const qsizetype q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

QByteArray HttpHead::query() const {
    const qsizetype q = target.indexOf('?');
    return q < 0 ? QByteArray() : target.mid(q + 1);
}

// HTTP/1.1 stays open unless told to close, HTTP/1.0 the reverse; "close" wins when both words are
// listed.
bool HttpHead::wantsClose() const {
    if (lists("connection", "close")) return true;
    return version == "HTTP/1.0" && !lists("connection", "keep-alive");
}

HeadRead readHttpHead(QByteArrayView buffer, qsizetype maxBytes) {
    // Empty lines before a request are allowed, a few of them.
    qsizetype start = 0;
    while (start + 1 < buffer.size() && start < 8 && buffer[start] == '\r' && buffer[start + 1] == '\n') start += 2;
    const QByteArrayView rest = buffer.sliced(start);
    const qsizetype end = rest.indexOf(QByteArrayView("\r\n\r\n"));
    // The limit counts the skipped empty lines and the final blank line too.
    if (end < 0 || start + end + 4 > maxBytes) {
        // A head that ends its lines with a bare LF is refused now, instead of waiting for a CRLF
        // pair that may never come.
        if (rest.first(std::min(rest.size(), maxBytes)).indexOf(QByteArrayView("\n\n")) >= 0) return bad();
        HeadRead r;
        r.status = buffer.size() > maxBytes ? HeadStatus::TooLarge : HeadStatus::Incomplete;
        if (end >= 0) r.status = HeadStatus::TooLarge;
        return r;
    }
    const QByteArrayView text = rest.first(end);
    if (text.contains('\0')) return bad();
    QList<QByteArrayView> lines;
    // Runs at least once, so even an empty text gives one line and takeFirst below has something
    // to take.
    for (qsizetype from = 0;;) {
        const qsizetype eol = text.indexOf(QByteArrayView("\r\n"), from);
        const QByteArrayView line = text.sliced(from, (eol < 0 ? text.size() : eol) - from);
        // A lone CR or LF inside a line makes two readers see two different requests.
        if (line.contains('\r') || line.contains('\n')) return bad();
        lines << line;
        if (eol < 0) break;
        from = eol + 2;
    }

    HeadRead r;
    HttpHead& h = r.head;
    // The request line: METHOD SP target SP HTTP/1.x
    const QByteArrayView requestLine = lines.takeFirst();
    const qsizetype sp1 = requestLine.indexOf(' ');
    const qsizetype sp2 = sp1 < 0 ? -1 : requestLine.indexOf(' ', sp1 + 1);
    // Exactly two spaces: in "GET  / HTTP/1.1" the second follows the first at once and a third
    // remains, so it is refused.
    if (sp1 <= 0 || sp2 < 0 || requestLine.indexOf(' ', sp2 + 1) >= 0) return bad();
    const QByteArrayView method = requestLine.first(sp1);
    const QByteArrayView target = requestLine.sliced(sp1 + 1, sp2 - sp1 - 1);
    const QByteArrayView version = requestLine.sliced(sp2 + 1);
    if (!isToken(method) || method.size() > 16 || target.isEmpty() ||
        !std::all_of(target.begin(), target.end(), isTargetChar))
        return bad();
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return bad();
    h.method = method.toByteArray();
    h.version = version.toByteArray();

    bool sawLength = false;
    for (const QByteArrayView line : std::as_const(lines)) {
        if (line.isEmpty() || line[0] == ' ' || line[0] == '\t') return bad();  // folded
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(line.first(colon))) return bad();
        const QByteArrayView value = line.sliced(colon + 1);
        if (!isFieldValue(value)) return bad();
        const QByteArray name = line.first(colon).toByteArray().toLower();
        const QByteArray v = trimmedValue(value);
        if (name == "host" && h.headers.end() != std::find_if(h.headers.begin(), h.headers.end(),
                                                              [](const auto& p) { return p.first == "host"; }))
            return bad();
        // r.length covers the head alone, so the bytes of a body would be taken for the next
        // request.
        if (name == "transfer-encoding") return bad();
        if (name == "content-length") {
            // A second length is refused even when it repeats the first.
            if (sawLength || v.isEmpty() ||
                !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return bad();
            sawLength = true;
            // "0" and "00" pass, "10" does not.
            if (v.count('0') != v.size()) return bad();  // a body this server never reads
        }
        h.headers.append({name, v});
    }

    // The target: a path, or this server's own address in front of one.
    if (target.startsWith('/')) {
        h.target = target.toByteArray();
    } else if (target.size() > 7 && target.first(7).toByteArray().toLower() == "http://") {
        const QByteArrayView after = target.sliced(7);
        qsizetype cut = after.size();
        for (const char c : {'/', '?'}) {
            const qsizetype i = after.indexOf(c);
            if (i >= 0) cut = std::min(cut, i);
        }
        const QByteArrayView authority = after.first(cut);
        const QByteArray host = h.value("host");
        if (authority.isEmpty() || authority.contains('@') || host.isEmpty() ||
            authority.compare(host, Qt::CaseInsensitive) != 0)
            return bad();
        h.target = after.sliced(cut).toByteArray();
        if (!h.target.startsWith('/')) h.target.prepend('/');
    } else {
        return bad();
    }
    r.status = HeadStatus::Complete;
    r.length = start + end + 4;
    return r;
}

// Unmasks one frame from the front of b. Fragments are not joined here: fin and op are passed on
// for that.
WsRead readClientFrame(QByteArrayView b, qint64 maxPayload) {
    WsRead r;
    auto error = [&](quint16 code) {
        r.status = WsRead::Status::Error;
        r.closeCode = code;
        return r;
    };
    if (b.size() < 2) return r;
    const auto b0 = static_cast<quint8>(b[0]);
    const auto b1 = static_cast<quint8>(b[1]);
    if (b0 & 0x70) return error(1002);  // no extension was agreed on
    const quint8 op = b0 & 0x0f;
    if (op != 0 && op != 1 && op != 2 && op != 8 && op != 9 && op != 10) return error(1002);
    if (!(b1 & 0x80)) return error(1002);  // a client masks every frame
    const bool fin = b0 & 0x80;
    qsizetype at = 2;
    quint64 length = b1 & 0x7f;
    // 126 and 127 are no lengths but say that 2 or 8 bytes of length follow, high byte first: 0x01
    // 0x2c is 300.
    if (length == 126) {
        if (b.size() < 4) return r;
        length = (quint64(quint8(b[2])) << 8) | quint8(b[3]);
        at = 4;
    } else if (length == 127) {
        if (b.size() < 10) return r;
        length = 0;
        for (int i = 0; i < 8; ++i) length = (length << 8) | quint8(b[2 + i]);
        if (length >> 63) return error(1002);
        at = 10;
    }
    // Control frames (close, ping, pong) may not be split or use the longer length forms.
    if (op >= 8 && (!fin || length > 125)) return error(1002);
    // Comes before the wait for the payload, so an oversized frame is refused from its header
    // alone and nothing is allocated for it.
    if (length > quint64(std::max<qint64>(0, maxPayload))) return error(1009);
    if (b.size() < at + 4 + qsizetype(length)) return r;
    const QByteArrayView mask = b.sliced(at, 4);
    at += 4;
    r.frame.payload.resize(qsizetype(length));
    char* out = r.frame.payload.data();
    // The four mask bytes repeat: payload byte 5 uses mask[1].
    for (qsizetype i = 0; i < qsizetype(length); ++i) out[i] = char(b[at + i] ^ mask[i & 3]);
    r.frame.fin = fin;
    r.frame.op = static_cast<WsOp>(op);
    // Header, mask and payload: 4 + 4 + 200 = 208 for a payload of 200 bytes.
    r.length = at + qsizetype(length);
    r.status = WsRead::Status::Frame;
    return r;
}

// Each message goes as one final frame, unmasked as a server's must be. The header takes 2, 4 or
// 10 bytes; a payload of 300 gives 126, 1, 44 after the first byte.
QByteArray serverFrame(WsOp op, QByteArrayView payload) {
    QByteArray f;
    f.reserve(payload.size() + 10);
    f.append(char(0x80 | quint8(op)));
    const quint64 n = quint64(payload.size());
    if (n < 126) {
        f.append(char(n));
    } else if (n <= 0xffff) {
        f.append(char(126));
        f.append(char(n >> 8));
        f.append(char(n & 0xff));
    } else {
        f.append(char(127));
        for (int i = 7; i >= 0; --i) f.append(char((n >> (8 * i)) & 0xff));
    }
    f.append(payload);
    return f;
}

QByteArray closePayload(quint16 code, QByteArrayView reason) {
    QByteArray p;
    p.append(char(code >> 8));
    p.append(char(code & 0xff));
    // With the two bytes of the code this makes at most 125, the limit for a control frame.
    p.append(reason.first(std::min<qsizetype>(reason.size(), 123)));
    return p;
}

// The key must decode to 16 bytes, but the hash is taken over its trimmed Base64 text, not the
// decoded bytes. An empty result means the key was refused.
QByteArray webSocketAccept(QByteArrayView key) {
    const QByteArray k = trimmedValue(key);
    const auto decoded = QByteArray::fromBase64Encoding(k, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 16) return {};
    return QCryptographicHash::hash(k + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
}

}  // namespace fb::remote
