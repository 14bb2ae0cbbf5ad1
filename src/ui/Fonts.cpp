/*
 * Translates a face name into the font family that draws it and builds a QFont from the result.
 */
#include "ui/Fonts.h"

namespace fb::ui {

QString familyFor(const QString& face) {
    // The digit faces match in any letter case; the Japanese faces below must match exactly.
    if (face.compare(QLatin1String(kFaceDegitA), Qt::CaseInsensitive) == 0) return QStringLiteral("DSEG7 Classic");
    if (face.compare(QLatin1String(kFaceDegitB), Qt::CaseInsensitive) == 0) return QStringLiteral("DSEG7 Modern");
    if (face.compare(QLatin1String(kFaceDegitC), Qt::CaseInsensitive) == 0) return QStringLiteral("DSEG14 Classic");
    if (face == QString::fromUtf8(kFaceGothic)) return QStringLiteral("IPAGothic");
    if (face == QString::fromUtf8(kFaceMincho)) return QStringLiteral("IPAMincho");
    if (face == QString::fromUtf8(kFacePGothic)) return QStringLiteral("IPAPGothic");
    return face;
}

QFont fontFor(const QString& face, int pixelSize, bool bold) {
    QFont f(familyFor(face));
    // Qt refuses a pixel size of zero or less, so such a size becomes 1.
    f.setPixelSize(pixelSize > 0 ? pixelSize : 1);
    f.setBold(bold);
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

}  // namespace fb::ui
