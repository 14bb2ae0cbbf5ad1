#pragma once
// The settings the sample start begins with: every option at its default except those that show
// the sample route off.

#include "settings/SettingsFile.h"

#include <QRect>
#include <QString>

namespace fb::sampleini {

// How the settings name the sample folder and its files.
enum class SampleNames {
    // A settings file used where it is written (the build folder): the sounds relative to the
    // settings file's folder, where the program looks for them first; the fare and announcement
    // folders and the ticket plug-in absolute, or, where the settings file's code page cannot hold
    // that, relative to the sample folder, in which the program is then started.
    InPlace,
    // A seed installed with the samples under any prefix: every name relative to its own folder.
    Seed,
};

// sampleDir holds the sample routes, sounds and plug-ins; settingsFile is where the settings are
// written. screen is the screen the panel is placed on (its bottom-right corner); an invalid
// rectangle puts the panel beside the board.
settings::settingsfile::Contents sampleSettings(const QString& settingsFile, const QString& sampleDir,
                                                SampleNames names = SampleNames::InPlace,
                                                const QRect& screen = QRect());

}  // namespace fb::sampleini
