// The remote's bytes without a socket: request heads taken or refused, client frames read, server
// frames and the handshake's answer written.

#include "remote/RemoteWire.h"

#include <gtest/gtest.h>

namespace fb::remote {
namespace {

// Each row is one buffer handed to readHttpHead, and the target is compared only where the row
// expects Complete. Rows that are Bad differ from an accepted one in a single respect, so a
// failure points at one rule. Content-Length shows how narrow a rule can be: 0 is taken, 3 is
// refused.
TEST(RemoteWire, RequestHeadsAreTakenOnlyWhenPlain) {
    const QByteArray host = "Host: 127.0.0.1:7420\r\n";
    const struct {
        const char* what;
        QByteArray bytes;
        HeadStatus status;
        QByteArray target;
    } cases[] = {
        {"a page", "GET /control?t=1 HTTP/1.1\r\n" + host + "\r\n", HeadStatus::Complete, "/control?t=1"},
        {"blank lines first", "\r\n\r\nGET / HTTP/1.1\r\n" + host + "\r\n", HeadStatus::Complete, "/"},
        {"this server in the line", "GET http://127.0.0.1:7420/board HTTP/1.1\r\n" + host + "\r\n",
         HeadStatus::Complete, "/board"},
        {"this server, no path", "GET http://127.0.0.1:7420?t=1 HTTP/1.1\r\n" + host + "\r\n", HeadStatus::Complete,
         "/?t=1"},
        {"half a head", "GET / HTTP/1.1\r\nHo", HeadStatus::Incomplete, {}},
        {"another host in the line", "GET http://evil.example/ HTTP/1.1\r\n" + host + "\r\n", HeadStatus::Bad, {}},
        {"a user in the line", "GET http://a@127.0.0.1:7420/ HTTP/1.1\r\n" + host + "\r\n", HeadStatus::Bad, {}},
        {"a line without Host", "GET http://127.0.0.1:7420/ HTTP/1.1\r\n\r\n", HeadStatus::Bad, {}},
        {"asterisk", "OPTIONS * HTTP/1.1\r\n" + host + "\r\n", HeadStatus::Bad, {}},
        {"two Hosts", "GET / HTTP/1.1\r\n" + host + host + "\r\n", HeadStatus::Bad, {}},
        {"a folded line", "GET / HTTP/1.1\r\n" + host + "X-A: 1\r\n 2\r\n\r\n", HeadStatus::Bad, {}},
        {"a body", "POST / HTTP/1.1\r\n" + host + "Content-Length: 3\r\n\r\nabc", HeadStatus::Bad, {}},
        {"an empty body", "GET / HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n", HeadStatus::Complete, "/"},
        {"chunked", "GET / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n", HeadStatus::Bad, {}},
        {"a lone LF", "GET / HTTP/1.1\r\nX: a\nb\r\n" + host + "\r\n", HeadStatus::Bad, {}},
        {"LF lines only", "GET / HTTP/1.1\n" + host.chopped(2) + "\n\n", HeadStatus::Bad, {}},
        {"HTTP/2 in the line", "GET / HTTP/2\r\n" + host + "\r\n", HeadStatus::Bad, {}},
        {"a space in the target", "GET /a b HTTP/1.1\r\n" + host + "\r\n", HeadStatus::Bad, {}},
        {"a control character", "GET / HTTP/1.1\r\nX: a\x01\r\n" + host + "\r\n", HeadStatus::Bad, {}},
        {"no end within the limit", "GET / HTTP/1.1\r\nX: " + QByteArray(5000, 'a'), HeadStatus::TooLarge, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With 4096 as the limit, the row of more than 5000 bytes without an end is TooLarge,
        // while the short unfinished head stays Incomplete and may still be completed by more
        // bytes.
        const HeadRead r = readHttpHead(c.bytes, 4096);
        EXPECT_EQ(r.status, c.status);
        if (c.status == HeadStatus::Complete) {
            EXPECT_EQ(r.head.target, c.target);
            EXPECT_EQ(r.head.value("host"), "127.0.0.1:7420");
        }
    }
    // Two requests in one buffer: the length must stop after the first blank line, or the caller
    // could not find where "GET /b" begins.
    const HeadRead two =
        readHttpHead("GET /a HTTP/1.1\r\n" + host + "Connection: Keep-Alive, close\r\n\r\nGET /b", 4096);
    ASSERT_EQ(two.status, HeadStatus::Complete);
    EXPECT_EQ(two.length, QByteArray("GET /a HTTP/1.1\r\n" + host + "Connection: Keep-Alive, close\r\n\r\n").size());
    // The close is found as the second item of a comma-separated value. Without a Connection
    // header the version decides: 1.1 stays open, 1.0 closes.
    EXPECT_TRUE(two.head.wantsClose());
    EXPECT_EQ(two.head.path(), "/a");
    EXPECT_FALSE(readHttpHead("GET / HTTP/1.1\r\n" + host + "\r\n", 4096).head.wantsClose());
    EXPECT_TRUE(readHttpHead("GET / HTTP/1.0\r\n" + host + "\r\n", 4096).head.wantsClose());
}

// Turns a server frame into a client one. The first byte is replaced whole, so the Text passed to
// serverFrame does not matter and b0 alone sets the final bit, reserved bits and opcode.
QByteArray masked(quint8 b0, const QByteArray& payload) {
    QByteArray f = serverFrame(WsOp::Text, payload);
    f[0] = char(b0);
    f[1] = char(f[1] | 0x80);
    const char mask[4] = {'\x11', '\x22', '\x33', '\x44'};
    // Whatever precedes the payload is the header, so this holds for short and extended lengths
    // alike: 2 bytes for "hello", 4 for a payload of 300.
    QByteArray out = f.left(f.size() - payload.size());
    out.append(mask, 4);
    for (qsizetype i = 0; i < payload.size(); ++i) out.append(char(payload[i] ^ mask[i & 3]));
    return out;
}

TEST(RemoteWire, ClientFramesMustBeMaskedAndWithinTheLimits) {
    // The frame's length is 11 and leaves "more" unread, as the start of whatever follows.
    const WsRead text = readClientFrame(masked(0x81, "hello") + "more", 100);
    ASSERT_EQ(text.status, WsRead::Status::Frame);
    EXPECT_EQ(text.frame.payload, "hello");
    EXPECT_EQ(text.length, 2 + 4 + 5);
    // 300 bytes no longer fit the 7-bit length, so this goes through the 16-bit form.
    const WsRead mid = readClientFrame(masked(0x82, QByteArray(300, 'x')), 1000);
    ASSERT_EQ(mid.status, WsRead::Status::Frame);
    EXPECT_EQ(mid.frame.payload.size(), 300);
    EXPECT_EQ(readClientFrame(masked(0x81, "hello").chopped(1), 100).status, WsRead::Status::Incomplete);

    // The codes also fix which check wins. The ping of 126 bytes exceeds the limit of 100 too, yet
    // gives 1002, because control frames may carry 125 bytes at most. The last row is a bare
    // header without mask or payload, so it must be refused from its length field alone instead of
    // waiting for more.
    const struct {
        const char* what;
        QByteArray bytes;
        quint16 code;
    } refused[] = {
        {"unmasked", serverFrame(WsOp::Text, "hello"), 1002},
        {"reserved bit", masked(0xc1, "x"), 1002},
        {"unknown opcode", masked(0x83, "x"), 1002},
        {"a ping in pieces", masked(0x09, "x"), 1002},
        {"a long ping", masked(0x89, QByteArray(126, 'x')), 1002},
        {"beyond the limit", masked(0x82, QByteArray(101, 'x')), 1009},
        {"a length with the top bit", QByteArray("\x82\xff\x80\0\0\0\0\0\0\0", 10), 1002},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const WsRead r = readClientFrame(c.bytes, 100);
        EXPECT_EQ(r.status, WsRead::Status::Error);
        EXPECT_EQ(r.closeCode, c.code);
    }
}

TEST(RemoteWire, TheHandshakeAnswersTheKey) {
    // The example of the WebSocket standard.
    EXPECT_EQ(webSocketAccept("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    EXPECT_EQ(webSocketAccept("c2hvcnQ="), "");  // not 16 bytes
    EXPECT_EQ(webSocketAccept("not base64!!!!!!!!!!!!=="), "");
    // 1002 is 0x03EA, sent high byte first and followed by the reason.
    EXPECT_EQ(closePayload(1002, "x"), QByteArray("\x03\xea"
                                                  "x"));
    EXPECT_EQ(serverFrame(WsOp::Pong, "ab"), QByteArray("\x8a\x02"
                                                        "ab"));
    // 70000 is 0x11170 and exceeds 65535, so the length byte is 127 and eight bytes follow, high
    // byte first. The explicit 10 is needed because the literal contains zero bytes.
    EXPECT_EQ(serverFrame(WsOp::Binary, QByteArray(70000, 'x')).left(10),
              QByteArray("\x82\x7f\0\0\0\0\0\x01\x11\x70", 10));
}

}  // namespace
}  // namespace fb::remote
