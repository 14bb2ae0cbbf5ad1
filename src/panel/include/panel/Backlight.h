#pragma once
// Backlight states of the board and the loading of user panel pictures.

#include "settings/SettingsRecord.h"

#include <QImage>
#include <QString>

namespace fb::panel {

// True when path names an existing file; an empty path names none.
bool FileExists(const QString& path);

// Loads a panel picture. 0 on success, otherwise the error code the backlight message shows:
// 53 file not found, 76 path not found, 75 access refused, 481 not a loadable picture,
// 7 out of memory, 57 device error.
int loadPanelPicture(const QString& path, QImage& out);

// The message for a failure code.
QString backlightErrorText(int code);

// What a backlight state (0 OFF, 1 ON1, 2 ON2) asks of the board, read from the settings now.
struct BacklightChoice {
    Colour captionColour = 0;
    bool userPicture = false;  // else the built-in picture imgRes(index)
    QString picturePath;
};
BacklightChoice backlightChoice(const SettingsRecord& s, int index);

}  // namespace fb::panel
