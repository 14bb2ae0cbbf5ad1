#pragma once
// A QR code of the control page's address, for a phone's camera.

#include <QImage>
#include <QString>

namespace fb::remote {

inline constexpr int kQrQuietModules = 4;

// One pixel per module, dark on white, with the quiet zone a reader needs; null when the text does
// not fit in a QR code. Scale it up without smoothing.
QImage qrCodeImage(const QString& text);

}  // namespace fb::remote
