#pragma once
// One position of the bus as a receiver or a track gives it. Unknown values are negative (speed,
// course, accuracy); a fix that is not valid (no satellites, a receiver's "V") carries no position.

#include <QtGlobal>

namespace fb::position {

struct Fix {
    qint64 timeMs = -1;  // milliseconds since 1970-01-01 UTC (a track without dates: from its own day 0)
    double lat = 0, lon = 0;
    double accuracyM = -1;  // horizontal error, metres
    double speedMps = -1;
    double courseDeg = -1;  // true course over ground, 0..360
    bool valid = false;
};

// The accuracy of a fix given by its horizontal dilution of precision alone: a receiver's error
// at HDOP 1 is taken as this many metres.
inline constexpr double kMetresPerHdop = 5.0;

}  // namespace fb::position
