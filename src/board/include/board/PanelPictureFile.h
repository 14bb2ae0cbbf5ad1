#pragma once
// A user's panel picture file (BMP, GIF, JPEG, any format the picture loader reads by content).

#include <QImage>
#include <QString>

namespace fb::board {

// Loads a panel picture. 0 on success, otherwise the error code the backlight message shows:
// 53 file not found, 76 path not found, 75 access refused, 481 not a loadable picture,
// 7 out of memory, 57 device error.
int loadPanelPicture(const QString& path, QImage& out);

}  // namespace fb::board
