// The ticket plug-in reader on arbitrary bytes: parse, then every call of the plug-in interface on
// a real file, drawing the ticket with inputs taken from the bytes.

#include "ticket/PluginFormat.h"
#include "ticket/TicketPlugin.h"
#include "ticket/TicketRenderer.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QGuiApplication* app() {
    static int argc = 1;
    static char name[] = "fuzz_plugin";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QGuiApplication(argc, argv);
    }
    return nullptr;
}

}  // namespace

// Fontconfig keeps its caches until the process ends; the application object is never destroyed.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QGuiApplication* keep = app();
    (void)keep;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const fb::ticket::ParseResult r = fb::ticket::parsePlugin(bytes);
    if (r.plugin) {
        const fb::ticket::PluginDef& def = *r.plugin;
        if (def.size.width() < fb::ticket::kMinPreviewSide || def.size.width() > fb::ticket::kMaxPreviewSide ||
            def.size.height() < fb::ticket::kMinPreviewSide || def.size.height() > fb::ticket::kMaxPreviewSide ||
            def.items.empty() || static_cast<int>(def.items.size()) > fb::ticket::kMaxItems ||
            def.companies.size() > fb::ticket::kMaxCompanies)
            __builtin_trap();
    }

    // The inputs of the drawing, from the last bytes when there are enough.
    fb::ticket::TicketInputs in;
    in.stop = QStringLiteral("総合運動公園体育館前");
    in.date = size % 3 == 0   ? QStringLiteral("02-29-2024")
              : size % 3 == 1 ? QStringLiteral("1999/12/31")
                              : QStringLiteral("x");
    in.time = QStringLiteral("23:59:59");
    if (size >= 8) {
        const std::uint8_t* t = data + size - 8;
        in.route = static_cast<std::int32_t>((t[0] << 24) | (t[1] << 16) | (t[2] << 8) | t[3]);
        in.ticket = static_cast<std::int16_t>((t[4] << 8) | t[5]);
        in.row = static_cast<std::int16_t>(t[6]);
        in.company = static_cast<std::int16_t>(static_cast<std::int8_t>(t[7]));
    }
    if (r.plugin) {
        const QImage img = fb::ticket::renderTicket(*r.plugin, in);
        if (img.size() != r.plugin->size) __builtin_trap();
    }

    // The interface calls go through a file, as the options dialog and the panel use them.
    static QTemporaryDir dir;
    if (!dir.isValid()) return 0;
    const QString path = dir.filePath(QStringLiteral("fuzz.4SP"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return 0;
        f.write(bytes);
    }
    fb::ticket::TicketPluginInfo info;
    const std::int32_t ok = fb::ticket::QX4_GetPlgInfo(path, info);
    if ((ok != 0) != r.plugin.has_value()) __builtin_trap();
    if (!ok && !(info == fb::ticket::TicketPluginInfo{})) __builtin_trap();
    const QStringList lines = fb::ticket::capabilityLines(info);
    if (lines.size() != (info.CanPrintBarcode == 1 ? 10 : 6)) __builtin_trap();
    (void)fb::ticket::pluginNotes(path);
    (void)fb::ticket::pluginCompanies(path);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::white);
    fb::ticket::QX4_DrawSeiriken(path, &picture, in.stop, in.date, in.time, in.route, in.ticket, in.row, in.company);
    return 0;
}
