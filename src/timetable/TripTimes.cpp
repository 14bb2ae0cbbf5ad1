/*
 * Reads and writes the per-route table of trips, one line per trip with an arrival and a departure
 * for each stop. TripFileWriter builds the bytes in memory, and readTrips checks them line by
 * line, keeping good trips and collecting a problem text for each one it drops. Both sides share
 * headerBytes, so the heading itself fixes the number of stops. Times are seconds from the start
 * of the service day and may pass 24 hours.
 */
#include "timetable/TripTimes.h"
#include "base/SmallFile.h"

#include "base/Csv.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace fb::timetable {

namespace {

// H:MM:SS with at least two hour digits into p; returns the end.
char* putTime(char* p, int s) {
    // Hours are not wrapped at 24: 90061 seconds becomes 25:01:01. The hundreds digit appears only
    // from 100 hours on, and no terminating zero is written.
    const int h = s / 3600, m = s / 60 % 60, sec = s % 60;
    if (h >= 100) *p++ = static_cast<char>('0' + h / 100);
    *p++ = static_cast<char>('0' + h / 10 % 10);
    *p++ = static_cast<char>('0' + h % 10);
    *p++ = ':';
    *p++ = static_cast<char>('0' + m / 10);
    *p++ = static_cast<char>('0' + m % 10);
    *p++ = ':';
    *p++ = static_cast<char>('0' + sec / 10);
    *p++ = static_cast<char>('0' + sec % 10);
    return p;
}

void appendTime(QByteArray& out, int s) {
    char b[16];
    out.append(b, putTime(b, s) - b);
}

// Each stop adds 20 fixed characters and its number twice, so the 28 bytes reserved cover stop
// numbers of up to four digits.
QByteArray headerBytes(int rows) {
    QByteArray h = "trip_id,service_id,trip_headsign,direction_id";
    h.reserve(h.size() + rows * 28);
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        h += ",arrival_" + n + ",departure_" + n;
    }
    return h;
}

QString header(int rows) { return QString::fromLatin1(headerBytes(rows)); }

}  // namespace

QString tripFileName(int routeNumber) { return QStringLiteral("%1times.csv").arg(routeNumber); }

QString formatTime(int seconds) {
    QByteArray b;
    appendTime(b, std::max(seconds, 0));
    return QString::fromLatin1(b);
}

// Accepts one to three hour digits and exactly two each for minutes and seconds, with spaces
// allowed around the whole. "8:05:00" has its colons at 1 and 4 and a length of 7, and gives 8 *
// 3600 + 5 * 60 = 29100.
std::optional<int> parseTime(QStringView text) {
    const QStringView t = text.trimmed();
    const qsizetype c1 = t.indexOf(QLatin1Char(':'));
    const qsizetype c2 = c1 < 0 ? -1 : t.indexOf(QLatin1Char(':'), c1 + 1);
    // Fixes the position of both colons and the total length, so the slices below have the
    // expected sizes and the digit loop rejects whatever else is in them.
    if (c1 < 1 || c1 > 3 || c2 != c1 + 3 || t.size() != c2 + 3) return std::nullopt;
    int v[3] = {0, 0, 0};
    const QStringView parts[3] = {t.left(c1), t.mid(c1 + 1, 2), t.mid(c2 + 1, 2)};
    for (int k = 0; k < 3; ++k)
        for (const QChar ch : parts[k]) {
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return std::nullopt;
            v[k] = v[k] * 10 + (ch.unicode() - '0');
        }
    if (v[1] > 59 || v[2] > 59) return std::nullopt;
    const int s = v[0] * 3600 + v[1] * 60 + v[2];
    if (s > kMaxTime) return std::nullopt;
    return s;
}

TripFileWriter::TripFileWriter(int rows) : rows_(rows) { out_ = "\xEF\xBB\xBF" + headerBytes(rows) + "\r\n"; }

// Both arrays must hold at least as many times as the row count given to the constructor. Values
// outside 0 to kMaxTime are clamped, not refused.
void TripFileWriter::add(const QString& tripId, const QString& serviceId, const QString& headsign,
                         const QString& direction, const int* arrivals, const int* departures) {
    out_ += base::csv::joinLine({tripId, serviceId, headsign, direction}).toUtf8();
    // Times are digits and colons: written straight into the file's bytes.
    const qsizetype at = out_.size();
    // Makes room for the longest case before writing through a raw pointer: a comma and at most 9
    // characters per time is 20 bytes a stop, within the 22 allowed, and 2 more hold the line end.
    // Nothing may resize out_ until the loop is done, or p would dangle.
    out_.resize(at + static_cast<qsizetype>(rows_) * 22 + 2);
    char* p = out_.data() + at;
    for (int r = 0; r < rows_; ++r) {
        *p++ = ',';
        p = putTime(p, std::clamp(arrivals[r], 0, kMaxTime));
        *p++ = ',';
        p = putTime(p, std::clamp(departures[r], 0, kMaxTime));
    }
    *p++ = '\r';
    *p++ = '\n';
    // Cuts off the part of the estimate that was not used.
    out_.resize(p - out_.constData());
    ++trips_;
}

// A negative expectedRows accepts any number of stops; otherwise the heading must match it
// exactly. Every trip returned has exactly t.rows calls, which nextTrip relies on when it indexes
// by row.
TripTable readTrips(const QByteArray& bytes, int expectedRows) {
    TripTable t;
    if (bytes.size() > kMaxTripFileBytes) {
        t.problems << QStringLiteral("ファイルが大きすぎます");
        return t;
    }
    bool headerSeen = false;
    QSet<QString> ids;
    const base::csv::Table parsed = base::csv::parse(QString::fromUtf8(bytes), [&](base::csv::Line& l) {
        if (!headerSeen) {
            headerSeen = true;
            QStringList names;
            for (const QString& f : l.fields) names << f.trimmed();
            // Four fixed columns, then two per stop: 10 names give 3 stops. The tests below run in
            // order, so the comparison heading is built only once the count is known to be within
            // kMaxRows.
            const int rows = static_cast<int>((names.size() - 4) / 2);
            if (names.size() < 6 || (names.size() - 4) % 2 != 0 || rows > kMaxRows ||
                names.join(QLatin1Char(',')) != header(rows)) {
                t.problems << QStringLiteral("%1 行目: 見出しが便の時刻表のものではありません").arg(l.number);
                return false;
            }
            if (expectedRows >= 0 && rows != expectedRows) {
                t.problems << QStringLiteral("%1 行目: 時刻は %2 停留所分ありますが、運賃データの停留所は %3 です")
                                  .arg(l.number)
                                  .arg(rows)
                                  .arg(expectedRows);
                return false;
            }
            t.rows = rows;
            return true;
        }
        while (l.fields.size() > 4 + 2 * t.rows && l.fields.last().trimmed().isEmpty()) l.fields.removeLast();
        if (std::all_of(l.fields.begin(), l.fields.end(), [](const QString& f) { return f.trimmed().isEmpty(); }))
            return true;
        const auto skip = [&](const QString& why) {
            t.problems << QStringLiteral("%1 行目: %2").arg(l.number).arg(why);
            return true;
        };
        Trip trip;
        trip.tripId = l.fields.value(0).trimmed();
        trip.serviceId = l.fields.value(1).trimmed();
        trip.headsign = l.fields.value(2).trimmed();
        trip.direction = l.fields.value(3).trimmed();
        if (trip.tripId.isEmpty()) return skip(QStringLiteral("trip_id がありません"));
        if (l.fields.size() > 4 + 2 * t.rows)
            return skip(QStringLiteral("列が見出しより多くあります (%1 列、見出しは %2 列)")
                            .arg(l.fields.size())
                            .arg(4 + 2 * t.rows));
        if (ids.contains(trip.tripId)) return skip(QStringLiteral("便 %1 はこの前の行にもあります").arg(trip.tripId));
        trip.calls.reserve(static_cast<size_t>(t.rows));
        // Starts below zero so that a first arrival at 0:00:00 passes the order check.
        int last = -1;
        for (int r = 0; r < t.rows; ++r) {
            const QString a = l.fields.value(4 + 2 * r).trimmed(), d = l.fields.value(5 + 2 * r).trimmed();
            // Fields missing from a short row read as empty and are caught here too.
            if (a.isEmpty() || d.isEmpty())
                return skip(QStringLiteral("便 %1 には %2 番目の停留所の時刻がありません").arg(trip.tripId).arg(r + 1));
            const std::optional<int> at = parseTime(a), dt = parseTime(d);
            if (!at || !dt)
                return skip(QStringLiteral("便 %1 の %2 番目の停留所の時刻「%3」は時刻ではありません")
                                .arg(trip.tripId)
                                .arg(r + 1)
                                .arg(at ? d : a));
            // Times may stay equal but not go back: each arrival is held against the previous
            // stop's departure, and each departure against its own arrival.
            if (*at < last || *dt < *at)
                return skip(QStringLiteral("便 %1 の時刻が %2 番目の停留所で前より早くなっています")
                                .arg(trip.tripId)
                                .arg(r + 1));
            last = *dt;
            trip.calls.push_back({*at, *dt});
        }
        // Only accepted trips claim their id, so a later correct row can still replace a rejected
        // one.
        ids.insert(trip.tripId);
        t.trips.push_back(std::move(trip));
        return true;
    });
    // Trips accepted before the CSV error are kept, and the message tells the user that the
    // remainder was not read.
    if (!parsed.error.isEmpty())
        t.problems
            << QStringLiteral("%1 行目: %2 (ここから後は読んでいません)").arg(parsed.errorLine).arg(parsed.error);
    if (!headerSeen) t.problems << QStringLiteral("見出し行がありません");
    // Stable, so trips with equal first departures keep their order in the file.
    std::stable_sort(t.trips.begin(), t.trips.end(),
                     [](const Trip& a, const Trip& b) { return a.firstDeparture() < b.firstDeparture(); });
    return t;
}

TripTable loadTrips(const QString& path, int expectedRows) {
    const base::SmallFile file = base::readSmallFile(path, kMaxTripFileBytes);
    if (!file.ok()) {
        TripTable t;
        t.problems << QStringLiteral("%1: %2").arg(path, file.error);
        return t;
    }
    return readTrips(file.bytes, expectedRows);
}

}  // namespace fb::timetable
