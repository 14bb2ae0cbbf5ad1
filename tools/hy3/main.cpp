// hy3: the fare data file as a spreadsheet, and back.
//   hy3 dump FILE          print FILE as UTF-8 CSV
//   hy3 build CSV FILE     write FILE from CSV

#include "Hy3Csv.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

void err(const QString& s) {
    const QByteArray b = (s + QLatin1Char('\n')).toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
}

int usage() {
    err(QStringLiteral("usage: hy3 dump FILE | hy3 build CSV FILE"));
    return 2;
}

int runDump(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("hy3: %1: 開けません (%2)").arg(path, f.errorString()));
        return 1;
    }
    const fb::hy3tool::DumpResult d = fb::hy3tool::dump(f.readAll());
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
    const fb::hy3tool::BuildResult b = fb::hy3tool::build(QString::fromUtf8(f.readAll()));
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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("dump")) return runDump(args[1]);
    if (args.size() == 3 && args[0] == QLatin1String("build")) return runBuild(args[1], args[2]);
    return usage();
}
