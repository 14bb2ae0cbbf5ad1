/*
 * Reads NMEA 0183 logs into fixes and writes fixes back as sentences. Each line is framed and
 * checked by fields, then handed by its kind to a take function, which adds to the one open fix in
 * Builder. Sentences with the same time build up a single fix; a new time closes it and opens the
 * next. GSA and VTG carry no time and so belong to the fix that is open, which makes the order of
 * the lines matter.
 */
#include "position/TrackFile.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTime>
#include <QTimeZone>

#include <cmath>
#include <optional>

namespace fb::position {

namespace {

constexpr double kMpsPerKnot = 1852.0 / 3600.0;
constexpr qint64 kDayMs = 24LL * 3600 * 1000;

std::optional<double> number(const QByteArray& f) {
    // An empty field means that the receiver left the value out; it must not become 0.
    if (f.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = f.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// ddmm.mmmm with its hemisphere.
std::optional<double> angle(const QByteArray& f, const QByteArray& hemi, int degreeDigits, double limit) {
    // Room for the degrees and two digits of minutes at least.
    if (f.size() < degreeDigits + 2) return std::nullopt;
    const std::optional<double> deg = number(f.left(degreeDigits));
    const std::optional<double> min = number(f.mid(degreeDigits));
    if (!deg || !min || *deg < 0 || *min < 0 || *min >= 60) return std::nullopt;
    // 3541.1234 with two degree digits is 35 + 41.1234 / 60, about 35.68539.
    double v = *deg + *min / 60.0;
    if (v > limit) return std::nullopt;
    if (hemi == "S" || hemi == "W")
        v = -v;
    else if (hemi != "N" && hemi != "E")
        return std::nullopt;
    return v;
}

// hhmmss(.sss) as milliseconds of the day.
std::optional<qint64> timeOfDay(const QByteArray& f) {
    if (f.size() < 6) return std::nullopt;
    const std::optional<double> h = number(f.left(2)), m = number(f.mid(2, 2)), s = number(f.mid(4));
    // Seconds up to just under 61 are let through, for a leap second.
    if (!h || !m || !s || *h < 0 || *h > 23 || *m < 0 || *m > 59 || *s < 0 || *s >= 61) return std::nullopt;
    // 123456.50 becomes 45,296,500 ms.
    return static_cast<qint64>(*h) * 3600000 + static_cast<qint64>(*m) * 60000 + std::llround(*s * 1000);
}

// ddmmyy as milliseconds since 1970 at midnight UTC.
std::optional<qint64> dayOf(const QByteArray& f) {
    if (f.size() != 6) return std::nullopt;
    bool a = false, b = false, c = false;
    const int d = f.left(2).toInt(&a), m = f.mid(2, 2).toInt(&b), y = f.mid(4, 2).toInt(&c);
    // Two-digit years pivot at 80: 94 is 1994, 24 is 2024.
    const QDate date(y < 80 ? 2000 + y : 1900 + y, m, d);
    if (!a || !b || !c || !date.isValid()) return std::nullopt;
    return QDateTime(date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
}

// One sentence's body split at commas, when its frame and checksum are sound.
std::optional<QList<QByteArray>> fields(QByteArray line) {
    line = line.trimmed();
    if (line.size() < 7 || line.size() > kMaxSentenceChars || line[0] != '$') return std::nullopt;
    QByteArray body = line.mid(1);
    const qsizetype star = body.lastIndexOf('*');
    // The checksum is optional: a sentence without '*' passes on its frame alone, but one that is
    // given must match.
    if (star >= 0) {
        const QByteArray sum = body.mid(star + 1);
        body.truncate(star);
        bool ok = false;
        const uint want = sum.toUInt(&ok, 16);
        if (sum.size() != 2 || !ok || want != nmeaChecksum(body)) return std::nullopt;
    }
    QList<QByteArray> f = body.split(',');
    // $ttSSS: any two-letter talker (or the proprietary 'P' forms, which are not positions).
    if (f[0].size() != 5) return std::nullopt;
    return f;
}

// Gathers the sentences of one moment into fix. While open is set, fix.timeMs equals day + tod;
// close() moves the fix to out and clears what must not leak into the next.
struct Builder {
    TrackRead out;
    Fix fix;
    bool open = false;
    qint64 tod = -1;      // the open fix's time of day
    qint64 day = 0;       // the last date seen, or a running day count
    qint64 lastTod = -1;  // to see a midnight in a log without dates
    double hdop = -1;

    void close() {
        // Nothing is open before the first timed sentence, so closing then adds no empty fix.
        if (!open) return;
        // Worked out at the end, because the HDOP may come in any sentence of the group.
        if (hdop > 0 && fix.accuracyM < 0) fix.accuracyM = hdop * kMetresPerHdop;
        if (static_cast<int>(out.fixes.size()) < kMaxTrackFixes) out.fixes.push_back(fix);
        open = false;
        fix = Fix{};
        hdop = -1;
    }
    // The sentences of another time (of day, or of another date) begin another fix. A time that
    // goes back past midnight without a date is the next day.
    void at(qint64 timeOfDay, std::optional<qint64> date = std::nullopt) {
        qint64 newDay = date ? *date : day;
        // Only a jump back of more than half a day counts as midnight: 23:59:59 to 00:00:01 does,
        // while a sentence a few seconds late stays on its day.
        if (!date && lastTod >= 0 && timeOfDay + kDayMs / 2 < lastTod) newDay += kDayMs;
        // The same moment again, for instance the GGA after its RMC: the open fix goes on being
        // filled.
        if (open && timeOfDay == tod && newDay == day) return;
        close();
        day = newDay;
        lastTod = timeOfDay;
        tod = timeOfDay;
        open = true;
        fix.timeMs = day + timeOfDay;
    }
};

// Like the other take functions, returns false for a sentence that cannot be used, which the
// caller counts as skipped.
bool takeRmc(Builder& b, const QList<QByteArray>& f) {
    if (f.size() < 10) return false;
    const std::optional<qint64> t = timeOfDay(f[1]);
    if (!t) return false;
    const bool hasPosition = f[2] == "A";  // "V": the receiver has no position
    const std::optional<double> lat = angle(f[3], f[4], 2, 90), lon = angle(f[5], f[6], 3, 180);
    // Checked before at(), so a damaged sentence neither closes the open fix nor starts another.
    if (hasPosition && (!lat || !lon)) return false;
    // When the date field is empty or bad, at() goes on with its running day.
    b.at(*t, dayOf(f[9]));
    // The fix stays in the track with its time but not valid, so the loss of reception can be
    // seen.
    if (!hasPosition) return true;
    b.fix.lat = *lat;
    b.fix.lon = *lon;
    b.fix.valid = true;
    // The limit is in knots, before the conversion.
    if (const std::optional<double> v = number(f[7]); v && *v >= 0 && *v < 2000) b.fix.speedMps = *v * kMpsPerKnot;
    if (const std::optional<double> c = number(f[8]); c && *c >= 0 && *c <= 360) b.fix.courseDeg = *c;
    return true;
}

bool takeGga(Builder& b, const QList<QByteArray>& f) {
    if (f.size() < 9) return false;
    const std::optional<qint64> t = timeOfDay(f[1]);
    if (!t) return false;
    const bool hasPosition = !f[6].isEmpty() && f[6] != "0";  // quality 0: no fix
    const std::optional<double> lat = angle(f[2], f[3], 2, 90), lon = angle(f[4], f[5], 3, 180);
    if (hasPosition && (!lat || !lon)) return false;
    b.at(*t);
    if (const std::optional<double> h = number(f[8]); h && *h > 0 && *h < 100) b.hdop = *h;
    // A position already set by an RMC of the same moment stands; the GGA fills in just when there
    // is none.
    if (hasPosition && !b.fix.valid) {
        b.fix.lat = *lat;
        b.fix.lon = *lon;
        b.fix.valid = true;
    }
    return true;
}

bool takeGsa(Builder& b, const QList<QByteArray>& f) {
    // HDOP is the 17th field; it goes with the fix being read.
    if (f.size() < 18) return false;
    // A value from the GGA goes first. Without an open fix the sentence is accepted but changes
    // nothing.
    if (const std::optional<double> h = number(f[16]); h && *h > 0 && *h < 100 && b.open && b.hdop < 0) b.hdop = *h;
    return true;
}

bool takeVtg(Builder& b, const QList<QByteArray>& f) {
    // With no fix open there is nothing to add to, so just a sentence that is too short counts as
    // skipped.
    if (f.size() < 8 || !b.open) return f.size() >= 8;
    if (const std::optional<double> c = number(f[1]); c && *c >= 0 && *c <= 360 && b.fix.courseDeg < 0)
        b.fix.courseDeg = *c;
    // Field 7 is in km/h: 36 becomes 10 m/s. A speed already taken from the RMC is kept.
    if (const std::optional<double> k = number(f[7]); k && *k >= 0 && *k < 4000 && b.fix.speedMps < 0)
        b.fix.speedMps = *k / 3.6;
    return true;
}

}  // namespace

// Exclusive or of the characters between '$' and '*', neither included; "AB" gives 0x41 ^ 0x42 =
// 0x03.
quint8 nmeaChecksum(const QByteArray& body) {
    quint8 sum = 0;
    for (const char c : body) sum ^= static_cast<quint8>(c);
    return sum;
}

TrackRead readNmea(const QByteArray& bytes) {
    Builder b;
    if (bytes.size() > kMaxTrackBytes) {
        b.out.error = QStringLiteral("記録が大きすぎます(%1 MB まで)。").arg(kMaxTrackBytes / (1024 * 1024));
        return b.out;
    }
    qsizetype from = 0;
    while (from < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', from);
        // The last line may lack its line end.
        if (end < 0) end = bytes.size();
        const QByteArray line = bytes.mid(from, end - from);
        from = end + 1;
        if (line.trimmed().isEmpty()) continue;
        const std::optional<QList<QByteArray>> f = fields(line);
        bool taken = false;
        if (f) {
            // The two talker letters are dropped, so GPRMC and GNRMC are read alike.
            const QByteArray kind = (*f)[0].mid(2);
            if (kind == "RMC")
                taken = takeRmc(b, *f);
            else if (kind == "GGA")
                taken = takeGga(b, *f);
            else if (kind == "GSA")
                taken = takeGsa(b, *f);
            else if (kind == "VTG")
                taken = takeVtg(b, *f);
            else
                taken = true;  // other sentences (satellites in view, …) are no fault
        }
        if (!taken) ++b.out.skipped;
    }
    // No later time comes to close the last fix.
    b.close();
    // Fixes without a position stay in the result, but a log made of them alone is reported as an
    // error.
    bool any = false;
    for (const Fix& x : b.out.fixes) any = any || x.valid;
    if (!any) b.out.error = QStringLiteral("記録に位置がありません(NMEA の RMC か GGA の文が読めませんでした)。");
    return b.out;
}

namespace {

QByteArray sentence(const QByteArray& body) {
    return "$" + body + "*" + QByteArray::number(nmeaChecksum(body), 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// The sign is dropped here; the caller writes it as the hemisphere letter.
QByteArray degMin(double v, int degreeDigits) {
    v = std::abs(v);
    int deg = static_cast<int>(v);
    double min = (v - deg) * 60.0;
    // Rounded to the places written; 60.0000 minutes is a degree more.
    min = std::round(min * 100000.0) / 100000.0;
    // 35.99999999 degrees rounds to 60.00000 minutes and is written as 3600.00000, since a reader
    // refuses 60 minutes.
    if (min >= 60.0) {
        min -= 60.0;
        ++deg;
    }
    // Padded to fixed widths because angle() splits by position: 5.025 degrees of longitude is
    // 00501.50000.
    return QByteArray::number(deg).rightJustified(degreeDigits, '0') +
           QByteArray::number(min, 'f', 5).rightJustified(8, '0');
}

}  // namespace

QByteArray writeNmea(const std::vector<Fix>& fixes) {
    QByteArray out;
    for (const Fix& x : fixes) {
        // A negative time is written as the start of 1970.
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(std::max<qint64>(0, x.timeMs), Qt::UTC);
        const QByteArray hms = t.time().toString(QStringLiteral("HHmmss.zzz")).toLatin1();
        const QByteArray dmy = t.date().toString(QStringLiteral("ddMMyy")).toLatin1();
        const QByteArray lat = x.valid ? degMin(x.lat, 2) : QByteArray();
        const QByteArray ns = x.valid ? (x.lat < 0 ? "S" : "N") : "";
        const QByteArray lon = x.valid ? degMin(x.lon, 3) : QByteArray();
        const QByteArray ew = x.valid ? (x.lon < 0 ? "W" : "E") : "";
        const QByteArray knots = x.speedMps >= 0 ? QByteArray::number(x.speedMps / kMpsPerKnot, 'f', 2) : "";
        const QByteArray course = x.courseDeg >= 0 ? QByteArray::number(x.courseDeg, 'f', 1) : "";
        // The RMC goes first because it carries the date; the GGA with the same time then joins
        // its fix when read back.
        out += sentence("GPRMC," + hms + "," + (x.valid ? "A" : "V") + "," + lat + "," + ns + "," + lon + "," + ew +
                        "," + knots + "," + course + "," + dmy + ",,,A");
        // The reverse of what close() does, to one decimal.
        const QByteArray hdop = x.accuracyM > 0 ? QByteArray::number(x.accuracyM / kMetresPerHdop, 'f', 1) : "";
        out += sentence("GPGGA," + hms + "," + lat + "," + ns + "," + lon + "," + ew + "," + (x.valid ? "1" : "0") +
                        ",08," + hdop + ",10.0,M,30.0,M,,");
    }
    return out;
}

}  // namespace fb::position
