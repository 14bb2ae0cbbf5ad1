// The user panel-picture loader on arbitrary bytes, through a real file as the backlight reads it.

#include "board/PanelPictureFile.h"
#include "views/Backlight.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_panel_picture";
    static char* argv[] = {name, nullptr};
    static const bool ready = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
        return true;
    }();
    (void)ready;
    static QTemporaryDir dir;
    if (!dir.isValid()) return 0;
    // The extension does not decide: the loader looks at the content.
    const QString path = dir.filePath(QStringLiteral("panel.jpg"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    QImage img;
    const int code = fb::board::loadPanelPicture(path, img);
    if (code == 0 && img.isNull()) __builtin_trap();
    if (code != 0 && code != 481 && code != 7 && code != 57) __builtin_trap();
    (void)fb::views::backlightErrorText(code);
    return 0;
}
