// region_feed KIND OUTDIR: writes a synthetic feed (times, fares, city or rules) for the Python reference
// and for measuring the import by hand.

#include "RegionFeed.h"

#include <QCoreApplication>

#include <cstdio>
#include <utility>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString kind = args.value(0);
    const std::pair<const char*, fbbench::RegionKind> kinds[] = {{"times", fbbench::RegionKind::Times},
                                                                 {"fares", fbbench::RegionKind::Fares},
                                                                 {"city", fbbench::RegionKind::City},
                                                                 {"rules", fbbench::RegionKind::Rules}};
    for (const auto& [name, k] : kinds)
        if (args.size() == 2 && kind == QLatin1String(name)) return fbbench::writeRegionFeed(k, args[1]) ? 0 : 1;
    std::fputs("usage: region_feed times|fares|city|rules OUTDIR\n", stderr);
    return 2;
}
