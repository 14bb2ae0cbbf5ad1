#pragma once
// The one conversion between the stored colours (0x00BBGGRR, as the settings file and the
// controls' properties hold them) and Qt's colours. The top byte of a stored colour is not a colour
// and is dropped; Qt's alpha is dropped on the way back.

#include "base/Colour.h"

#include <QColor>
#include <QRgb>

namespace fb::ui {

constexpr QRgb toQRgb(base::Colour c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

inline QColor toQColor(base::Colour c) { return QColor::fromRgb(toQRgb(c)); }

constexpr base::Colour fromQRgb(QRgb rgb) {
    return static_cast<base::Colour>(qRed(rgb)) | (static_cast<base::Colour>(qGreen(rgb)) << 8) |
           (static_cast<base::Colour>(qBlue(rgb)) << 16);
}

inline base::Colour fromQColor(const QColor& c) { return fromQRgb(c.rgb()); }

}  // namespace fb::ui
