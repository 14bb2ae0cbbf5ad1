// sndgen FOLDER: writes the sample sounds (chimes, key beep, a MIDI tune) into FOLDER.

#include "SoundGen.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: sndgen FOLDER\n");
        return 2;
    }
    if (fb::sndgen::writeAll(args[1]).empty()) {
        std::fprintf(stderr, "sndgen: cannot write into %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
