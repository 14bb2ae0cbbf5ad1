/*
 * Works out whether the running copy is installed and derives its settings, data, seed and module
 * paths from that. layoutOf decides from its arguments and the folders on disk, currentLayout
 * feeds it the values of the running process, and moduleCandidates builds its search list on the
 * result. Nothing is cached, so a change in the environment shows in the next call.
 */
#include "base/InstallLayout.h"

#include "base/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace fb::base {
namespace {

QString absoluteOrEmpty(const QString& path) {
    return !path.isEmpty() && QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
}

}  // namespace

InstallLayout layoutOf(const QString& exeDir, const QString& baseName, const QString& xdgConfigHome,
                       const QString& home) {
    InstallLayout l;
    const QString bin = QDir::cleanPath(QDir(exeDir).absolutePath());
    const QString settingsName = baseName + QStringLiteral(".in4");
    const QString data = QDir::cleanPath(bin + QStringLiteral("/../") + QLatin1String(kDataFolder));
    // Both tests must hold: /opt/x/bin is installed only if /opt/x/share/fareboard is a folder, so
    // a build folder that happens to be called bin is not.
    l.installed = QFileInfo(bin).fileName() == QLatin1String("bin") && QFileInfo(data).isDir();
    if (!l.installed) {
        l.settingsPath = joinFolder(exeDir, settingsName);
        l.libDir = bin;
        return l;
    }
    l.dataDir = data;
    l.libDir = QDir::cleanPath(bin + QStringLiteral("/../") + QLatin1String(kLibFolder));
    l.seedPath = data + QLatin1Char('/') + QLatin1String(kSeedFileName);
    // A relative value falls through to home: "conf" with home /home/u gives /home/u/.config as
    // the base.
    QString config = absoluteOrEmpty(xdgConfigHome);
    if (config.isEmpty()) {
        const QString h = absoluteOrEmpty(home);
        if (!h.isEmpty()) config = joinFolder(h, QStringLiteral(".config"));
    }
    if (!config.isEmpty()) l.settingsPath = joinFolder(joinFolder(config, QLatin1String(kConfigFolder)), settingsName);
    return l;
}

InstallLayout currentLayout() {
    return layoutOf(executableDir(), executableBaseName(), qEnvironmentVariable("XDG_CONFIG_HOME"),
                    qEnvironmentVariable("HOME"));
}

QStringList moduleCandidates(const QString& fileName, const QString& buildDir) {
    const InstallLayout layout = currentLayout();
    QStringList paths{QDir(layout.libDir).filePath(fileName)};
    if (!layout.installed && !buildDir.isEmpty()) paths << QDir(buildDir).filePath(fileName);
    // The comparison is by text, so buildDir drops out only when spelled exactly like libDir.
    paths.removeDuplicates();
    return paths;
}

QString besideOrAsIs(const QString& baseFolder, const QString& name) {
    if (name.isEmpty() || QDir::isAbsolutePath(name) || baseFolder.isEmpty()) return name;
    const QString beside = QDir(baseFolder).filePath(name);
    return QFileInfo(beside).isFile() ? beside : name;
}

}  // namespace fb::base
