/*
 * Builds file paths from a folder setting and a name, and gives the running executable's name and
 * folder, with fallbacks for a process that has no QCoreApplication yet.
 */
#include "base/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace fb::base {

QString joinFolder(const QString& folder, const QString& fileName) {
    if (folder.isEmpty()) return fileName;
    const QChar sep = QDir::separator();
    if (folder.endsWith(sep) || folder.endsWith(QLatin1Char('/'))) return folder + fileName;
    return folder + sep + fileName;
}

QString findInFolder(const QString& folder, const QString& fileName) {
    const QString exact = joinFolder(folder, fileName);
    if (QFileInfo::exists(exact)) return exact;
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Readable);
    for (const QString& e : entries) {
        if (e.compare(fileName, Qt::CaseInsensitive) == 0) return joinFolder(folder, e);
    }
    // A returned path is no promise that the file exists: without a match the exact spelling comes
    // back, and the caller meets the missing file when opening it.
    return exact;
}

QString executableBaseName() {
    const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    // Only the last suffix is cut: "board.v2.exe" gives "board.v2".
    const QString base = QFileInfo(path).completeBaseName();
    return base.isEmpty() ? QStringLiteral("fareboard") : base;
}

QString executableDir() {
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

}  // namespace fb::base
