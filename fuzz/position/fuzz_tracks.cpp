// Recorded tracks (NMEA logs, GPX files) as a user's folder may hold them: damaged, cut or hostile.
// A track read is bounded, its valid fixes are real positions, a GPX track is in time order, and
// what the NMEA writer makes of the fixes reads back to as many fixes. The fixes then drive the
// stop tracker along a small route, which must never step back nor past its last row.

#include "position/RouteLine.h"
#include "position/StopTracker.h"
#include "position/TrackFile.h"

#include <QByteArray>
#include <QDateTime>

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fb::position;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TrackRead r = readTrack(bytes);
    if (static_cast<int>(r.fixes.size()) > kMaxTrackFixes) __builtin_trap();
    bool anyValid = false;
    for (const Fix& f : r.fixes) {
        if (!f.valid) continue;
        anyValid = true;
        if (!(std::abs(f.lat) <= 90) || !(std::abs(f.lon) <= 180)) __builtin_trap();
        if (f.speedMps > 4000 || (f.courseDeg > 360)) __builtin_trap();
    }
    if (anyValid != r.error.isEmpty()) __builtin_trap();  // no position is always said
    std::vector<Fix> valid;
    for (const Fix& f : r.fixes)
        if (f.valid && f.timeMs >= 0) valid.push_back(f);
    if (valid.size() > 200) valid.resize(200);
    // Written and read back: one fix for each time as written (fixes of one written time are one).
    size_t times = 0;
    QString last;
    for (const Fix& f : valid) {
        const QString t =
            QDateTime::fromMSecsSinceEpoch(f.timeMs, Qt::UTC).toString(QStringLiteral("ddMMyyHHmmss.zzz"));
        if (t != last) ++times;
        last = t;
    }
    if (readNmea(writeNmea(valid)).fixes.size() != times) __builtin_trap();

    const std::vector<LatLon> stops{{42.33, 140.93}, {42.333, 140.935}, {42.336, 140.94}, {42.33, 140.93}};
    const RouteLine line(stops);
    StopTracker tracker(line, stopsAlong(line, stops));
    tracker.begin(1, valid.empty() ? 0 : valid.front().timeMs);
    int row = 1;
    for (const Fix& f : valid) {
        tracker.addFix(f);
        if (tracker.due(f.timeMs) == StopTracker::Due::Step) tracker.stepped(f.timeMs);
        if (tracker.row() < row || tracker.row() > tracker.rows()) __builtin_trap();
        row = tracker.row();
        (void)tracker.view(f.timeMs);
    }
    return 0;
}
