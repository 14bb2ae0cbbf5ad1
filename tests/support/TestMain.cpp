// Test entry point: a QApplication without display or sound card.

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("fareboard"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
