#pragma once
// The socket API's messages: reading what a client sends (a pure function over outside bytes, with
// a fuzz target) and writing what the server answers. docs/remote.md describes both.

#include "remote/RemoteBackend.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QSize>
#include <QString>

#include <optional>
#include <variant>

namespace fb::remote {

inline constexpr int kApiVersion = 1;
// A text message longer than this is answered with an error; the connection stays up.
inline constexpr int kMaxMessageBytes = 4096;
// An "id" is echoed in the answer; a longer text is refused.
inline constexpr int kMaxIdChars = 64;

// One message of a client, understood.
struct Request {
    enum class Kind { Command, Mirror, GetState, Find, GetTrips };
    Kind kind = Kind::Command;
    Command command;       // Command
    bool mirror = false;   // Mirror: board frames wanted from now on
    bool inflate = false;  // Mirror: the client inflates deflated frames
    QString query;         // Find: what the user typed
    QJsonValue id = QJsonValue(QJsonValue::Undefined);
};

// A message that cannot be carried out, or a command the backend refused.
struct MessageError {
    QString reason;   // short code: "bad_json", "bad_command", "bad_value", "too_large", ...
    QString message;  // Japanese
    QJsonValue id = QJsonValue(QJsonValue::Undefined);
    std::optional<Control> control;  // the command it was about, when known
};

std::variant<Request, MessageError> parseMessage(QByteArrayView utf8);

// Errors the server itself gives, outside parsing.
MessageError tooLargeError();
MessageError rateLimitedError();
MessageError binaryError();
MessageError refusedError(const Request& request, const Outcome& outcome);

QByteArray helloMessage(QSize board);
QByteArray stateMessage(const BoardState& state);
QByteArray ackMessage(const Request& request);
// The answer to a Find (the routes found) and to a GetTrips (the route's trips); an error when the
// program has no library, or no run.
QByteArray routesMessage(const Request& request, const RouteSearch& found);
QByteArray tripsMessage(const Request& request, const TripList& trips);
QByteArray errorMessage(const MessageError& error);

}  // namespace fb::remote
