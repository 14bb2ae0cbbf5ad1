#pragma once
// gpsd's reports as its JSON protocol sends them, one object a line: a TPV report is a fix (mode 2
// or 3 has a position; 0 or 1 none); VERSION, DEVICES, SKY and others are no fix. The watch
// command asks gpsd for reports of every device.

#include "position/Fix.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace fb::position {

// A longer line is no report (a SKY of many satellites is a few kilobytes).
inline constexpr int kMaxGpsdLineBytes = 64 * 1024;

struct GpsdReport {
    QByteArray kind;         // "TPV", "VERSION", "ERROR", …; empty when the line is no JSON object
    std::optional<Fix> fix;  // TPV only
    QString message;         // ERROR's message
};

GpsdReport parseGpsdLine(const QByteArray& line);

inline const QByteArray kGpsdWatch = QByteArrayLiteral("?WATCH={\"enable\":true,\"json\":true};\n");

}  // namespace fb::position
