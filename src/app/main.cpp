#include "app/AppRoot.h"
#include "app/QtTexts.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("fareboard"));
    fb::installQtJapanese(app);
    // The program ends only through the control panel's close question.
    QApplication::setQuitOnLastWindowClosed(false);
    fb::AppRoot root;
    root.start();
    return QApplication::exec();
}
