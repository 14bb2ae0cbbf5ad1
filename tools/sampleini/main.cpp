// sampleini: writes the settings file of the sample start.
//   sampleini OUTFILE SAMPLEDIR          settings used where they are written
//   sampleini --seed OUTFILE SAMPLEDIR   settings installed with the samples, every name relative
// A last argument SCROLLSPEED (1 to 2000) replaces the sample's stop-name scroll speed
// (bench/app/scroll_cpu.sh).

#include "SampleSettings.h"

#include "settings/SettingsFileIo.h"

#include <QGuiApplication>
#include <QScreen>

#include <memory>

#include <cstdio>
#include <cstring>

namespace {

void err(const QString& s) {
    const QByteArray b = (s + QLatin1Char('\n')).toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
}

}  // namespace

int main(int argc, char** argv) {
    using fb::sampleini::SampleNames;
    const SampleNames names =
        argc > 1 && std::strcmp(argv[1], "--seed") == 0 ? SampleNames::Seed : SampleNames::InPlace;
    // With a display, place the panel on its screen; without one, write the file all the same.
    // A display that cannot be reached (a stale DISPLAY) counts as none instead of ending the tool.
    // A seed is placed by the start that copies it, so it never looks for a display.
    const bool display = names == SampleNames::InPlace &&
                         (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    if (display && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM",
                qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb;offscreen" : "wayland;xcb;offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (display)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = QCoreApplication::arguments();
    if (names == SampleNames::Seed) args.removeAt(1);
    QRect screen;
    if (display && QGuiApplication::platformName() != QLatin1String("offscreen"))
        if (const QScreen* s = QGuiApplication::primaryScreen()) screen = s->geometry();
    bool speedOk = true;
    const int speed = args.size() == 4 ? args[3].toInt(&speedOk) : 0;
    if ((args.size() != 3 && args.size() != 4) || !speedOk || (args.size() == 4 && (speed < 1 || speed > 2000))) {
        err(QStringLiteral("usage: sampleini [--seed] OUTFILE SAMPLEDIR [SCROLLSPEED]"));
        return 2;
    }
    fb::settings::settingsfile::Contents contents = fb::sampleini::sampleSettings(args[1], args[2], names, screen);
    if (speed > 0) contents.ctrl.ScrollSpeed = static_cast<decltype(contents.ctrl.ScrollSpeed)>(speed);
    const QByteArray bytes = fb::settings::settingsfile::encode(contents);
    QString error;
    if (!fb::settings::writeSettingsBytes(args[1], bytes, &error)) {
        err(QStringLiteral("sampleini: %1: %2").arg(args[1], error));
        return 1;
    }
    return 0;
}
