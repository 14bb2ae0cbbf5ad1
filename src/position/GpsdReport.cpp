/*
 * Turns one line of JSON from gpsd into a report. The message class decides how far the reading
 * goes: an ERROR yields its text, a TPV a fix, and other classes just their name. A value that is
 * missing or out of range leaves the fix's default in place, so one bad field does not cost the
 * rest.
 */
#include "position/GpsdReport.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace fb::position {

namespace {

double finiteOr(const QJsonValue& v, double fallback) {
    if (!v.isDouble()) return fallback;
    const double d = v.toDouble();
    return std::isfinite(d) ? d : fallback;
}

}  // namespace

GpsdReport parseGpsdLine(const QByteArray& line) {
    GpsdReport r;
    // Checked before parsing, so an overlong line costs no work.
    if (line.size() > kMaxGpsdLineBytes) return r;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return r;
    const QJsonObject o = doc.object();
    r.kind = o.value(QLatin1String("class")).toString().left(16).toLatin1();
    if (r.kind == "ERROR") r.message = o.value(QLatin1String("message")).toString().left(200);
    if (r.kind != "TPV") return r;
    Fix f;
    const QDateTime t = QDateTime::fromString(o.value(QLatin1String("time")).toString(), Qt::ISODateWithMs);
    if (t.isValid()) f.timeMs = t.toMSecsSinceEpoch();
    const int mode = o.value(QLatin1String("mode")).toInt(0);
    // 1000 lies outside both ranges below, so a missing coordinate fails the same test as a wrong
    // one.
    const double lat = finiteOr(o.value(QLatin1String("lat")), 1000),
                 lon = finiteOr(o.value(QLatin1String("lon")), 1000);
    // Mode 2 is a fix without height, 3 one with it; below that there is no position.
    if (mode >= 2 && std::abs(lat) <= 90 && std::abs(lon) <= 180) {
        f.lat = lat;
        f.lon = lon;
        f.valid = true;
    }
    if (const double v = finiteOr(o.value(QLatin1String("speed")), -1); v >= 0 && v < 1000) f.speedMps = v;
    if (const double c = finiteOr(o.value(QLatin1String("track")), -1); c >= 0 && c <= 360) f.courseDeg = c;
    // The horizontal error: eph where gpsd gives it, else the larger of its two axes.
    double acc = finiteOr(o.value(QLatin1String("eph")), -1);
    // With epx 3 and epy 5 the accuracy becomes 5.
    if (acc <= 0)
        acc = std::max(finiteOr(o.value(QLatin1String("epx")), -1), finiteOr(o.value(QLatin1String("epy")), -1));
    if (acc > 0 && acc < 100000) f.accuracyM = acc;
    r.fix = f;
    return r;
}

}  // namespace fb::position
