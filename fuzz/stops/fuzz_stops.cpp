// The stops of a route (Nstops.csv) as a user's folder may hold them: edited, cut or hostile. The
// first byte is the row count of the fare data the file goes with. A file read is written again and
// reads back the same; a file refused leaves the model the fare data alone.

#include "stops/RouteStops.h"
#include "stops/StopsFile.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int rows = data[0] % 8;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const fb::stops::StopsRead read = fb::stops::readStops(bytes);
    if (!read.error.isEmpty() && !read.rows.empty()) __builtin_trap();
    if (static_cast<int>(read.rows.size()) > fb::stops::kMaxRows) __builtin_trap();
    if (read.error.isEmpty()) {
        const fb::stops::StopsRead again = fb::stops::readStops(fb::stops::writeStops(read.rows));
        if (!again.error.isEmpty() || again.rows.size() != read.rows.size()) __builtin_trap();
        for (size_t i = 0; i < read.rows.size(); ++i) {
            const fb::stops::StopRow& a = read.rows[i];
            const fb::stops::StopRow& b = again.rows[i];
            // Coordinates are written to eight places; everything else comes back as it was read.
            fb::stops::StopRow a2 = a, b2 = b;
            a2.lat = a2.lon = b2.lat = b2.lon = std::nullopt;
            if (!(a2 == b2) || a.lat.has_value() != b.lat.has_value() || a.lon.has_value() != b.lon.has_value())
                __builtin_trap();
            if (a.lat && (*b.lat - *a.lat > 1e-8 || *a.lat - *b.lat > 1e-8)) __builtin_trap();
            if (a.lon && (*b.lon - *a.lon > 1e-8 || *a.lon - *b.lon > 1e-8)) __builtin_trap();
        }
    }
    QStringList board;
    for (int r = 0; r < rows; ++r) board << QStringLiteral("停留所%1").arg(r + 1);
    const fb::stops::RouteStops m =
        fb::stops::mergeRouteStops(board, fb::stops::readStops(bytes, rows), QStringLiteral("1stops.csv"));
    if (m.count() != rows) __builtin_trap();
    if (m.fromFile != (read.error.isEmpty() && static_cast<int>(read.rows.size()) == rows)) __builtin_trap();
    if (m.fromFile != m.problem.isEmpty()) __builtin_trap();  // a file passed over is always said why
    for (int r = 1; r <= rows; ++r)
        if (m.row(r)->row != r || m.boardName(r) != board[r - 1]) __builtin_trap();
    return 0;
}
