// A route's road (Nshape.csv) as a user's folder may hold it: edited, cut or hostile. A file read
// is written again and reads back the same, and is checked against stops as a run checks it; a
// file refused holds no points.

#include "position/RouteLine.h"
#include "stops/ShapeFile.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const fb::stops::ShapeRead read = fb::stops::readShape(bytes);
    if (!read.error.isEmpty() && !read.points.empty()) __builtin_trap();
    if (static_cast<int>(read.points.size()) > fb::stops::kMaxShapePoints) __builtin_trap();
    if (!read.error.isEmpty()) return 0;
    const fb::stops::ShapeRead again = fb::stops::readShape(fb::stops::writeShape(read.points));
    if (!again.error.isEmpty() || again.points.size() != read.points.size()) __builtin_trap();
    std::vector<fb::position::LatLon> shape;
    for (size_t i = 0; i < read.points.size(); ++i) {
        const fb::stops::ShapePoint& a = read.points[i];
        const fb::stops::ShapePoint& b = again.points[i];
        // Coordinates are written to eight places.
        if (std::fabs(a.lat - b.lat) > 1e-8 || std::fabs(a.lon - b.lon) > 1e-8) __builtin_trap();
        if (std::fabs(a.lat) > 90 || std::fabs(a.lon) > 180) __builtin_trap();
        shape.push_back({a.lat, a.lon});
    }
    // The ends of the file as stops: a shape of two distinct points or more always fits them.
    if (shape.empty()) return 0;
    const QString problem = fb::position::shapeProblem(shape, {shape.front(), shape.back()});
    if (!fb::position::RouteLine(shape).empty() && !problem.isEmpty()) __builtin_trap();
    return 0;
}
