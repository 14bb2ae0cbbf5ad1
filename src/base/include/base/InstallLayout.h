#pragma once
// Where this copy of the program keeps its settings file and finds its data.
//
// An installed copy (its executable in a bin folder with share/fareboard beside that folder,
// wherever the prefix is) may not write beside itself and serves every user of the machine: each
// user keeps a settings file of their own under the XDG configuration folder, begun from the
// installed sample settings. Every other copy (a build folder, a copy on a USB stick) keeps its
// settings file beside the executable.

#include <QString>
#include <QStringList>

namespace fb::base {

struct InstallLayout {
    bool installed = false;
    QString dataDir;       // installed: <prefix>/share/fareboard; otherwise empty
    QString settingsPath;  // the settings file; empty when an installed copy finds no home folder
    QString seedPath;      // installed: the settings a user's first start begins with
    QString
        libDir;  // the modules loaded on first use: installed <prefix>/<kLibFolder>; otherwise the executable's folder
};

// The folder of an installed copy's data, under the prefix, and the seed file in it.
inline constexpr char kDataFolder[] = "share/fareboard";
inline constexpr char kSeedFileName[] = "sample.in4";
// The folder of an installed copy's private modules, under the prefix: lib/<architecture>/fareboard
// (src/base/CMakeLists.txt).
inline constexpr char kLibFolder[] = FB_PRIVATE_LIB_FOLDER;
// The per-user folder under the XDG configuration folder.
inline constexpr char kConfigFolder[] = "fareboard";

// The layout of an executable in exeDir named baseName (without extension). xdgConfigHome and home
// are the values of XDG_CONFIG_HOME and HOME; a relative or empty one counts as unset.
InstallLayout layoutOf(const QString& exeDir, const QString& baseName, const QString& xdgConfigHome,
                       const QString& home);

// The layout of the running executable in the current environment.
InstallLayout currentLayout();

// Where the module fileName (loaded on first use) is looked for, in order: the running copy's libDir,
// and for a copy that is not installed also buildDir, the folder it was built in (a test or a
// benchmark runs from a folder of its own); empty buildDir: none.
QStringList moduleCandidates(const QString& fileName, const QString& buildDir);

// A relative file name as a settings file holds it: the file of that name in baseFolder when there
// is one, otherwise the name as it is (so that it names a file of the working folder, as it always
// did). Empty and absolute names stay as they are.
QString besideOrAsIs(const QString& baseFolder, const QString& name);

}  // namespace fb::base
