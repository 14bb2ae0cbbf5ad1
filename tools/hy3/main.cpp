// hy3: the fare data file as a spreadsheet, and back.
//   hy3 dump FILE          print FILE as UTF-8 CSV
//   hy3 build CSV FILE     write FILE from CSV
//   hy3 import-gtfs FEED OUTDIR
//                          fare data and announcement files of every route of a GTFS-JP feed

#include "GtfsImport.h"
#include "Hy3Csv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QFile>

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define FB_ISATTY _isatty
#define FB_FILENO _fileno
#else
#include <unistd.h>
#define FB_ISATTY isatty
#define FB_FILENO fileno
#endif

namespace {

void err(const QString& s) {
    const QByteArray b = (s + QLatin1Char('\n')).toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
}

int usage() {
    err(QStringLiteral("usage: hy3 dump FILE | hy3 build CSV FILE | hy3 import-gtfs FEED OUTDIR"));
    return 2;
}

int runDump(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("hy3: %1: 開けません (%2)").arg(path, f.errorString()));
        return 1;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        err(QStringLiteral("hy3: %1: 読めません (%2)").arg(path, f.errorString()));
        return 1;
    }
    const fb::hy3tool::DumpResult d = fb::hy3tool::dump(bytes);
    if (!d.error.isEmpty()) {
        err(QStringLiteral("hy3: %1: 読み込めません: %2").arg(path, d.error));
        return 1;
    }
    const QByteArray out = d.csv.toUtf8();
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int runBuild(const QString& csvPath, const QString& outPath) {
    QFile f(csvPath);
    if (!f.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("hy3: %1: 開けません (%2)").arg(csvPath, f.errorString()));
        return 1;
    }
    const fb::hy3tool::BuildResult b = fb::hy3tool::buildBytes(f.readAll());
    if (!b.error.isEmpty()) {
        err(QStringLiteral("hy3: %1: %2").arg(csvPath, b.error));
        return 1;
    }
    const QString e = fb::hy3tool::writeAtomically(outPath, fb::hy3::serialize(b.records));
    if (!e.isEmpty()) {
        err(QStringLiteral("hy3: %1: 書き込めません (%2)").arg(outPath, e));
        return 1;
    }
    return 0;
}

int runImport(const QString& feedPath, const QString& outDir) {
    const bool tty = FB_ISATTY(FB_FILENO(stderr)) != 0;
    const fb::gtfs::FeedFiles feed = fb::gtfs::readFeed(feedPath);
    QElapsedTimer shown;
    shown.start();
    int lastShown = -1;
    // On a terminal one line keeps being rewritten; in a log a line now and then.
    auto progress = [&](int done, int total) {
        if (done != total && shown.elapsed() < (tty ? 100 : 2000)) return;
        if (done == lastShown) return;
        lastShown = done;
        shown.restart();
        const QString line = QStringLiteral("hy3: 路線 %1/%2").arg(done).arg(total);
        const QByteArray b = (tty ? QStringLiteral("\r") + line + (done == total ? QStringLiteral("\n") : QString())
                                  : line + QLatin1Char('\n')).toUtf8();
        std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
        std::fflush(stderr);
    };
    const fb::gtfs::ImportResult r = fb::gtfs::importFeed(feed, progress);
    for (const QString& w : r.warnings) err(QStringLiteral("hy3: 警告: %1").arg(w));
    if (!r.error.isEmpty()) {
        err(QStringLiteral("hy3: %1: %2").arg(feedPath, r.error));
        err(QStringLiteral("hy3: 何も書き出していません"));
        return 1;
    }
    const QString e = fb::gtfs::writeOutput(r.files, outDir);
    if (!e.isEmpty()) {
        err(QStringLiteral("hy3: %1").arg(e));
        return 1;
    }
    err(QStringLiteral("hy3: %1 に %2 系統 (路線 %3 のうち %4) を書き出しました。停留所 %5 行、警告 %6 件。一覧は routes.csv です")
            .arg(outDir, QString::number(r.routes.size()), QString::number(r.routesInFeed),
                 QString::number([&r] {
                     QSet<QString> ids;
                     for (const auto& e : r.routes) ids.insert(e.routeId);
                     return ids.size();
                 }()),
                 QString::number(r.stopRows), QString::number(r.warnings.size())));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("dump")) return runDump(args[1]);
    if (args.size() == 3 && args[0] == QLatin1String("build")) return runBuild(args[1], args[2]);
    if (args.size() == 3 && args[0] == QLatin1String("import-gtfs")) return runImport(args[1], args[2]);
    return usage();
}
