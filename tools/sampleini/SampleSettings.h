#pragma once
// The settings the sample start begins with: every option at its default except those that show
// the sample route off.

#include "settings/SettingsFile.h"

#include <QString>

namespace fb::sampleini {

// sampleDir becomes the fare and announcement folder; the sounds are named relative to it, so the
// simulator must run with sampleDir as its working directory.
settingsfile::Contents sampleSettings(const QString& sampleDir);

}  // namespace fb::sampleini
