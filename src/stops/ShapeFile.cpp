/*
 * Writes a route's points as CSV text and reads them back, all or nothing. loadShape fetches the
 * bytes and hands them to readShape, which decodes them, finds the two columns from the first line
 * and adds a point for each later line that is not blank. An error is put in ShapeRead::error and
 * empties the points.
 */
#include "stops/ShapeFile.h"
#include "base/SmallFile.h"

#include "base/Csv.h"
#include "stops/StopsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace fb::stops {

QString shapeFileName(int routeNumber) { return QStringLiteral("%1shape.csv").arg(routeNumber); }

QByteArray writeShape(const std::vector<ShapePoint>& points) {
    QString out = QStringLiteral("lat,lon\r\n");
    for (const ShapePoint& p : points)
        out += formatDegrees(p.lat) + QLatin1Char(',') + formatDegrees(p.lon) + QStringLiteral("\r\n");
    return "\xEF\xBB\xBF" + out.toUtf8();
}

ShapeRead readShape(const QByteArray& bytes) {
    ShapeRead r;
    if (bytes.size() > kMaxShapeFileBytes) {
        r.error = QStringLiteral("ファイルが大きすぎます");
        return r;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // Checked before parsing, so that a wrongly encoded file is refused whole instead of being
    // read with replacement characters.
    if (utf8.hasError()) {
        r.error = QStringLiteral("UTF-8 として読めないバイトがあります");
        return r;
    }
    int cLat = -1, cLon = -1;
    bool header = false;
    // Gives false, so that a row can set the error and give up in one statement.
    const auto bad = [&](int line, const QString& what) {
        r.error = QStringLiteral("%1 行目: %2").arg(line).arg(what);
        return false;
    };
    const base::csv::Table t = base::csv::parse(text, [&](base::csv::Line& l) {
        if (l.fields.size() > kMaxShapeColumns) return bad(l.number, QStringLiteral("列が多すぎます"));
        if (!header) {
            header = true;
            cLat = static_cast<int>(l.fields.indexOf(QStringLiteral("lat")));
            cLon = static_cast<int>(l.fields.indexOf(QStringLiteral("lon")));
            if (cLat < 0 || cLon < 0) return bad(l.number, QStringLiteral("見出しに lat と lon がありません"));
            return true;
        }
        if (std::all_of(l.fields.begin(), l.fields.end(), [](const QString& s) { return s.trimmed().isEmpty(); }))
            return true;
        // Tested before adding: the 100,000th point is still taken, the next line with values is
        // refused.
        if (static_cast<int>(r.points.size()) >= kMaxShapePoints)
            return bad(l.number, QStringLiteral("点が %1 を超えています").arg(kMaxShapePoints));
        // value() gives an empty string for a field the line lacks, and parseDegrees refuses that:
        // under lat,lon a line of just 42.3 fails on lon.
        const QString lat = l.fields.value(cLat), lon = l.fields.value(cLon);
        const auto la = parseDegrees(lat, 90), lo = parseDegrees(lon, 180);
        if (!la) return bad(l.number, QStringLiteral("lat「%1」は緯度として読めません").arg(lat.left(40)));
        if (!lo) return bad(l.number, QStringLiteral("lon「%1」は経度として読めません").arg(lon.left(40)));
        r.points.push_back({*la, *lo});
        return true;
    });
    // The callback's own message is kept if there is one; then comes the parser's, then the
    // complaint about a file without a heading.
    if (r.error.isEmpty() && !t.error.isEmpty()) r.error = QStringLiteral("%1 行目: %2").arg(t.errorLine).arg(t.error);
    if (r.error.isEmpty() && !header) r.error = QStringLiteral("見出しがありません");
    if (!r.error.isEmpty()) r.points.clear();
    return r;
}

ShapeRead loadShape(const QString& path) {
    const base::SmallFile file = base::readSmallFile(path, kMaxShapeFileBytes);
    if (!file.ok()) {
        ShapeRead r;
        r.error = file.error;
        return r;
    }
    return readShape(file.bytes);
}

}  // namespace fb::stops
