#include "app/AppRoot.h"
#include "ui/QtTexts.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The simulator takes no command line: the toolkit gets the program's name only, so that its
    // own options (-style, -stylesheet, -reverse, ...) change nothing either.
    static char fallbackName[] = "fareboard";
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
    int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("fareboard"));
    // The menu entry's name (cmake/Install.cmake), by which a Wayland desktop finds its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(FAREBOARD_DESKTOP_ID));
    fb::ui::installQtJapanese(app);
    // The program ends only through the control panel's close question, and then at once.
    QApplication::setQuitOnLastWindowClosed(false);
    fb::app::AppRoot root;
    QObject::connect(&root, &fb::app::AppRoot::finished, &app, [] { QCoreApplication::exit(0); });
    root.start();
    return QApplication::exec();
}
