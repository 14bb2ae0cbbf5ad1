#include "app/AppRoot.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("fareboard"));
    fb::AppRoot root;
    if (!root.start()) {
        std::fputs("fareboard: the board window is not built yet; nothing to show.\n", stderr);
        return 0;
    }
    return QApplication::exec();
}
