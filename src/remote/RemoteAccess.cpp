/*
 * Decides whether a request may use the remote control. checkAccess tests the Host header first,
 * then the Origin of an upgrade, and then looks for a secret in the query, the Authorization
 * header or, for page files, a cookie. That cookie holds a pass derived from the token and the
 * port instead of the token itself, so it opens page files but no upgrade. The functions here keep
 * no state between calls; RateLimiter does, in its remaining budget and the last time it saw.
 */
#include "remote/RemoteAccess.h"

#include <QHostAddress>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>
#include <array>

namespace fb::remote {

// The generator fills whole 32-bit words, so kTokenBytes has to be a multiple of 4. Hex doubles
// the length: 16 bytes would give 32 characters, in the lower case that isWellFormedToken demands.
QByteArray newToken() {
    std::array<quint32, kTokenBytes / 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()), kTokenBytes).toHex();
}

bool isWellFormedToken(QByteArrayView token) {
    if (token.size() != kTokenChars) return false;
    return std::all_of(token.begin(), token.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool sameToken(QByteArrayView presented, QByteArrayView expected) {
    // Every byte of the expected token is looked at whatever the presented one holds.
    unsigned diff = presented.size() == expected.size() ? 0u : 1u;
    // The index wraps round a shorter presented token, and an empty one counts as zero bytes, so
    // nothing is read past its end.
    const qsizetype n = presented.size();
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const unsigned char p = n > 0 ? static_cast<unsigned char>(presented[i % n]) : 0u;
        diff |= p ^ static_cast<unsigned char>(expected[i]);
    }
    // Two empty tokens would leave diff at 0, so an empty expected token is refused separately.
    return diff == 0 && !expected.isEmpty();
}

// Browsers share cookies between the ports of a host, so the port goes into the name.
QByteArray cookieName(quint16 port) { return "fb_remote_" + QByteArray::number(port); }

// An HMAC-SHA256 keyed with the token, its 64 hex digits cut to kTokenChars. setCookieHeader and
// checkAccess both compute it, so a new token or a changed text makes earlier cookies stop
// matching.
QByteArray pagePass(QByteArrayView token, quint16 port) {
    return QMessageAuthenticationCode::hash("fareboard page pass " + QByteArray::number(port), token.toByteArray(),
                                            QCryptographicHash::Sha256)
        .toHex()
        .left(kTokenChars);
}

QByteArray setCookieHeader(QByteArrayView token, quint16 port) {
    return cookieName(port) + '=' + pagePass(token, port) + "; Path=/; HttpOnly; SameSite=Strict";
}

QByteArray tokenFromQuery(QByteArrayView query) {
    const QList<QByteArray> parts = query.toByteArray().split('&');
    // The first "t=" part wins, even with an empty value. '+' becomes a space before percent
    // decoding, so an encoded %2B still comes out as a plus.
    for (const QByteArray& part : parts)
        if (part.startsWith("t=")) return QByteArray::fromPercentEncoding(part.mid(2).replace('+', ' '));
    return {};
}

QByteArray tokenFromCookies(QByteArrayView cookieHeader, QByteArrayView name) {
    const QList<QByteArray> parts = cookieHeader.toByteArray().split(';');
    for (const QByteArray& raw : parts) {
        const QByteArray part = raw.trimmed();
        const qsizetype eq = part.indexOf('=');
        if (eq > 0 && QByteArrayView(part).first(eq) == name) return part.mid(eq + 1);
    }
    return {};
}

QByteArray tokenFromAuthorization(QByteArrayView header) {
    const QByteArray h = header.toByteArray().trimmed();
    // After the trimming a bare "Bearer " has only 6 characters and fails the length test.
    if (h.size() > 7 && h.left(7).compare("Bearer ", Qt::CaseInsensitive) == 0) return h.mid(7).trimmed();
    return {};
}

namespace {

// Splits "name:port" or "[v6]:port"; false when it is neither.
bool splitHost(QByteArrayView host, QByteArray& name, int& port) {
    QByteArray h = host.toByteArray();
    port = 80;
    if (h.startsWith('[')) {
        const qsizetype close = h.indexOf(']');
        if (close < 0) return false;
        // For "[::1]:8080" close is 4, name becomes "::1" and rest is ":8080".
        name = h.mid(1, close - 1);
        const QByteArray rest = h.mid(close + 1);
        if (rest.isEmpty()) return !name.isEmpty();
        if (!rest.startsWith(':')) return false;
        h = rest;
        h.remove(0, 1);
    } else {
        const qsizetype colon = h.lastIndexOf(':');
        if (colon < 0) {
            name = h;
            return !name.isEmpty();
        }
        name = h.left(colon);
        h = h.mid(colon + 1);
    }
    // Five digits can't overflow toInt. 65536 to 99999 pass here but never equal the quint16 port
    // of the callers.
    if (h.isEmpty() || h.size() > 5) return false;
    for (const char c : h)
        if (c < '0' || c > '9') return false;
    port = h.toInt();
    return !name.isEmpty();
}

}  // namespace

// A literal address passes whatever it is; a name must be localhost or one of ownNames, so a
// foreign domain that resolves to this machine is refused.
bool hostAllowed(QByteArrayView host, quint16 port, const QStringList& ownNames) {
    QByteArray name;
    int p = 0;
    if (!splitHost(host, name, p) || p != port) return false;
    QHostAddress addr;
    if (addr.setAddress(QString::fromLatin1(name))) return true;
    const QString n = QString::fromLatin1(name);
    if (n.compare(QLatin1StringView("localhost"), Qt::CaseInsensitive) == 0) return true;
    return std::any_of(ownNames.begin(), ownNames.end(),
                       [&](const QString& own) { return !own.isEmpty() && n.compare(own, Qt::CaseInsensitive) == 0; });
}

// Accepts what hostAllowed accepts, but answers in one fixed spelling: "LOCALHOST:8080" gives
// "localhost:8080", and the port is written even when it is 80. Empty means refused.
QByteArray canonicalHost(QByteArrayView host, quint16 port, const QStringList& ownNames) {
    QByteArray name;
    int p = 0;
    if (!splitHost(host, name, p) || p != port) return {};
    const QByteArray suffix = ':' + QByteArray::number(port);
    QHostAddress addr;
    if (addr.setAddress(QString::fromLatin1(name))) {
        const QByteArray text = addr.toString().toLatin1();
        return (addr.protocol() == QAbstractSocket::IPv6Protocol ? '[' + text + ']' : text) + suffix;
    }
    const QString n = QString::fromLatin1(name);
    if (n.compare(QLatin1StringView("localhost"), Qt::CaseInsensitive) == 0) return "localhost" + suffix;
    for (const QString& own : ownNames)
        if (!own.isEmpty() && n.compare(own, Qt::CaseInsensitive) == 0) return own.toLatin1() + suffix;
    return {};
}

bool originAllowed(QByteArrayView origin, QByteArrayView host) {
    if (origin.isEmpty()) return true;
    const QByteArray o = origin.toByteArray();
    if (!o.startsWith("http://")) return false;
    return QByteArrayView(o).sliced(7).compare(host, Qt::CaseInsensitive) == 0;
}

Access checkAccess(const RequestFacts& r, QByteArrayView token, quint16 port, const QStringList& ownNames) {
    Access a;
    if (!hostAllowed(r.host, port, ownNames)) {
        a.verdict = Verdict::BadHost;
        return a;
    }
    if (r.upgrade && !originAllowed(r.origin, r.host)) {
        a.verdict = Verdict::BadOrigin;
        return a;
    }
    // The query wins over an older cookie, so that a renewed token's address works at once.
    QByteArray presented = tokenFromQuery(r.query);
    a.fromQuery = !presented.isEmpty();
    if (presented.isEmpty()) presented = tokenFromAuthorization(r.authorization);
    // A pass that is present but wrong gives WrongToken, while no secret at all gives NoToken.
    if (presented.isEmpty() && r.pageFile && !r.upgrade) {
        const QByteArray pass = tokenFromCookies(r.cookie, cookieName(port));
        if (!pass.isEmpty()) {
            a.byPass = true;
            a.verdict = sameToken(pass, pagePass(token, port)) ? Verdict::Allowed : Verdict::WrongToken;
            if (!a.allowed()) a.byPass = false;
            return a;
        }
    }
    if (presented.isEmpty()) {
        a.verdict = Verdict::NoToken;
        a.fromQuery = false;
        return a;
    }
    a.verdict = sameToken(presented, token) ? Verdict::Allowed : Verdict::WrongToken;
    if (!a.allowed()) a.fromQuery = false;
    return a;
}

RateLimiter::RateLimiter(int perSecond, int burst) : perMs_(perSecond / 1000.0), burst_(burst), tokens_(burst) {}

bool RateLimiter::take(qint64 nowMs) {
    // With perSecond 20 a token returns every 50 ms, up to burst_. A clock that steps back adds
    // nothing and leaves lastMs_ alone, so the same span isn't credited twice.
    if (lastMs_ >= 0 && nowMs > lastMs_) tokens_ = std::min(burst_, tokens_ + (nowMs - lastMs_) * perMs_);
    if (lastMs_ < 0 || nowMs > lastMs_) lastMs_ = nowMs;
    if (tokens_ < 1.0) return false;
    tokens_ -= 1.0;
    return true;
}

}  // namespace fb::remote
