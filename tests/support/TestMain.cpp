// Test entry point: a QApplication without display or sound card, and per-user folders of its own, so
// that no test reads or writes the real user's settings and route library (nor needs a writable home).

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    QTemporaryDir home;
    if (home.isValid()) {
        setenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit().constData(), 1);
        setenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit().constData(), 1);
        setenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit().constData(), 1);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("fareboard"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
