#pragma once
// The settings the sample start begins with: every option at its default except those that show
// the sample route off.

#include "settings/SettingsFile.h"

#include <QRect>
#include <QString>

namespace fb::sampleini {

// sampleDir becomes the fare and announcement folder; the sounds are named relative to it, so the
// simulator must run with sampleDir as its working directory.
// screen is the screen the panel is placed on (its bottom-right corner); an invalid rectangle puts
// the panel beside the board.
settingsfile::Contents sampleSettings(const QString& sampleDir, const QRect& screen = QRect());

}  // namespace fb::sampleini
