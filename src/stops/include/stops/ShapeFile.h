#pragma once
// The road a route's buses drive, in the UTF-8 file Nshape.csv beside its fare data (BOM, CR LF):
//
//   lat,lon
//   42.315958,140.973861
//
// the points in driving order, in degrees. The importer writes it from the feed's shapes.txt for a
// route whose trips name a shape; a route without it is driven along straight lines from stop to
// stop. Columns are found by their names, so that later columns can be added.

#include <QByteArray>
#include <QString>

#include <vector>

namespace fb::stops {

// Bounds that keep a damaged or hostile file harmless.
inline constexpr int kMaxShapePoints = 100'000;             // a long rural route is a few thousand
inline constexpr int kMaxShapeFileBytes = 4 * 1024 * 1024;  // kMaxShapePoints of the widest lines
inline constexpr int kMaxShapeColumns = 16;

struct ShapePoint {
    double lat = 0, lon = 0;
    bool operator==(const ShapePoint&) const = default;
};

// "%1shape.csv" for route number n.
QString shapeFileName(int routeNumber);

// Coordinates to eight places, as Nstops.csv writes them.
QByteArray writeShape(const std::vector<ShapePoint>& points);

struct ShapeRead {
    std::vector<ShapePoint> points;
    QString error;  // the file cannot be used (then points is empty): short, in Japanese, naming the line
};
ShapeRead readShape(const QByteArray& bytes);
// The file at path, within kMaxShapeFileBytes.
ShapeRead loadShape(const QString& path);

}  // namespace fb::stops
