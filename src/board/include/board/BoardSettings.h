#pragma once
// The board's keys in the per-user settings (base/UserSettings.h): the console's 「表示」 sets them,
// docs/console.md lists them.

#include "base/UserSettings.h"
#include "board/BoardZoom.h"
#include "controls/stopname/LanguageTurn.h"

#include <QStringList>

namespace fb::board::keys {

// The board's factor; a stored factor out of range comes into it.
inline const base::Setting<int> kZoom{"display/zoom", kMinZoom, kMinZoom, kMaxZoom, base::OutOfRange::Clamp};
// The screen full screen uses, by name; empty: the one the board is on.
inline const base::Setting<QString> kScreen{"display/screen", {}};
// What the captions of an imported route say: their ticket numbers, or each number's boarding stop.
inline const base::Setting<QString> kCaptions{"display/captions", QStringLiteral("numbers"), [](const QString& v) {
                                                  return v == QLatin1String("numbers") || v == QLatin1String("stops");
                                              }};

// The languages the stop name turns through, comma-separated (ja,en,ko,zh-Hans,zh-Hant); Japanese is
// always among them. Shown in the board's own order, whatever the order here.
inline const base::Setting<QString> kLanguages{"display/languages", QStringLiteral("ja"), [](const QString& v) {
                                                   const QStringList codes = v.split(QLatin1Char(','));
                                                   if (!codes.contains(QLatin1String("ja"))) return false;
                                                   for (const QString& c : codes)
                                                       if (!controls::chimei::turnLanguages().contains(c)) return false;
                                                   return true;
                                               }};
// The seconds each language stands (a long name stays until it has scrolled through once).
inline const base::Setting<int> kLanguageSeconds{"display/language_seconds", controls::chimei::kDefaultLanguageSeconds,
                                                 controls::chimei::kMinLanguageSeconds,
                                                 controls::chimei::kMaxLanguageSeconds, base::OutOfRange::Clamp};

// The languages the file holds: a list QSettings wrote without quotes (a hand-edited file) reads as
// the same list; anything else the key does not take is Japanese alone.
inline QStringList storedLanguages(const base::UserSettings& settings) {
    const QVariant raw = settings.value(kLanguages.key());
    QString text = raw.typeId() == QMetaType::QStringList ? raw.toStringList().join(QLatin1Char(',')) : QString();
    text.remove(QLatin1Char(' '));
    const QString v = !text.isEmpty() && kLanguages.accepts(text) ? text : settings.get(kLanguages);
    return v.split(QLatin1Char(','));
}

}  // namespace fb::board::keys
