// The bytes a connection may send: a request head and, after it, WebSocket frames. Whatever comes,
// the readers stay within the buffer and the limits, a head that is taken has a path and at most
// one Host, and a frame that is taken was masked and is no longer than the limit.

#include "remote/RemoteWire.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fb::remote;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    constexpr qsizetype kHead = 4096;
    const HeadRead h = readHttpHead(bytes, kHead);
    qsizetype at = 0;
    if (h.status == HeadStatus::Complete) {
        if (h.length <= 0 || h.length > bytes.size() || h.length > kHead) __builtin_trap();
        if (!h.head.target.startsWith('/')) __builtin_trap();
        int hosts = 0;
        for (const auto& [k, v] : h.head.headers) {
            hosts += k == "host";
            if (k != k.toLower() || v.contains('\r') || v.contains('\n')) __builtin_trap();
        }
        if (hosts > 1) __builtin_trap();
        (void)h.head.wantsClose();
        (void)webSocketAccept(h.head.value("sec-websocket-key"));
        at = h.length;
    }
    if (h.status == HeadStatus::TooLarge && bytes.size() <= kHead && bytes.indexOf("\r\n\r\n") < 0) __builtin_trap();
    // Whatever follows (or the whole input), read as a client's frames.
    QByteArrayView rest = QByteArrayView(bytes).sliced(at);
    for (int n = 0; n < 1000 && !rest.isEmpty(); ++n) {
        const WsRead r = readClientFrame(rest, 1024);
        if (r.status != WsRead::Status::Frame) break;
        if (r.length <= 0 || r.length > rest.size() || r.frame.payload.size() > 1024) __builtin_trap();
        if (!(quint8(rest[1]) & 0x80)) __builtin_trap();
        if (quint8(r.frame.op) >= 8 && (r.frame.payload.size() > 125 || !r.frame.fin)) __builtin_trap();
        // What the server writes reads back the same way.
        QByteArray echo = serverFrame(r.frame.op, r.frame.payload);
        echo[1] = char(echo[1] | 0x80);
        echo.insert(echo.size() - r.frame.payload.size(), QByteArray(4, '\0'));
        const WsRead back = readClientFrame(echo, 1024);
        if (back.status != WsRead::Status::Frame || back.frame.payload != r.frame.payload) __builtin_trap();
        rest = rest.sliced(r.length);
    }
    return 0;
}
