#pragma once
// What moves a run, as the key run/source keeps it: "timetable", "gpsd" (the local daemon),
// "gpsd:<host>:<port>", "file:<path>" (an NMEA log or a GPX file) or "simulated" (a drive made
// from the trip's times along the route). docs/run.md describes them.

#include <QString>
#include <QtGlobal>

#include <optional>

namespace fb::run {

inline constexpr quint16 kGpsdPort = 2947;
inline constexpr int kMaxSourceChars = 4096;

struct SourceChoice {
    enum class Kind { Timetable, Gpsd, File, Simulated };
    Kind kind = Kind::Timetable;
    QString host = QStringLiteral("127.0.0.1");  // gpsd
    quint16 port = kGpsdPort;
    QString path;  // file
    bool operator==(const SourceChoice&) const = default;
};

// Nothing for a text that is none of the forms (a host with spaces, a port out of range, an empty
// path).
std::optional<SourceChoice> parseSource(const QString& text);
QString sourceText(const SourceChoice& choice);
// 「時刻表」「GPS (gpsd 127.0.0.1:2947)」「記録 ride.nmea」「模擬走行」.
QString sourceLabel(const SourceChoice& choice);

}  // namespace fb::run
