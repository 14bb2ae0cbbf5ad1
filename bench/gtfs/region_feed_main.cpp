// region_feed KIND OUTDIR: writes a synthetic feed (times, fares or city) for the Python reference.

#include "RegionFeed.h"

#include <QCoreApplication>

#include <cstdio>

// Turns KIND into a RegionKind and hands it to writeRegionFeed; exits with 0 when the feed is
// written, 1 when a file cannot be, 2 on wrong usage.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // value(0) gives an empty string when there are no arguments, so that case ends at the usage
    // text too.
    const QString kind = args.value(0);
    if (args.size() != 2 || (kind != QLatin1String("times") && kind != QLatin1String("fares") && kind != QLatin1String("city"))) {
        std::fputs("usage: region_feed times|fares|city OUTDIR\n", stderr);
        return 2;
    }
    const fbbench::RegionKind k = kind == QLatin1String("times")   ? fbbench::RegionKind::Times
                                  : kind == QLatin1String("fares") ? fbbench::RegionKind::Fares
                                                                   : fbbench::RegionKind::City;
    return fbbench::writeRegionFeed(k, args[1]) ? 0 : 1;
}
