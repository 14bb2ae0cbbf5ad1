// A socket message of a client on arbitrary bytes: understood or refused with a reason, and the
// answer is always JSON of bounded size.

#include "remote/RemoteMessages.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>

namespace {

// Size is capped at twice kMaxMessageBytes, so an answer may outgrow the message it echoes, but
// not without limit. A JSON array parses cleanly yet still traps.
void mustBeJsonObject(const QByteArray& text) {
    QJsonParseError e{};
    const QJsonDocument d = QJsonDocument::fromJson(text, &e);
    if (e.error != QJsonParseError::NoError || !d.isObject()) __builtin_trap();
    if (text.size() > 2 * fb::remote::kMaxMessageBytes) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fb::remote;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto r = parseMessage(bytes);
    if (const auto* e = std::get_if<MessageError>(&r)) {
        if (e->reason.isEmpty() || e->message.isEmpty()) __builtin_trap();
        mustBeJsonObject(errorMessage(*e));
        return 0;
    }
    // The error case has returned above, so the variant must hold a Request here; std::get would
    // throw otherwise.
    const Request& q = std::get<Request>(r);
    // An oversized input is fine as long as it was refused; only an accepted one traps.
    if (size > static_cast<std::size_t>(kMaxMessageBytes)) __builtin_trap();
    if (q.kind == Request::Kind::Command) {
        const Command& c = q.command;
        if (c.control == Control::Route) {
            if (c.route.isEmpty() || c.route.size() > kMaxRouteDigits || c.section.isEmpty() ||
                c.section.size() > kMaxSectionDigits)
                __builtin_trap();
            // Joining the two strings lets one loop check both. Only ASCII digits pass, so a
            // full-width digit traps.
            for (const QChar ch : c.route + c.section)
                if (ch < u'0' || ch > u'9') __builtin_trap();
        } else if (c.control == Control::Choose) {
            // Choose must leave the section empty, while its feed may be empty, being bounded only
            // in length.
            if (c.route.isEmpty() || c.route.size() > kMaxRouteDigits || !c.section.isEmpty() ||
                c.feed.size() > kMaxNameChars)
                __builtin_trap();
            for (const QChar ch : c.route)
                if (ch < u'0' || ch > u'9') __builtin_trap();
            for (const QChar ch : c.feed)
                if (ch.category() == QChar::Other_Control) __builtin_trap();
        } else if (!c.route.isEmpty() || !c.section.isEmpty() || !c.feed.isEmpty()) {
            __builtin_trap();
        }
        // Comparing two booleans traps both ways: a Trip command without a trip, or a trip on
        // another control.
        if ((c.control == Control::Trip) != !c.trip.isEmpty() || c.trip.size() > kMaxNameChars) __builtin_trap();
        // Only a true flag is restricted; false passes with every control.
        if (c.on && c.control != Control::Clear && c.control != Control::LateNight) __builtin_trap();
        mustBeJsonObject(errorMessage(refusedError(q, Outcome::refused(QStringLiteral("disabled"), QString()))));
    }
    if (q.kind == Request::Kind::Find) {
        if (q.query.size() > kMaxQueryChars) __builtin_trap();
        // The answer echoes the text: a full list of long names stays bounded.
        RouteSearch found;
        found.available = true;
        // Each row below carries six such names, and this character takes three bytes in UTF-8, so
        // a row holds 18 * kMaxNameChars bytes of names.
        const QString name(kMaxNameChars, u'名');
        for (int i = 0; i < kMaxFoundRoutes; ++i)
            found.routes.push_back({name, 99999, name, name, name, name, name, 300});
        const QByteArray answer = routesMessage(q, found);
        // Parsing the answer again shows that quotes and backslashes in the query survive
        // escaping.
        if (QJsonDocument::fromJson(answer).object().value(QStringLiteral("query")).toString() != q.query)
            __builtin_trap();
        mustBeJsonObject(routesMessage(q, RouteSearch{}));
    }
    if (q.kind == Request::Kind::GetTrips) mustBeJsonObject(tripsMessage(q, TripList{}));
    // Reached by every accepted request, whatever its kind.
    mustBeJsonObject(ackMessage(q));
    return 0;
}
