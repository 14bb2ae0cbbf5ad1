// sampleini: writes the settings file of the sample start.
//   sampleini OUTFILE SAMPLEDIR

#include "SampleSettings.h"

#include "settings/IniIo.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void err(const QString& s) {
    const QByteArray b = (s + QLatin1Char('\n')).toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        err(QStringLiteral("usage: sampleini OUTFILE SAMPLEDIR"));
        return 2;
    }
    const QByteArray bytes = fb::settingsfile::encode(fb::sampleini::sampleSettings(args[2]));
    QString error;
    if (!fb::writeSettingsBytes(args[1], bytes, &error)) {
        err(QStringLiteral("sampleini: %1: %2").arg(args[1], error));
        return 1;
    }
    return 0;
}
