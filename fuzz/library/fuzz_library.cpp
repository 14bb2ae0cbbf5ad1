// The route library's own files on arbitrary bytes. The first byte picks which: routes.csv of a feed
// folder, a route's fare data file as the route list checks it before setting it, the note a
// killed import left in its staging folder for start-up to finish or undo, or a feed's names.csv
// (the English names search reads). Nothing may leave the
// library folder, and a feed folder the note names is never taken away.

#include "library/LibraryImport.h"
#include "library/RouteLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>

namespace {

void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    QTemporaryDir dir;
    if (!dir.isValid()) return 0;
    const QString root = dir.filePath(QStringLiteral("routes"));
    const QString feed = root + QStringLiteral("/feed");
    switch (data[0] % 4) {
    case 0: {
        put(feed + QStringLiteral("/routes.csv"), rest);
        std::vector<fb::library::LibraryRoute> routes;
        QString problem, skipped;
        const bool ok = fb::library::scanFeed(feed, routes, &problem, &skipped);
        if (ok != problem.isEmpty()) __builtin_trap();
        for (const fb::library::LibraryRoute& r : routes)
            if (r.number < 1 || r.number > 99999 || r.folder != feed) __builtin_trap();
        break;
    }
    case 1: {
        put(feed + QStringLiteral("/7.hy3"), rest);
        fb::library::LibraryRoute r;
        r.folder = feed;
        r.number = 7;
        fb::library::fareFileProblem(r);
        break;
    }
    case 3: {
        put(feed + QStringLiteral("/routes.csv"), "route_number,route_name\r\n7,A\r\n");
        put(feed + QStringLiteral("/names.csv"), rest);
        std::vector<fb::library::LibraryRoute> routes;
        QString problem;
        if (!fb::library::scanFeed(feed, routes, &problem) || routes.size() != 1) __builtin_trap();
        if (routes.front().stopNamesEn.size() > routes.front().stopNames.size()) __builtin_trap();
        break;
    }
    default: {
        // A staging folder nobody holds, its note as given, beside a feed that stands.
        put(feed + QStringLiteral("/routes.csv"), "route_number\r\n1\r\n");
        put(root + QStringLiteral("/.staging-Fz0000/target"), rest);
        put(root + QStringLiteral("/.staging-Fz0000/old/routes.csv"), "route_number\r\n2\r\n");
        put(root + QStringLiteral("/.staging-Fz0000/feed/routes.csv"), "route_number\r\n3\r\n");
        fb::library::recoverLibrary(root, QDateTime::currentDateTimeUtc().addSecs(60));
        if (!QFileInfo(feed + QStringLiteral("/routes.csv")).isFile()) __builtin_trap();
        if (QFileInfo::exists(root + QStringLiteral("/.staging-Fz0000"))) __builtin_trap();
        // Whatever the note says, nothing went up out of the library.
        const QStringList outside = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (outside != QStringList{QStringLiteral("routes")}) __builtin_trap();
        break;
    }
    }
    return 0;
}
