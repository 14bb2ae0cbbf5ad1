#pragma once
// The faces the board names (the Japanese system faces and the three segment-digit faces) and the
// families that realise them here. Every part that names one of these faces goes through this map.

#include <QFont>
#include <QString>

namespace fb::ui {

inline constexpr const char* kFaceGothic = "ＭＳ ゴシック";
inline constexpr const char* kFaceMincho = "ＭＳ 明朝";
inline constexpr const char* kFacePGothic = "ＭＳ Ｐゴシック";
inline constexpr const char* kFaceDegitA = "M_DegitA";
inline constexpr const char* kFaceDegitB = "M_DegitB";
inline constexpr const char* kFaceDegitC = "M_DegitC";

// The installed family for a face the board names; other names pass through unchanged.
QString familyFor(const QString& face);

// A font of that face, at a pixel size, with font merging off so that a missing glyph is never
// drawn from some other family behind our back.
QFont fontFor(const QString& face, int pixelSize, bool bold = false);

}  // namespace fb::ui
