#include "settings/SettingsSeed.h"

#include "base/Cp932.h"
#include "settings/SettingsFileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fb::settings::settingsfile {

std::array<QString*, kFileNameRows> fileNames(SettingsRecord& s) {
    return {&s.FareDataDir,       &s.AnnounceDataDir,   &s.PanelImageOff,     &s.PanelImageOn1,
            &s.PanelImageOn2,     &s.RouteSetSound,     &s.ResetSound,        &s.StepSound,
            &s.StepSound1,        &s.StepSound2,        &s.StepSound3,        &s.PreAnnounceSound,
            &s.PreAnnounceSound1, &s.PreAnnounceSound2, &s.PreAnnounceSound3, &s.TicketPluginPath};
}

Contents fromSeed(Contents seed, const QString& seedDir) {
    const QDir dir(QDir(seedDir).absolutePath());
    for (QString* name : fileNames(seed.settings)) {
        if (name->isEmpty() || QDir::isAbsolutePath(*name)) continue;
        const QString absolute = QDir::cleanPath(dir.filePath(*name));
        if (base::cp932::representable(absolute)) *name = absolute;
    }
    return seed;
}

bool seedSettingsFile(const QString& seedPath, const QString& path, const FormInfoRecord& board,
                      const CtrlDataRecord& panel) {
    if (seedPath.isEmpty() || path.isEmpty() || QFileInfo::exists(path)) return false;
    QFile file(seedPath);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.read(kMaxFileBytes);
    if (file.error() != QFileDevice::NoError) return false;
    // A seed cut short is still used: numbers missing from it become 0 and missing texts empty.
    Contents c = fromSeed(decode(bytes).contents, QFileInfo(seedPath).absolutePath());
    c.ctrl.PanelLeft = panel.PanelLeft;
    c.ctrl.PanelTop = panel.PanelTop;
    c.form = board;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    return writeSettingsBytes(path, encode(c), nullptr);
}

}  // namespace fb::settings::settingsfile
