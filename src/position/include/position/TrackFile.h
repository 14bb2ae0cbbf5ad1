#pragma once
// Recorded tracks: an NMEA 0183 log (what a receiver or gpsd writes, one sentence a line) and a GPX
// file (track points with times), read into fixes in order of time. Both readers are bounded and
// never fail on a damaged line: a line with a bad checksum or fields out of range is passed over
// and counted, and a file with no usable position says so in Japanese.
//
// - NMEA: RMC (time, date, status, position, speed, course), GGA (time, quality, position, HDOP),
//   GSA (HDOP) and VTG (speed, course), from any talker (GP, GN, GL, GA, BD, …). A fix is made of
//   the sentences of one time of day; without a date (GGA alone) the days count from 1970-01-01,
//   and a time that goes back past midnight moves on to the next day. A checksum, when present,
//   must match.
// - GPX: trkpt (and rtept) with lat, lon and time; <ele> is ignored, <speed>, <course> and <hdop>
//   are taken when present. Points without a time are passed over (a replay needs times).

#include "position/Fix.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace fb::position {

inline constexpr qint64 kMaxTrackBytes = 64 * 1024 * 1024;  // a day's log at 10 Hz is a third of it
inline constexpr int kMaxTrackFixes = 1'000'000;            // a day at 10 Hz and more
inline constexpr int kMaxSentenceChars = 120;               // NMEA allows 82; some receivers write more

struct TrackRead {
    std::vector<Fix> fixes;  // in order of time, valid or not
    int skipped = 0;         // lines or points passed over
    QString error;           // empty when at least one valid fix was read
};

TrackRead readNmea(const QByteArray& bytes);
TrackRead readGpx(const QByteArray& bytes);
// Either of them, by what the bytes look like (a GPX file starts with '<' after any BOM and space).
TrackRead readTrack(const QByteArray& bytes);
// A file: too large, unreadable or empty says so.
TrackRead readTrackFile(const QString& path);

// Fixes as NMEA sentences (RMC and GGA a fix, CR LF), as a receiver would write them.
QByteArray writeNmea(const std::vector<Fix>& fixes);
// The checksum of a sentence's body (between '$' and '*').
quint8 nmeaChecksum(const QByteArray& body);

}  // namespace fb::position
