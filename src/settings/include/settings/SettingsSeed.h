#pragma once
// A user's first settings file, begun from a seed: a settings file whose relative names are
// relative to its own folder, so that it can be installed under any prefix (an installed copy's
// sample settings). The user's file gets the names made absolute, as it lives elsewhere.

#include "settings/Records.h"
#include "settings/SettingsFile.h"

#include <QString>

#include <array>

namespace fb::settings::settingsfile {

// The texts of the settings that name files or folders: the fare and announcement folders, the
// three panel pictures, the ten sounds and the ticket plug-in (every text but the fixed date).
inline constexpr int kFileNameRows = 16;
std::array<QString*, kFileNameRows> fileNames(SettingsRecord& s);

// The seed with every relative name made absolute against seedDir, where the settings file can
// hold the absolute name (code page 932); a name it cannot hold stays as it is.
Contents fromSeed(Contents seed, const QString& seedDir);

// When there is no file at path: writes the settings of the seed file at seedPath there (creating
// its folder), with the windows where the start has put them. Nothing happens when the file
// exists, the seed cannot be read or the file cannot be written: the start then goes on with the
// defaults, and the save at the end reports a folder that cannot be written. True when written.
bool seedSettingsFile(const QString& seedPath, const QString& path, const FormInfoRecord& board,
                      const CtrlDataRecord& panel);

}  // namespace fb::settings::settingsfile
