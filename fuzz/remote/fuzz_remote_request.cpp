// The access check of a request on arbitrary headers: lines of the input stand for the query, Host,
// Cookie, Authorization and Origin; the first byte says whether it asks for a socket and whether for
// a page's file. Whatever comes, only a request that carries the token gets in, or a page's file
// asked for with the cookie's pass; the canonical host is the request's host as the server writes it.

#include "remote/RemoteAccess.h"

#include <QList>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fb::remote;
    static const QByteArray token = "0123456789abcdef0123456789abcdef";
    static const QStringList own{QStringLiteral("buspc"), QStringLiteral("buspc.local")};
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> lines = bytes.split('\n');
    RequestFacts f;
    f.upgrade = size > 0 && (data[0] & 1);
    f.pageFile = size > 0 && (data[0] & 2);
    f.query = lines.value(0);
    f.host = lines.value(1);
    f.cookie = lines.value(2);
    f.authorization = lines.value(3);
    f.origin = lines.value(4);
    const Access a = checkAccess(f, token, 7420, own);
    if (a.allowed()) {
        const bool carried = sameToken(tokenFromQuery(f.query), token) ||
                             sameToken(tokenFromAuthorization(f.authorization), token) ||
                             (f.pageFile && !f.upgrade &&
                              sameToken(tokenFromCookies(f.cookie, cookieName(7420)), pagePass(token, 7420)));
        if (!carried || !hostAllowed(f.host, 7420, own)) __builtin_trap();
        if (f.upgrade && !originAllowed(f.origin, f.host)) __builtin_trap();
    }
    if (a.fromQuery && !a.allowed()) __builtin_trap();
    if (a.byPass && (!f.pageFile || f.upgrade)) __builtin_trap();
    const QByteArray canonical = canonicalHost(f.host, 7420, own);
    if (canonical.isEmpty() != !hostAllowed(f.host, 7420, own)) __builtin_trap();
    for (const char c : canonical)
        if (c <= ' ' || c >= 0x7f || c == ';' || c == '\'' || c == ',') __builtin_trap();
    if (sameToken(bytes, token) != (bytes == token)) __builtin_trap();
    return 0;
}
