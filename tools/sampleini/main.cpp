// sampleini: writes the settings file of the sample start.
//   sampleini OUTFILE SAMPLEDIR

#include "SampleSettings.h"

#include "settings/SettingsFileIo.h"

#include <QGuiApplication>
#include <QScreen>

#include <memory>

#include <cstdio>

namespace {

void err(const QString& s) {
    const QByteArray b = (s + QLatin1Char('\n')).toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
}

}  // namespace

int main(int argc, char** argv) {
    // With a display, place the panel on its screen; without one, write the file all the same.
    // A display that cannot be reached (a stale DISPLAY) counts as none instead of ending the tool.
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (display && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb;offscreen" : "wayland;xcb;offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (display)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QRect screen;
    if (display && QGuiApplication::platformName() != QLatin1String("offscreen"))
        if (const QScreen* s = QGuiApplication::primaryScreen()) screen = s->geometry();
    if (args.size() != 3) {
        err(QStringLiteral("usage: sampleini OUTFILE SAMPLEDIR"));
        return 2;
    }
    const QByteArray bytes = fb::settingsfile::encode(fb::sampleini::sampleSettings(args[2], screen));
    QString error;
    if (!fb::writeSettingsBytes(args[1], bytes, &error)) {
        err(QStringLiteral("sampleini: %1: %2").arg(args[1], error));
        return 1;
    }
    return 0;
}
