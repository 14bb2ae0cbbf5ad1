#pragma once
// Who may reach the server: the pairing token (128 random bits, compared in constant time), where a
// request may carry it (the query, or a bearer token; a page keeps it for its own requests and
// socket), the cookie that lets a page's files load again without the token in the address bar,
// which Host and Origin a request may name, and how fast one connection may send.
// Pure functions over the bytes of a request, so that hostile requests can be fuzzed.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <QtGlobal>

namespace fb::remote {

inline constexpr int kTokenBytes = 16;               // 128 random bits
inline constexpr int kTokenChars = 2 * kTokenBytes;  // written as lower-case hex

// A fresh token from the system's random source.
QByteArray newToken();
bool isWellFormedToken(QByteArrayView token);
// Whether presented is expected; the time taken does not depend on where they differ.
bool sameToken(QByteArrayView presented, QByteArrayView expected);

// The cookie of a page opened with the token, one per port so that two programs on one machine keep
// theirs. Browsers send it to every server of the same host whatever its port, so it holds no
// token: only a pass, derived from the token, that opens the pages' files (which hold no secret)
// and nothing else, neither the state nor the socket. A renewed token makes old passes worthless.
QByteArray cookieName(quint16 port);
QByteArray pagePass(QByteArrayView token, quint16 port);
QByteArray setCookieHeader(QByteArrayView token, quint16 port);

// Where a request carries a token; empty when it carries none.
QByteArray tokenFromQuery(QByteArrayView query);  // t=...
QByteArray tokenFromCookies(QByteArrayView cookieHeader, QByteArrayView name);
QByteArray tokenFromAuthorization(QByteArrayView header);  // Bearer ...

// The Host a request names: an address literal or one of this machine's own names, with the port
// the server listens on. Any other name may be a stranger's, rebound to this machine.
bool hostAllowed(QByteArrayView host, quint16 port, const QStringList& ownNames);
// The same host as this server writes it ("127.0.0.1:7420", "[::1]:7420", one of ownNames), never
// the request's own bytes; empty when the host is not allowed.
QByteArray canonicalHost(QByteArrayView host, quint16 port, const QStringList& ownNames);
// The Origin of a page that opens a socket: absent (a script) or the server itself.
bool originAllowed(QByteArrayView origin, QByteArrayView host);

struct RequestFacts {
    QByteArray query;  // undecoded
    QByteArray host;   // the headers, as sent
    QByteArray cookie;
    QByteArray authorization;
    QByteArray origin;
    bool upgrade = false;   // asks for a WebSocket
    bool pageFile = false;  // asks for one of the pages' files, which the cookie's pass opens
};

enum class Verdict { Allowed, BadHost, BadOrigin, NoToken, WrongToken };

struct Access {
    Verdict verdict = Verdict::NoToken;
    bool fromQuery = false;  // allowed by the query's token: the answer sets the cookie
    bool byPass = false;     // allowed by the cookie's pass (a page's file only)
    bool allowed() const { return verdict == Verdict::Allowed; }
};

Access checkAccess(const RequestFacts& request, QByteArrayView token, quint16 port, const QStringList& ownNames);

// Commands a connection may send: perSecond on average, burst at once.
class RateLimiter {
public:
    RateLimiter(int perSecond, int burst);
    // Whether a message at nowMs (a monotonic clock) is within the limit; it counts when it is.
    bool take(qint64 nowMs);

private:
    double perMs_;
    double burst_;
    double tokens_;
    qint64 lastMs_ = -1;
};

}  // namespace fb::remote
