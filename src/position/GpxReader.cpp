/*
 * Reads a recorded track from bytes or from a file into fixes. readTrackFile guards the size and
 * loads the bytes, readTrack picks the format by the first visible character, and readGpx walks
 * the XML while one point at a time is open. The fixes from GPX come out sorted by time, and
 * points without a usable place or time are counted as skipped.
 */
#include "position/TrackFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <optional>

namespace fb::position {

namespace {

constexpr int kMaxGpxDepth = 64;  // a GPX file nests five deep; deeper is no track

// Empty text, text that is no number, and infinities all give no value, so callers need to check
// just the range.
std::optional<double> number(QStringView s) {
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

TrackRead readGpx(const QByteArray& bytes) {
    TrackRead out;
    if (bytes.size() > kMaxTrackBytes) {
        out.error = QStringLiteral("記録が大きすぎます(%1 MB まで)。").arg(kMaxTrackBytes / (1024 * 1024));
        return out;
    }
    QXmlStreamReader xml(bytes);
    std::optional<Fix> point;  // inside a trkpt or rtept
    int depth = 0;
    while (!xml.atEnd() && static_cast<int>(out.fixes.size()) < kMaxTrackFixes) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // Such declarations can make a small file expand enormously, so the whole file is refused,
        // with the points already read.
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
            out.error = QStringLiteral("GPX ファイルに読めない宣言があります。");
            out.fixes.clear();
            return out;
        }
        if (token == QXmlStreamReader::StartElement) {
            // Stops the reading but keeps the points found so far.
            if (++depth > kMaxGpxDepth) break;
            const QStringView name = xml.name();
            if (name == u"trkpt" || name == u"rtept") {
                const std::optional<double> lat = number(xml.attributes().value(QLatin1String("lat")));
                const std::optional<double> lon = number(xml.attributes().value(QLatin1String("lon")));
                // A point with bad coordinates is opened all the same, so that its end tag finds
                // it and counts it as skipped.
                Fix f;
                if (lat && lon && std::abs(*lat) <= 90 && std::abs(*lon) <= 180) {
                    f.lat = *lat;
                    f.lon = *lon;
                    f.valid = true;
                }
                point = f;
            } else if (point && (name == u"time" || name == u"speed" || name == u"course" || name == u"hdop")) {
                // Reached just inside a point, so a time in the file's metadata is not taken for a
                // fix's.
                const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
                --depth;  // readElementText consumed the end element
                if (name == u"time") {
                    const QDateTime t = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
                    if (t.isValid()) point->timeMs = t.toMSecsSinceEpoch();
                } else if (const std::optional<double> v = number(text)) {
                    if (name == u"speed" && *v >= 0 && *v < 1000) point->speedMps = *v;
                    if (name == u"course" && *v >= 0 && *v <= 360) point->courseDeg = *v;
                    if (name == u"hdop" && *v > 0 && *v < 100) point->accuracyM = *v * kMetresPerHdop;
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            const QStringView name = xml.name();
            if (point && (name == u"trkpt" || name == u"rtept")) {
                // A place without a time cannot be put in order or replayed; a time before 1970 is
                // negative and is left out too.
                if (point->valid && point->timeMs >= 0)
                    out.fixes.push_back(*point);
                else
                    ++out.skipped;
                // Closes the point, so that elements between points do not change the one before.
                point.reset();
            }
        }
    }
    // A damaged end keeps the points before it: a log cut off by a flat battery is still a track.
    std::stable_sort(out.fixes.begin(), out.fixes.end(),
                     [](const Fix& a, const Fix& b) { return a.timeMs < b.timeMs; });
    if (out.fixes.empty())
        out.error = xml.hasError() ? QStringLiteral("GPX ファイルが読めません(%1 行目)。").arg(xml.lineNumber())
                                   : QStringLiteral("GPX ファイルに時刻の付いた位置がありません。");
    return out;
}

TrackRead readTrack(const QByteArray& bytes) {
    // Steps over a UTF-8 byte order mark and blank space. The XML is then handed on from its first
    // '<', because an XML declaration is valid only at the very start.
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
    if (i < bytes.size() && bytes[i] == '<') return readGpx(bytes.mid(i));
    return readNmea(bytes);
}

TrackRead readTrackFile(const QString& path) {
    TrackRead out;
    QFile file(path);
    if (QFileInfo(path).size() > kMaxTrackBytes) {
        out.error = QStringLiteral("記録が大きすぎます(%1 MB まで): %2").arg(kMaxTrackBytes / (1024 * 1024)).arg(path);
        return out;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("記録のファイルが開けません: %1").arg(path);
        return out;
    }
    // One byte more than allowed is asked for: getting it shows that the file is too large even if
    // the size seen earlier was smaller, as with a log still growing.
    const QByteArray bytes = file.read(kMaxTrackBytes + 1);
    if (bytes.size() > kMaxTrackBytes) {
        out.error = QStringLiteral("記録が大きすぎます(%1 MB まで): %2").arg(kMaxTrackBytes / (1024 * 1024)).arg(path);
        return out;
    }
    return readTrack(bytes);
}

}  // namespace fb::position
