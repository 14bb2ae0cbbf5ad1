#pragma once
// The board's keys in the per-user settings (base/UserSettings.h): the console's 「表示」 sets them,
// docs/console.md lists them.

#include "base/UserSettings.h"
#include "board/BoardZoom.h"

namespace fb::board::keys {

// The board's factor; a stored factor out of range comes into it.
inline const base::Setting<int> kZoom{"display/zoom", kMinZoom, kMinZoom, kMaxZoom, base::OutOfRange::Clamp};
// The screen full screen uses, by name; empty: the one the board is on.
inline const base::Setting<QString> kScreen{"display/screen", {}};
// What the captions of an imported route say: their ticket numbers, or each number's boarding stop.
inline const base::Setting<QString> kCaptions{"display/captions", QStringLiteral("numbers"), [](const QString& v) {
                                                  return v == QLatin1String("numbers") || v == QLatin1String("stops");
                                              }};

}  // namespace fb::board::keys
