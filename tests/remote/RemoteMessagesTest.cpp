// The socket API's messages: what a client may send, what it gets for anything else, and the
// answers' shape.

#include "remote/RemoteMessages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace fb::remote {
namespace {

// The tests feed raw text to parseMessage, which gives either a Request or a MessageError, and
// read the bytes built by the message functions back through here. Comparing parsed objects rather
// than bytes leaves the order of keys and the spacing open. Text that is no JSON object gives an
// empty object, whose fields then read as an empty string, 0 or false.
QJsonObject parsed(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }

// Route and section travel as text from the parser on: "00035" keeps its leading zeros, while the
// JSON number 99999 becomes the digits "99999". Both spellings of a route end up in the same two
// strings.
TEST(RemoteMessages, CommandsThatAreUnderstood) {
    const struct {
        const char* text;
        Control control;
        // Empty when the message had no "on", which is not the same as false: {"press":"clear"}
        // leaves it empty, and {"press":"clear","on":false} sets it to false.
        std::optional<bool> on;
        const char* route;
        const char* section;
    } cases[] = {
        {R"({"press":"forward"})", Control::Forward, {}, "", ""},
        {R"({"press":"back"})", Control::Back, {}, "", ""},
        {R"({"press":"tape_next"})", Control::TapeNext, {}, "", ""},
        {R"({"press":"tape_back"})", Control::TapeBack, {}, "", ""},
        {R"({"press":"tape_stop"})", Control::TapeStop, {}, "", ""},
        {R"({"press":"clear"})", Control::Clear, {}, "", ""},
        {R"({"press":"clear","on":false})", Control::Clear, false, "", ""},
        {R"({"press":"late_night","on":true})", Control::LateNight, true, "", ""},
        {R"({"press":"run_start"})", Control::RunStart, {}, "", ""},
        {R"({"press":"run_pause"})", Control::RunPause, {}, "", ""},
        {R"({"route":"35","section":"1"})", Control::Route, {}, "35", "1"},
        {R"({"route":"00035","section":"001"})", Control::Route, {}, "00035", "001"},
        {R"({"route":99999,"section":999})", Control::Route, {}, "99999", "999"},
        {R"({"route":0,"section":0})", Control::Route, {}, "0", "0"},
        {" \n{\"press\" : \"forward\" }\n", Control::Forward, {}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto r = parseMessage(QByteArray(c.text));
        // The streamed text is evaluated only when the assertion fails, which is when the variant
        // holds the MessageError. Stopping here also keeps the std::get below from throwing.
        ASSERT_TRUE(std::holds_alternative<Request>(r)) << std::get<MessageError>(r).message.toStdString();
        const Request& q = std::get<Request>(r);
        EXPECT_EQ(q.kind, Request::Kind::Command);
        EXPECT_EQ(q.command.control, c.control);
        EXPECT_EQ(q.command.on, c.on);
        EXPECT_EQ(q.command.route, QLatin1StringView(c.route));
        EXPECT_EQ(q.command.section, QLatin1StringView(c.section));
        // No row sends an id, and that has to stay visible as undefined, so that an answer can
        // tell "no id" from one the client gave.
        EXPECT_TRUE(q.id.isUndefined());
    }
}

// The reason tells how far a message got. Text that is not exactly one JSON object is bad_json, so
// an array or a second object after the first counts too. Keys that do not belong together are
// bad_command, a press with an unlisted name is unknown_command, and a wrong type, length or range
// is bad_value. A route without its section is also bad_value, not bad_command.
TEST(RemoteMessages, MessagesThatAreRefusedAndWhy) {
    // The limits are tested from both sides: route 99999 and section 999 pass in the test above,
    // while 100000 and "1000" are refused here. Full-width digits are refused as well, so a check
    // by QChar::isDigit, which accepts them, would not do for the route.
    const struct {
        // A QByteArray rather than a plain literal, because some rows are built at run time, one
        // character or byte longer than the limit they test. They follow the constants when those
        // change.
        QByteArray text;
        const char* reason;
    } cases[] = {
        {"", "bad_json"},
        {"{", "bad_json"},
        {"null", "bad_json"},
        {"\"forward\"", "bad_json"},
        {"[{\"press\":\"forward\"}]", "bad_json"},
        {"{\"press\":\"forward\"} {}", "bad_json"},
        {"{}", "bad_command"},
        {"{\"id\":1}", "bad_command"},
        {"{\"press\":\"forward\",\"mirror\":true}", "bad_command"},
        {"{\"press\":\"forward\",\"extra\":1}", "bad_command"},
        {"{\"press\":\"forward\",\"on\":true}", "bad_command"},  // only the switches take "on"
        {"{\"press\":\"fly\"}", "unknown_command"},
        {"{\"press\":\"route\"}", "unknown_command"},  // a route needs its digits
        {"{\"press\":\"FORWARD\"}", "unknown_command"},
        {"{\"press\":1}", "bad_value"},
        {"{\"press\":\"clear\",\"on\":1}", "bad_value"},
        {"{\"route\":\"35\"}", "bad_value"},
        {"{\"route\":\"\",\"section\":\"1\"}", "bad_value"},
        {"{\"route\":\"123456\",\"section\":\"1\"}", "bad_value"},
        {"{\"route\":\"3a\",\"section\":\"1\"}", "bad_value"},
        {"{\"route\":\"３５\",\"section\":\"1\"}", "bad_value"},
        {"{\"route\":\"-1\",\"section\":\"1\"}", "bad_value"},
        {"{\"route\":-1,\"section\":1}", "bad_value"},
        {"{\"route\":3.5,\"section\":1}", "bad_value"},
        {"{\"route\":1e9,\"section\":1}", "bad_value"},
        {"{\"route\":100000,\"section\":1}", "bad_value"},
        {"{\"route\":\"35\",\"section\":\"1000\"}", "bad_value"},
        {"{\"route\":\"35\",\"section\":null}", "bad_value"},
        {"{\"route\":\"35\",\"section\":\"1\",\"press\":\"forward\"}", "bad_command"},
        {"{\"route\":\"35\",\"section\":\"1\",\"x\":0}", "bad_command"},
        {"{\"mirror\":\"yes\"}", "bad_value"},
        {"{\"mirror\":true,\"zoom\":2}", "bad_command"},
        {"{\"get\":\"everything\"}", "bad_value"},
        {"{\"find\":5}", "bad_value"},
        {"{\"find\":\"" + QByteArray(kMaxQueryChars + 1, 'a') + "\"}", "bad_value"},
        {"{\"find\":\"a\",\"limit\":5}", "bad_command"},
        {"{\"choose\":\"abc\"}", "bad_value"},
        {"{\"choose\":123456}", "bad_value"},
        {"{\"choose\":35,\"feed\":\"\"}", "bad_value"},
        {"{\"choose\":35,\"feed\":\"a\\u0000b\"}", "bad_value"},
        {"{\"choose\":35,\"section\":\"1\"}", "bad_command"},
        {"{\"choose\":35,\"find\":\"x\"}", "bad_command"},
        {"{\"trip\":7}", "bad_value"},
        {"{\"trip\":\"\"}", "bad_value"},
        {"{\"trip\":\"" + QByteArray(kMaxNameChars + 1, 't') + "\"}", "bad_value"},
        {"{\"press\":\"choose\"}", "unknown_command"},
        {"{\"press\":\"trip\"}", "unknown_command"},
        {"{\"press\":\"forward\",\"id\":{}}", "bad_value"},
        {"{\"press\":\"forward\",\"id\":\"" + QByteArray(kMaxIdChars + 1, 'x') + "\"}", "bad_value"},
        {QByteArray(kMaxMessageBytes + 1, ' '), "too_large"},
    };
    for (const auto& c : cases) {
        // Cut to 80 bytes, since the row for too_large would otherwise fill the failure output
        // with its blanks.
        SCOPED_TRACE(c.text.left(80).toStdString());
        const auto r = parseMessage(c.text);
        ASSERT_TRUE(std::holds_alternative<MessageError>(r));
        const MessageError& e = std::get<MessageError>(r);
        EXPECT_EQ(e.reason, QLatin1StringView(c.reason));
        // The message is for people, the reason for programs. The check below asks for at least
        // one character from U+3000 up, where kana and kanji lie, so a message may still quote
        // ASCII text from the client.
        EXPECT_FALSE(e.message.isEmpty());
        // Said in Japanese, whatever the client wrote.
        EXPECT_TRUE(std::any_of(e.message.begin(), e.message.end(), [](QChar ch) { return ch.unicode() >= 0x3000; }));
    }
}

TEST(RemoteMessages, TheLibraryAndTheTripsAreAskedForAndAnswered) {
    // EXPECT is used because ASSERT returns without a value, which a lambda returning a Request
    // cannot do. After a failure the default Request lets the remaining checks run instead of
    // throwing from std::get.
    auto request = [](const char* text) {
        const auto r = parseMessage(QByteArray(text));
        EXPECT_TRUE(std::holds_alternative<Request>(r)) << text;
        return std::holds_alternative<Request>(r) ? std::get<Request>(r) : Request{};
    };
    // The half-width kana and the blank must come through unchanged: the parser hands on the query
    // as typed. The id 3 is looked for again in the routes answer further down.
    const Request find = request(R"({"find":"ﾁｭｳｵｳ 病院","id":3})");
    EXPECT_EQ(find.kind, Request::Kind::Find);
    EXPECT_EQ(find.query, QStringLiteral("ﾁｭｳｵｳ 病院"));
    EXPECT_EQ(request(R"({"find":""})").query, QString());  // every route

    // A route to choose may be a number or a string, here 812 and below "35", and is kept as text
    // either way.
    const Request choose = request(R"({"choose":812,"feed":"minato"})");
    EXPECT_EQ(choose.kind, Request::Kind::Command);
    EXPECT_EQ(choose.command.control, Control::Choose);
    EXPECT_EQ(choose.command.route, QStringLiteral("812"));
    EXPECT_EQ(choose.command.feed, QStringLiteral("minato"));
    // An empty feed means that none was given. It cannot come from the client, because "feed":""
    // is refused as bad_value in the table above.
    EXPECT_EQ(request(R"({"choose":"35"})").command.feed, QString());

    const Request trip = request(R"({"trip":"T-0705"})");
    EXPECT_EQ(trip.command.control, Control::Trip);
    EXPECT_EQ(trip.command.trip, QStringLiteral("T-0705"));
    // The acknowledgement names the command "trip" although no client can press it:
    // {"press":"trip"} is an unknown_command. The name serves for answers, the "trip" key for
    // asking.
    EXPECT_EQ(parsed(ackMessage(trip)).value(QStringLiteral("command")).toString(), QStringLiteral("trip"));
    EXPECT_EQ(request(R"({"get":"trips"})").kind, Request::Kind::GetTrips);

    // Only real buttons are offered as presses.
    const QJsonArray presses = parsed(helloMessage({612, 347})).value(QStringLiteral("presses")).toArray();
    // These three need a value with them and so have keys of their own. Offering one here would
    // invite a press that parseMessage refuses.
    for (const char* notAPress : {"route", "choose", "trip"})
        EXPECT_FALSE(presses.contains(QJsonValue(QLatin1StringView(notAPress)))) << notAPress;

    RouteSearch found;
    // Has to be set by hand: a default RouteSearch counts as unavailable and is answered with an
    // error, as checked below.
    found.available = true;
    // Deliberately different from the one route in the list, so the answer must carry this field
    // and not the length of the list.
    found.total = 41;
    found.routes.push_back({QStringLiteral("minato"), 812, QStringLiteral("見本線"), QStringLiteral("駅前行"),
                            QStringLiteral("駅前"), QStringLiteral("終点"), QStringLiteral("見本交通"), 28});
    // The request goes in along with the result because the answer repeats its id and its query,
    // which lets a client match answers to searches.
    const QJsonObject routes = parsed(routesMessage(find, found));
    EXPECT_EQ(routes.value(QStringLiteral("type")).toString(), QStringLiteral("routes"));
    EXPECT_EQ(routes.value(QStringLiteral("id")).toInt(), 3);
    EXPECT_EQ(routes.value(QStringLiteral("total")).toInt(), 41);
    EXPECT_EQ(routes.value(QStringLiteral("query")).toString(), find.query);
    const QJsonObject first = routes.value(QStringLiteral("routes")).toArray().at(0).toObject();
    // Whole objects are compared, so a field that is missing, renamed or added fails here, not
    // just a wrong value.
    EXPECT_EQ(first, parsed(R"({"feed":"minato","number":812,"name":"見本線","headsign":"駅前行","from":"駅前",)"
                            R"("to":"終点","agency":"見本交通","stops":28})"));
    // The same function answers with an error object when there is nothing to search in, so a
    // client can tell that from a search without hits.
    const QJsonObject none = parsed(routesMessage(find, RouteSearch{}));
    EXPECT_EQ(none.value(QStringLiteral("type")).toString(), QStringLiteral("error"));
    EXPECT_EQ(none.value(QStringLiteral("reason")).toString(), QStringLiteral("unavailable"));

    TripList list;
    list.available = true;
    list.route = QStringLiteral("系統 35 駅前 → 終点");
    list.trips.push_back({QStringLiteral("T1"), QStringLiteral("07:05"), QStringLiteral("終点"), QStringLiteral("平日"),
                          true, true, true});
    const QJsonObject trips = parsed(tripsMessage(request(R"({"get":"trips"})"), list));
    EXPECT_EQ(trips.value(QStringLiteral("type")).toString(), QStringLiteral("trips"));
    EXPECT_EQ(trips.value(QStringLiteral("route")).toString(), list.route);
    EXPECT_FALSE(trips.value(QStringLiteral("fixed")).toBool());
    EXPECT_EQ(
        trips.value(QStringLiteral("trips")).toArray().at(0).toObject(),
        parsed(
            R"({"id":"T1","departure":"07:05","headsign":"終点","service":"平日","today":true,"next":true,"chosen":true})"));
    // This request has no id and the list is a default one, which is enough for the "unavailable"
    // error.
    EXPECT_EQ(parsed(tripsMessage(Request{}, TripList{})).value(QStringLiteral("reason")).toString(),
              QStringLiteral("unavailable"));
}

TEST(RemoteMessages, TheIdIsEchoedAndAQuotedNameIsCut) {
    const auto r = parseMessage(R"({"press":"forward","id":"step-1"})");
    ASSERT_TRUE(std::holds_alternative<Request>(r));
    // The comparison covers the whole object: type, command and id, and nothing else. The id stays
    // a string here and a number in the next case, as the client sent it.
    EXPECT_EQ(parsed(ackMessage(std::get<Request>(r))), parsed(R"({"type":"ack","command":"forward","id":"step-1"})"));

    const auto n = parseMessage(R"({"press":"forward","id":12})");
    // There is no check of the variant first. If the message were refused, std::get would throw
    // and the test would fail by that.
    EXPECT_EQ(parsed(ackMessage(std::get<Request>(n))).value(QStringLiteral("id")).toInt(), 12);

    // The id must survive a refusal, or the client could not tell which message failed. The name
    // of 1000 letters must not: a message below 120 characters can hold only a part of it.
    const auto bad = parseMessage("{\"press\":\"" + QByteArray(1000, 'z') + "\",\"id\":5}");
    ASSERT_TRUE(std::holds_alternative<MessageError>(bad));
    const QJsonObject e = parsed(errorMessage(std::get<MessageError>(bad)));
    EXPECT_EQ(e.value(QStringLiteral("id")).toInt(), 5);
    EXPECT_LT(e.value(QStringLiteral("message")).toString().size(), 120);
}

TEST(RemoteMessages, MirrorAndStateRequests) {
    const auto m = parseMessage(R"({"mirror":true,"inflate":true})");
    ASSERT_TRUE(std::holds_alternative<Request>(m));
    EXPECT_EQ(std::get<Request>(m).kind, Request::Kind::Mirror);
    EXPECT_TRUE(std::get<Request>(m).mirror);
    EXPECT_TRUE(std::get<Request>(m).inflate);
    // "inflate" may be left out, and switching the mirror off goes through the same kind of
    // request as switching it on.
    const auto off = parseMessage(R"({"mirror":false})");
    EXPECT_FALSE(std::get<Request>(off).mirror);
    const auto g = parseMessage(R"({"get":"state"})");
    EXPECT_EQ(std::get<Request>(g).kind, Request::Kind::GetState);
}

TEST(RemoteMessages, StateCarriesWhatTheBoardShows) {
    BoardState s;
    // As in the commands, the route is text, so the leading zeros have to reach the client.
    s.route = QStringLiteral("00035");
    s.section = QStringLiteral("2");
    s.row = 3;
    s.rows = 12;
    s.stopName = QStringLiteral("市役所前");
    s.nextShown = true;
    s.language = QStringLiteral("en");
    s.shown = QStringLiteral("Next Shiyakusho-mae");
    // Only two cells are filled. The others must still be sent, as empty strings, so that a cell's
    // index in the array stays its place on the board.
    s.cells[0] = QStringLiteral("210");
    s.cells[49] = QStringLiteral("1050");
    s.lateNight = true;
    s.tape = 4;
    s.saying = QStringLiteral("次は、市役所前です。");
    // Only these two are enabled. The loop at the end expects every other control to be listed as
    // false.
    s.setEnabled(Control::Forward, true);
    s.setEnabled(Control::Route, true);
    const QJsonObject o = parsed(stateMessage(s));
    EXPECT_EQ(o.value(QStringLiteral("type")).toString(), QStringLiteral("state"));
    EXPECT_EQ(o.value(QStringLiteral("route")).toString(), QStringLiteral("00035"));
    EXPECT_EQ(o.value(QStringLiteral("section")).toString(), QStringLiteral("2"));
    EXPECT_EQ(o.value(QStringLiteral("row")).toInt(), 3);
    EXPECT_EQ(o.value(QStringLiteral("rows")).toInt(), 12);
    EXPECT_EQ(o.value(QStringLiteral("stop")).toString(), QStringLiteral("市役所前"));
    EXPECT_TRUE(o.value(QStringLiteral("next")).toBool());
    EXPECT_EQ(o.value(QStringLiteral("language")).toString(), QStringLiteral("en"));
    EXPECT_EQ(o.value(QStringLiteral("shown")).toString(), QStringLiteral("Next Shiyakusho-mae"));
    const QJsonArray cells = o.value(QStringLiteral("cells")).toArray();
    // An ASSERT, because the lines below index into the array up to 49.
    ASSERT_EQ(cells.size(), kCellCount);
    EXPECT_EQ(cells[0].toString(), QStringLiteral("210"));
    EXPECT_EQ(cells[1].toString(), QString());
    EXPECT_EQ(cells[49].toString(), QStringLiteral("1050"));
    EXPECT_FALSE(o.value(QStringLiteral("clear")).toBool());
    EXPECT_TRUE(o.value(QStringLiteral("late_night")).toBool());
    EXPECT_FALSE(o.value(QStringLiteral("run")).toBool());
    // The default of -1 sets a missing or non-numeric field apart from a real 0.
    EXPECT_EQ(o.value(QStringLiteral("tape")).toInt(-1), 4);
    EXPECT_EQ(o.value(QStringLiteral("saying")).toString(), QStringLiteral("次は、市役所前です。"));
    const QJsonObject enabled = o.value(QStringLiteral("enabled")).toObject();
    EXPECT_EQ(enabled.size(), kControlCount);
    // The cast relies on the controls being numbered from 0 without gaps up to kControlCount - 1.
    // A new control is covered as soon as the count includes it.
    for (int i = 0; i < kControlCount; ++i) {
        const auto c = static_cast<Control>(i);
        SCOPED_TRACE(QString(controlName(c)).toStdString());
        EXPECT_EQ(enabled.value(controlName(c)).toBool(), c == Control::Forward || c == Control::Route);
        // The name must lead back to the same control, so two controls cannot share one: the
        // lookup could return only one of them.
        EXPECT_EQ(controlFromName(QString(controlName(c))), c);
    }
}

TEST(RemoteMessages, ARefusalKeepsTheBackendsWordsOrSaysWhichControl) {
    Request r;
    r.command.control = Control::TapeNext;
    r.id = QJsonValue(3);
    // The reason and the message come from the backend's outcome and are passed on word for word,
    // while the command and the id come from the request.
    const QJsonObject said = parsed(errorMessage(
        refusedError(r, Outcome::refused(QStringLiteral("disabled"), QStringLiteral("放送が使えません。")))));
    EXPECT_EQ(said.value(QStringLiteral("reason")).toString(), QStringLiteral("disabled"));
    EXPECT_EQ(said.value(QStringLiteral("message")).toString(), QStringLiteral("放送が使えません。"));
    EXPECT_EQ(said.value(QStringLiteral("command")).toString(), QStringLiteral("tape_next"));
    EXPECT_EQ(said.value(QStringLiteral("id")).toInt(), 3);
    // With an outcome that gives no reason and no text, the reason falls back to "refused" and the
    // message names the control by its label, so the client still learns what was turned down.
    const QJsonObject bare = parsed(errorMessage(refusedError(r, Outcome{false, {}, {}})));
    EXPECT_EQ(bare.value(QStringLiteral("reason")).toString(), QStringLiteral("refused"));
    EXPECT_TRUE(bare.value(QStringLiteral("message")).toString().contains(controlLabel(Control::TapeNext)));
}

}  // namespace
}  // namespace fb::remote
