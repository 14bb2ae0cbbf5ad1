// sampleini: writes the settings file of the sample start.
//   sampleini OUTFILE SAMPLEDIR [SCROLLSPEED]
// SCROLLSPEED (1 to 2000) replaces the sample's stop-name scroll speed (bench/app/scroll_cpu.sh).

#include "SampleSettings.h"

#include "settings/SettingsStore.h"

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
    bool speedOk = true;
    const int speed = args.size() == 4 ? args[3].toInt(&speedOk) : 0;
    if ((args.size() != 3 && args.size() != 4) || !speedOk || (args.size() == 4 && (speed < 1 || speed > 2000))) {
        err(QStringLiteral("usage: sampleini OUTFILE SAMPLEDIR [SCROLLSPEED 1..2000]"));
        return 2;
    }
    fb::settingsfile::Contents contents = fb::sampleini::sampleSettings(args[2], screen);
    if (speed > 0) contents.ctrl.ScrollSpeed = static_cast<decltype(contents.ctrl.ScrollSpeed)>(speed);
    const QByteArray bytes = fb::settingsfile::encode(contents);
    QString error;
    if (!fb::writeSettingsBytes(args[1], bytes, &error)) {
        err(QStringLiteral("sampleini: %1: %2").arg(args[1], error));
        return 1;
    }
    return 0;
}
