// Who may reach the server: the token, where a request carries it, the Host and Origin it names,
// and the rate of one connection.

#include "remote/RemoteAccess.h"

#include <QSet>

#include <gtest/gtest.h>

namespace fb::remote {
namespace {

// Exercises the access rules as plain function calls, with no server running. Tokens come first:
// how they are made, what form they have and how two are compared. Next come the places in a
// request that can carry one, and the Host and Origin values that pass. checkAccess then combines
// these rules into one verdict for a RequestFacts. The rate limiter stands apart and gets its time
// as an argument, so its refill can be checked with exact numbers and without waiting.
TEST(RemoteAccess, TokensAreFreshWellFormedAndComparedWhole) {
    QSet<QByteArray> seen;
    for (int i = 0; i < 200; ++i) {
        const QByteArray t = newToken();
        EXPECT_TRUE(isWellFormedToken(t)) << t.toStdString();
        seen.insert(t);
    }
    // The set drops duplicates, so 200 entries means that no token came twice.
    EXPECT_EQ(seen.size(), 200);

    const QByteArray t = newToken();
    EXPECT_TRUE(sameToken(t, t));
    QByteArray last = t;
    // The replacement must differ from what it replaces: '0' becomes '1', and anything else
    // becomes '0'. With a fixed '0', a token that already ended in '0' would stay equal and the
    // check below would fail by chance.
    last[kTokenChars - 1] = last[kTokenChars - 1] == '0' ? '1' : '0';
    QByteArray first = t;
    first[0] = first[0] == '0' ? '1' : '0';
    // Near misses of the right token. A comparison over the shorter length alone would accept the
    // shortened token, the lengthened ones and even the empty one.
    for (const QByteArray& other : {last, first, t.left(kTokenChars - 1), t + "0", t + t, QByteArray(), t.toUpper(),
                                    QByteArray(kTokenChars, '\0')}) {
        SCOPED_TRACE(other.toStdString());
        EXPECT_FALSE(sameToken(other, t));
    }
    EXPECT_FALSE(sameToken(QByteArray(), QByteArray()));  // no token set opens nothing

    // The right length is not enough: the row of 'g' is as long as a token, and the last value is
    // 31 hex digits and a space.
    for (const QByteArray& bad : {QByteArray(), QByteArray(kTokenChars, 'g'), t.toUpper(), t.left(31), t + "a",
                                  QByteArray("0123456789abcdef0123456789abcde ")})
        EXPECT_FALSE(isWellFormedToken(bad)) << bad.toStdString();
}

TEST(RemoteAccess, WhereARequestCarriesItsToken) {
    EXPECT_EQ(tokenFromQuery("t=abc"), "abc");
    EXPECT_EQ(tokenFromQuery("x=1&t=abc&y=2"), "abc");
    EXPECT_EQ(tokenFromQuery("t=a%62c"), "abc");
    EXPECT_EQ(tokenFromQuery("tt=abc"), "");
    EXPECT_EQ(tokenFromQuery(""), "");
    EXPECT_EQ(tokenFromQuery("t="), "");

    EXPECT_EQ(tokenFromCookies("fb_remote_7420=abc", "fb_remote_7420"), "abc");
    EXPECT_EQ(tokenFromCookies("a=1; fb_remote_7420=abc; b=2", "fb_remote_7420"), "abc");
    EXPECT_EQ(tokenFromCookies("fb_remote_74200=abc", "fb_remote_7420"), "");
    EXPECT_EQ(tokenFromCookies("xfb_remote_7420=abc", "fb_remote_7420"), "");
    EXPECT_EQ(tokenFromCookies("=abc; ;;", "fb_remote_7420"), "");

    EXPECT_EQ(tokenFromAuthorization("Bearer abc"), "abc");
    EXPECT_EQ(tokenFromAuthorization("bearer   abc  "), "abc");
    EXPECT_EQ(tokenFromAuthorization("Basic abc"), "");
    EXPECT_EQ(tokenFromAuthorization("Bearer"), "");

    // The cookie holds a pass derived from the token, never the token; each token and port has its own.
    const QByteArray cookie = setCookieHeader("abc", 7420);
    EXPECT_TRUE(cookie.startsWith("fb_remote_7420=" + pagePass("abc", 7420) + ';'));
    EXPECT_FALSE(cookie.contains("=abc"));
    EXPECT_EQ(pagePass("abc", 7420).size(), kTokenChars);
    EXPECT_NE(pagePass("abc", 7420), pagePass("abd", 7420));
    EXPECT_NE(pagePass("abc", 7420), pagePass("abc", 7421));
    EXPECT_TRUE(cookie.contains("HttpOnly"));
    EXPECT_TRUE(cookie.contains("SameSite=Strict"));
    EXPECT_TRUE(cookie.contains("Path=/"));
}

TEST(RemoteAccess, OnlyAddressesAndOwnNamesAtOurPortAreHosts) {
    const QStringList own{QStringLiteral("buspc"), QStringLiteral("buspc.local")};
    const struct {
        const char* host;
        bool allowed;
    } cases[] = {
        {"127.0.0.1:7420", true},
        {"192.168.1.20:7420", true},
        {"[::1]:7420", true},
        {"[fe80::1]:7420", true},
        {"localhost:7420", true},
        {"LOCALHOST:7420", true},
        {"buspc:7420", true},
        {"BusPC.local:7420", true},
        {"127.0.0.1:7421", false},
        {"127.0.0.1", false},
        {"evil.example:7420", false},
        {"buspc.evil.example:7420", false},
        {"127.0.0.1:", false},
        {":7420", false},
        {"[::1:7420", false},
        {"[::1]x7420", false},
        {"127.0.0.1:74x0", false},
        {"127.0.0.1:742000", false},
        {"", false},
        {"a b:7420", false},
    };
    for (const auto& c : cases) EXPECT_EQ(hostAllowed(c.host, 7420, own), c.allowed) << c.host;
}

TEST(RemoteAccess, ASocketsOriginIsTheServerItselfOrNone) {
    // An empty origin passes, since clients other than browsers need not send one.
    EXPECT_TRUE(originAllowed("", "127.0.0.1:7420"));
    EXPECT_TRUE(originAllowed("http://127.0.0.1:7420", "127.0.0.1:7420"));
    EXPECT_TRUE(originAllowed("http://BusPC:7420", "buspc:7420"));
    EXPECT_FALSE(originAllowed("http://127.0.0.1:7421", "127.0.0.1:7420"));
    EXPECT_FALSE(originAllowed("https://127.0.0.1:7420", "127.0.0.1:7420"));
    EXPECT_FALSE(originAllowed("http://evil.example", "127.0.0.1:7420"));
    EXPECT_FALSE(originAllowed("null", "127.0.0.1:7420"));
    EXPECT_FALSE(originAllowed("http://127.0.0.1:7420/", "127.0.0.1:7420"));
}

TEST(RemoteAccess, EveryCheckMustPass) {
    const QByteArray token = newToken();
    const QStringList own;
    auto facts = [&](QByteArray query, QByteArray cookie = {}, QByteArray auth = {}) {
        RequestFacts f;
        f.host = "127.0.0.1:7420";
        f.pageFile = true;
        f.query = std::move(query);
        f.cookie = std::move(cookie);
        f.authorization = std::move(auth);
        return f;
    };
    EXPECT_EQ(checkAccess(facts("t=" + token), token, 7420, own).verdict, Verdict::Allowed);
    EXPECT_TRUE(checkAccess(facts("t=" + token), token, 7420, own).fromQuery);
    // The cookie's pass opens a page's file, and nothing else; the token itself in a cookie opens nothing.
    const QByteArray pass = cookieName(7420) + "=" + pagePass(token, 7420);
    EXPECT_EQ(checkAccess(facts({}, pass), token, 7420, own).verdict, Verdict::Allowed);
    EXPECT_TRUE(checkAccess(facts({}, pass), token, 7420, own).byPass);
    EXPECT_FALSE(checkAccess(facts({}, pass), token, 7420, own).fromQuery);
    EXPECT_EQ(checkAccess(facts({}, cookieName(7420) + "=" + token), token, 7420, own).verdict, Verdict::WrongToken);
    RequestFacts state = facts({}, pass);
    state.pageFile = false;
    EXPECT_EQ(checkAccess(state, token, 7420, own).verdict, Verdict::NoToken);
    RequestFacts socket = facts({}, pass);
    socket.upgrade = true;
    EXPECT_EQ(checkAccess(socket, token, 7420, own).verdict, Verdict::NoToken);
    EXPECT_EQ(checkAccess(facts({}, {}, "Bearer " + token), token, 7420, own).verdict, Verdict::Allowed);
    EXPECT_EQ(checkAccess(facts({}), token, 7420, own).verdict, Verdict::NoToken);
    EXPECT_EQ(checkAccess(facts("t=" + newToken()), token, 7420, own).verdict, Verdict::WrongToken);
    EXPECT_FALSE(checkAccess(facts("t=" + newToken()), token, 7420, own).fromQuery);
    // A wrong token in the query is not saved by a right cookie: the query is what was asked for.
    EXPECT_EQ(checkAccess(facts("t=" + newToken(), cookieName(7420) + "=" + token), token, 7420, own).verdict,
              Verdict::WrongToken);

    RequestFacts host = facts("t=" + token);
    host.host = "evil.example:7420";
    EXPECT_EQ(checkAccess(host, token, 7420, own).verdict, Verdict::BadHost);

    RequestFacts ws = facts("t=" + token);
    ws.upgrade = true;
    ws.origin = "http://evil.example";
    EXPECT_EQ(checkAccess(ws, token, 7420, own).verdict, Verdict::BadOrigin);
    ws.origin = "http://127.0.0.1:7420";
    EXPECT_EQ(checkAccess(ws, token, 7420, own).verdict, Verdict::Allowed);
}

TEST(RemoteAccess, TheRateLimiterTakesABurstThenTheAverage) {
    // Ten a second with a burst of 5, times in milliseconds. The bucket starts full, so 5 of 20
    // takes succeed at 1000. By 1050 it has regained 50 x 10 / 1000 = 0.5, by 1100 a whole one.
    RateLimiter r(10, 5);
    int taken = 0;
    for (int i = 0; i < 20; ++i) taken += r.take(1000);
    EXPECT_EQ(taken, 5);
    EXPECT_FALSE(r.take(1050));  // half a command refilled
    EXPECT_TRUE(r.take(1100));
    EXPECT_FALSE(r.take(1100));
    // A long pause refills up to the burst, no more.
    taken = 0;
    for (int i = 0; i < 20; ++i) taken += r.take(100'000);
    EXPECT_EQ(taken, 5);
    // A clock that steps back gives nothing away.
    EXPECT_FALSE(r.take(50'000));
    // Had the step back to 50000 become the new reference time, this call would count 50 seconds
    // of refill and pass.
    EXPECT_FALSE(r.take(100'000));
}

}  // namespace
}  // namespace fb::remote
