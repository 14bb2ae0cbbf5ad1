/*
 * Joins file paths and finds the program's name and folder, with fallbacks for when no application
 * object exists.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace fb::platform {

QString joinFolder(const QString& folder, const QString& fileName) {
    if (folder.isEmpty()) return fileName;
    const QChar sep = QDir::separator();
    // A slash counts as an ending as well as the native separator, so neither gets doubled.
    if (folder.endsWith(sep) || folder.endsWith(QLatin1Char('/'))) return folder + fileName;
    return folder + sep + fileName;
}

QString executableBaseName() {
    const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    // Only the last suffix is cut: "a.b.exe" gives "a.b".
    const QString base = QFileInfo(path).completeBaseName();
    return base.isEmpty() ? QStringLiteral("fareboard") : base;
}

QString executableDir() {
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

}  // namespace fb::platform
