/*
 * Translates between JSON text and the remote control's requests and answers. parseMessage checks
 * size, syntax and id, finds the single verb key and hands the object to that verb's parser, which
 * yields either a complete Request or a MessageError. The other direction builds hello, state,
 * ack, routes, trips and error messages as compact JSON. The client's id travels along in Request
 * or MessageError and is put back into the reply by withId. Nothing is stored between calls, and
 * nothing is carried out here.
 */
#include "remote/RemoteMessages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace fb::remote {

namespace {

QString tr8(const char* utf8) { return QString::fromUtf8(utf8); }

// The reason is a fixed ASCII key for programs, the message a Japanese text for people. An
// undefined id or an absent control leaves that field out of the JSON that errorMessage writes.
MessageError error(const char* reason, QString message, const QJsonValue& id = QJsonValue(QJsonValue::Undefined),
                   std::optional<Control> control = std::nullopt) {
    return {QString::fromLatin1(reason), std::move(message), id, control};
}

// Digits of a route or section: a text of 1..maxDigits ASCII digits, or a whole number that fits.
std::optional<QString> digitsOf(const QJsonValue& v, int maxDigits) {
    if (v.isString()) {
        // Text keeps its leading zeros: "007" stays "007", whereas the number 7 becomes "7".
        const QString s = v.toString();
        if (s.isEmpty() || s.size() > maxDigits) return std::nullopt;
        for (const QChar c : s)
            if (c < u'0' || c > u'9') return std::nullopt;
        return s;
    }
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The limit is 10 to the power of maxDigits: with 3 digits it is 1000, so 999 passes and
        // 1000 doesn't. The range is checked before the cast to qint64, which would be undefined
        // for a huge double. 12.5 fails the floor test, while 1e2 passes and gives "100".
        double limit = 1;
        for (int i = 0; i < maxDigits; ++i) limit *= 10;
        if (!std::isfinite(d) || d < 0 || d >= limit || d != std::floor(d)) return std::nullopt;
        return QString::number(static_cast<qint64>(d));
    }
    return std::nullopt;
}

// Booleans, arrays and objects are refused. The length limit keeps a client from having a long
// text echoed in each reply, and it counts UTF-16 units, so a character outside the basic plane
// counts as two.
bool idAcceptable(const QJsonValue& id) {
    if (id.isUndefined() || id.isNull()) return true;
    if (id.isString()) return id.toString().size() <= kMaxIdChars;
    return id.isDouble() && std::isfinite(id.toDouble());
}

// The keys that say what a message wants. parseMessage counts them and relies on its chain of
// comparisons covering each one except "get", which is its final case; a new verb needs a branch
// there too.
constexpr std::array<QLatin1StringView, 7> kVerbs{
    QLatin1StringView("press"), QLatin1StringView("route"),  QLatin1StringView("mirror"), QLatin1StringView("get"),
    QLatin1StringView("find"),  QLatin1StringView("choose"), QLatin1StringView("trip")};

// The controls that are buttons to press; the others take values of their own.
bool isPress(Control c) { return c != Control::Route && c != Control::Choose && c != Control::Trip; }

// Only these keys (and "id") may stand in the message.
std::optional<MessageError> onlyKeys(const QJsonObject& o, std::initializer_list<const char*> keys,
                                     const QJsonValue& id, const QString& verb,
                                     std::optional<Control> control = std::nullopt) {
    // The verb's own key has to be in the list as well, or the message would be refused for it.
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString& k = it.key();
        if (k == QLatin1StringView("id")) continue;
        bool known = false;
        for (const char* key : keys) known = known || k == QLatin1StringView(key);
        if (!known)
            return error("bad_command", tr8("「%1」は「%2」には使えない項目です。").arg(k.left(kMaxIdChars), verb), id,
                         control);
    }
    return std::nullopt;
}

// A text of 1..maxChars characters without control characters.
std::optional<QString> nameOf(const QJsonValue& v, int maxChars) {
    if (!v.isString()) return std::nullopt;
    const QString s = v.toString();
    if (s.isEmpty() || s.size() > maxChars) return std::nullopt;
    // Rejects Unicode category Cc, such as line breaks, tabs and NUL. Spaces and Japanese text
    // pass.
    for (const QChar c : s)
        if (c.category() == QChar::Other_Control) return std::nullopt;
    return s;
}

std::variant<Request, MessageError> parseFind(const QJsonObject& o, const QJsonValue& id) {
    if (auto e = onlyKeys(o, {"find"}, id, QStringLiteral("find"))) return *e;
    const QJsonValue q = o.value(QLatin1StringView("find"));
    // An empty query is let through; only a wrong type or too great a length is an error.
    if (!q.isString() || q.toString().size() > kMaxQueryChars)
        return error("bad_value",
                     tr8("「find」には探す言葉を %1 文字までの文字列で書いてください。").arg(kMaxQueryChars), id);
    Request r;
    r.kind = Request::Kind::Find;
    r.id = id;
    r.query = q.toString();
    return r;
}

// The route number is required, the feed optional. Errors carry Control::Choose, so the client can
// tell which control they belong to even if it sent no id.
std::variant<Request, MessageError> parseChoose(const QJsonObject& o, const QJsonValue& id) {
    if (auto e = onlyKeys(o, {"choose", "feed"}, id, QStringLiteral("choose"), Control::Choose)) return *e;
    const std::optional<QString> number = digitsOf(o.value(QLatin1StringView("choose")), kMaxRouteDigits);
    if (!number)
        return error("bad_value", tr8("「choose」には系統番号（1～5 桁の数字）を書いてください。"), id,
                     Control::Choose);
    Request r;
    r.id = id;
    r.command.control = Control::Choose;
    r.command.route = *number;
    // contains tells a missing feed from a bad one. Without the key command.feed keeps its initial
    // value; with it, null, a number or "" is an error.
    if (o.contains(QLatin1StringView("feed"))) {
        const std::optional<QString> feed = nameOf(o.value(QLatin1StringView("feed")), kMaxNameChars);
        if (!feed)
            return error("bad_value", tr8("「feed」にはフィードの名前を文字列で書いてください。"), id, Control::Choose);
        r.command.feed = *feed;
    }
    return r;
}

// The trip ID is taken as opaque text, checked for type, length and control characters. Whether
// such a trip exists isn't tested here.
std::variant<Request, MessageError> parseTrip(const QJsonObject& o, const QJsonValue& id) {
    if (auto e = onlyKeys(o, {"trip"}, id, QStringLiteral("trip"), Control::Trip)) return *e;
    const std::optional<QString> trip = nameOf(o.value(QLatin1StringView("trip")), kMaxNameChars);
    if (!trip) return error("bad_value", tr8("「trip」には便の ID を文字列で書いてください。"), id, Control::Trip);
    Request r;
    r.id = id;
    r.command.control = Control::Trip;
    r.command.trip = *trip;
    return r;
}

std::variant<Request, MessageError> parsePress(const QJsonObject& o, const QJsonValue& id) {
    const QJsonValue press = o.value(QLatin1StringView("press"));
    if (!press.isString()) return error("bad_value", tr8("「press」には操作の名前を文字列で書いてください。"), id);
    const std::optional<Control> control = controlFromName(press.toString());
    // Names such as "route" belong to a Control but aren't buttons, so {"press":"route"} ends here
    // as an unknown command. Those controls have verbs of their own, with the values they need.
    if (!control || !isPress(*control))
        return error("unknown_command", tr8("「%1」という操作はありません。").arg(press.toString().left(kMaxIdChars)),
                     id);
    Request r;
    r.id = id;
    r.command.control = *control;
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.key() == QLatin1StringView("press") || it.key() == QLatin1StringView("id")) continue;
        // Clear and LateNight can be given a definite state: {"press":"clear","on":true}. Without
        // "on" command.on keeps its initial value. For another button "on" falls through to the
        // error below.
        if (it.key() == QLatin1StringView("on") && (*control == Control::Clear || *control == Control::LateNight)) {
            if (!it.value().isBool())
                return error("bad_value", tr8("「on」には true か false を書いてください。"), id, control);
            r.command.on = it.value().toBool();
            continue;
        }
        return error("bad_command", tr8("「%1」はこの操作には使えない項目です。").arg(it.key().left(kMaxIdChars)), id,
                     control);
    }
    return r;
}

// Both values are required. Unknown keys are reported first, then the route, then the section, so
// a message with several mistakes gets the error for the earliest of these.
std::variant<Request, MessageError> parseRoute(const QJsonObject& o, const QJsonValue& id) {
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString& k = it.key();
        if (k != QLatin1StringView("route") && k != QLatin1StringView("section") && k != QLatin1StringView("id"))
            return error("bad_command", tr8("「%1」は系統設定には使えない項目です。").arg(k.left(kMaxIdChars)), id,
                         Control::Route);
    }
    // A missing "route" can't occur by way of parseMessage, which picked this parser because the
    // key was there.
    const std::optional<QString> route = digitsOf(o.value(QLatin1StringView("route")), kMaxRouteDigits);
    if (!route)
        return error("bad_value", tr8("「route」（系統）は 1～5 桁の数字で書いてください。"), id, Control::Route);
    // A missing section would fail digitsOf as an undefined value too; testing for it first gives
    // a message that names the omission instead of the format.
    if (!o.contains(QLatin1StringView("section")))
        return error("bad_value", tr8("「section」（区間）も書いてください。"), id, Control::Route);
    const std::optional<QString> section = digitsOf(o.value(QLatin1StringView("section")), kMaxSectionDigits);
    if (!section)
        return error("bad_value", tr8("「section」（区間）は 1～3 桁の数字で書いてください。"), id, Control::Route);
    Request r;
    r.id = id;
    r.command.control = Control::Route;
    r.command.route = *route;
    r.command.section = *section;
    return r;
}

std::variant<Request, MessageError> parseMirror(const QJsonObject& o, const QJsonValue& id) {
    Request r;
    r.kind = Request::Kind::Mirror;
    r.id = id;
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString& k = it.key();
        if (k == QLatin1StringView("id")) continue;
        if (k != QLatin1StringView("mirror") && k != QLatin1StringView("inflate"))
            return error("bad_command", tr8("「%1」は「mirror」には使えない項目です。").arg(k.left(kMaxIdChars)), id);
        // Since id was skipped and other keys were refused, this covers "mirror" and "inflate".
        // toBool gives false for anything that isn't a boolean, so without this test
        // "mirror":"true" would quietly switch mirroring off.
        if (!it.value().isBool())
            return error("bad_value", tr8("「%1」には true か false を書いてください。").arg(k), id);
    }
    r.mirror = o.value(QLatin1StringView("mirror")).toBool();
    // A missing "inflate" reads as false, so {"mirror":true} asks for mirroring without it.
    r.inflate = o.value(QLatin1StringView("inflate")).toBool();
    return r;
}

std::variant<Request, MessageError> parseGet(const QJsonObject& o, const QJsonValue& id) {
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.key() != QLatin1StringView("get") && it.key() != QLatin1StringView("id"))
            return error("bad_command", tr8("「%1」は「get」には使えない項目です。").arg(it.key().left(kMaxIdChars)),
                         id);
    const QJsonValue what = o.value(QLatin1StringView("get"));
    // QJsonValue compares type as well as content, so a number or an array under "get" matches
    // neither word and needs no check of its own.
    if (what != QJsonValue(QLatin1StringView("state")) && what != QJsonValue(QLatin1StringView("trips")))
        return error("bad_value", tr8("「get」に書けるのは \"state\" か \"trips\" です。"), id);
    Request r;
    r.kind = what == QJsonValue(QLatin1StringView("trips")) ? Request::Kind::GetTrips : Request::Kind::GetState;
    r.id = id;
    return r;
}

// A numeric or text id goes back with the type it came with. The object is taken by value, so the
// caller's copy stays as it was.
QJsonObject withId(QJsonObject o, const QJsonValue& id) {
    if (!id.isUndefined()) o.insert(QLatin1StringView("id"), id);
    return o;
}

QByteArray compact(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

}  // namespace

// The cheap size test comes before the parsing, so an oversized message costs no JSON work.
// Failures up to the id check are answered without an id, because none has been read or the one
// given can't be accepted.
std::variant<Request, MessageError> parseMessage(QByteArrayView utf8) {
    if (utf8.size() > kMaxMessageBytes) return tooLargeError();
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(utf8.toByteArray(), &pe);
    if (pe.error != QJsonParseError::NoError) return error("bad_json", tr8("JSON として読めないメッセージです。"));
    if (!doc.isObject()) return error("bad_json", tr8("メッセージは JSON のオブジェクト {…} で書いてください。"));
    const QJsonObject o = doc.object();

    QJsonValue id = o.value(QLatin1StringView("id"));
    if (!idAcceptable(id))
        return error("bad_value", tr8("「id」は %1 文字までの文字列か数で書いてください。").arg(kMaxIdChars));
    // A null id is treated like a missing one, so the reply has no "id" field instead of
    // "id":null.
    if (id.isNull()) id = QJsonValue(QJsonValue::Undefined);

    int verbs = 0;
    QLatin1StringView verb;
    for (const QLatin1StringView v : kVerbs)
        if (o.contains(v)) {
            ++verbs;
            verb = v;
        }
    // Both none and several are errors: {"id":1} counts 0, {"route":"12","choose":"3"} counts 2.
    // After this test verb holds the only one found, so the order of kVerbs doesn't matter.
    if (verbs != 1)
        return error("bad_command",
                     tr8("メッセージには「press」「route」「find」「choose」「trip」「mirror」「get」のどれかひとつを書"
                         "いてください。"),
                     id);
    if (verb == QLatin1StringView("press")) return parsePress(o, id);
    if (verb == QLatin1StringView("find")) return parseFind(o, id);
    if (verb == QLatin1StringView("choose")) return parseChoose(o, id);
    if (verb == QLatin1StringView("trip")) return parseTrip(o, id);
    if (verb == QLatin1StringView("route")) return parseRoute(o, id);
    if (verb == QLatin1StringView("mirror")) return parseMirror(o, id);
    return parseGet(o, id);
}

MessageError tooLargeError() {
    return error("too_large", tr8("メッセージが長すぎます（%1 バイトまで）。").arg(kMaxMessageBytes));
}

// Carries neither id nor control, so a client can't match this reply to one particular message.
MessageError rateLimitedError() {
    return error("rate_limited", tr8("操作が速すぎます。少し待ってから送ってください。"));
}

MessageError binaryError() {
    return error("bad_json", tr8("バイナリのメッセージは受け付けません。JSON をテキストで送ってください。"));
}

// For a command that was well formed but turned down. The backend's own reason and text win, and
// each is replaced separately when empty. The control is taken from request.command without
// looking at kind, so the request should be a command.
MessageError refusedError(const Request& request, const Outcome& outcome) {
    MessageError e;
    e.reason = outcome.reason.isEmpty() ? QStringLiteral("refused") : outcome.reason;
    e.message = outcome.message.isEmpty()
                    ? tr8("「%1」は今は受け付けられません。").arg(controlLabel(request.command.control))
                    : outcome.message;
    e.id = request.id;
    e.control = request.command.control;
    return e;
}

// Announces the API version, the button names in the order of Control and the board's size in
// width and height. Route, Choose and Trip are left out of "presses" because parsePress refuses
// them.
QByteArray helloMessage(QSize board) {
    QJsonArray presses;
    for (int i = 0; i < kControlCount; ++i)
        if (isPress(static_cast<Control>(i))) presses.append(QString(controlName(static_cast<Control>(i))));
    return compact({{QLatin1StringView("type"), QLatin1StringView("hello")},
                    {QLatin1StringView("api"), kApiVersion},
                    {QLatin1StringView("presses"), presses},
                    {QLatin1StringView("board"), QJsonObject{{QLatin1StringView("width"), board.width()},
                                                             {QLatin1StringView("height"), board.height()}}}});
}

QByteArray stateMessage(const BoardState& s) {
    QJsonArray cells;
    for (const QString& c : s.cells) cells.append(c);
    QJsonObject enabled;
    // Unlike "presses" in the hello message, this lists every control, Route, Choose and Trip
    // included, keyed by the same names.
    for (int i = 0; i < kControlCount; ++i) {
        const auto c = static_cast<Control>(i);
        enabled.insert(controlName(c), s.enabled(c));
    }
    return compact({{QLatin1StringView("type"), QLatin1StringView("state")},
                    {QLatin1StringView("route"), s.route},
                    {QLatin1StringView("section"), s.section},
                    {QLatin1StringView("row"), s.row},
                    {QLatin1StringView("rows"), s.rows},
                    {QLatin1StringView("stop"), s.stopName},
                    {QLatin1StringView("next"), s.nextShown},
                    {QLatin1StringView("language"), s.language},
                    {QLatin1StringView("shown"), s.shown},
                    {QLatin1StringView("cells"), cells},
                    {QLatin1StringView("clear"), s.displayCleared},
                    {QLatin1StringView("late_night"), s.lateNight},
                    {QLatin1StringView("run"), s.runActive},
                    {QLatin1StringView("tape"), s.tape},
                    {QLatin1StringView("saying"), s.saying},
                    {QLatin1StringView("enabled"), enabled}});
}

// The command named is the control, not the verb: {"press":"clear","id":7} is acknowledged with
// "command":"clear" and "id":7. GetState and GetTrips both come out as "get".
QByteArray ackMessage(const Request& r) {
    QJsonObject o{{QLatin1StringView("type"), QLatin1StringView("ack")}};
    if (r.kind == Request::Kind::Command)
        o.insert(QLatin1StringView("command"), QString(controlName(r.command.control)));
    else if (r.kind == Request::Kind::Mirror)
        o.insert(QLatin1StringView("command"), QLatin1StringView("mirror"));
    else if (r.kind == Request::Kind::Find)
        o.insert(QLatin1StringView("command"), QLatin1StringView("find"));
    else
        o.insert(QLatin1StringView("command"), QLatin1StringView("get"));
    return compact(withId(o, r.id));
}

// An unavailable library gives an error message, so a client can tell it from a search without
// hits, which gives an empty "routes" array.
QByteArray routesMessage(const Request& r, const RouteSearch& found) {
    if (!found.available)
        return errorMessage(
            error("unavailable", found.why.isEmpty() ? tr8("路線ライブラリーは使えません。") : found.why, r.id));
    QJsonArray routes;
    for (const FoundRoute& f : found.routes)
        routes.append(QJsonObject{{QLatin1StringView("feed"), f.feed},
                                  {QLatin1StringView("number"), f.number},
                                  {QLatin1StringView("name"), f.name},
                                  {QLatin1StringView("headsign"), f.headsign},
                                  {QLatin1StringView("from"), f.firstStop},
                                  {QLatin1StringView("to"), f.lastStop},
                                  {QLatin1StringView("agency"), f.agency},
                                  {QLatin1StringView("stops"), f.stops}});
    return compact(withId({{QLatin1StringView("type"), QLatin1StringView("routes")},
                           {QLatin1StringView("query"), r.query},
                           {QLatin1StringView("total"), found.total},
                           {QLatin1StringView("routes"), routes}},
                          r.id));
}

QByteArray tripsMessage(const Request& r, const TripList& list) {
    if (!list.available) return errorMessage(error("unavailable", tr8("運行は使えません。"), r.id));
    QJsonArray trips;
    for (const TripItem& t : list.trips)
        trips.append(QJsonObject{{QLatin1StringView("id"), t.id},
                                 {QLatin1StringView("departure"), t.departure},
                                 {QLatin1StringView("headsign"), t.headsign},
                                 {QLatin1StringView("service"), t.service},
                                 {QLatin1StringView("today"), t.today},
                                 {QLatin1StringView("next"), t.next},
                                 {QLatin1StringView("chosen"), t.chosen}});
    return compact(withId({{QLatin1StringView("type"), QLatin1StringView("trips")},
                           {QLatin1StringView("route"), list.route},
                           {QLatin1StringView("fixed"), list.fixedInterval},
                           {QLatin1StringView("trips"), trips}},
                          r.id));
}

// All errors leave in this form, those of routesMessage and tripsMessage included. "command"
// appears only when the error concerns a known control.
QByteArray errorMessage(const MessageError& e) {
    QJsonObject o{{QLatin1StringView("type"), QLatin1StringView("error")},
                  {QLatin1StringView("reason"), e.reason},
                  {QLatin1StringView("message"), e.message}};
    if (e.control) o.insert(QLatin1StringView("command"), QString(controlName(*e.control)));
    return compact(withId(o, e.id));
}

}  // namespace fb::remote
