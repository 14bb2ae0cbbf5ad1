#pragma once
// The tape's keys in the per-user settings (base/UserSettings.h): the console's switches of the
// announcements' languages set them, docs/console.md lists them.

#include "base/UserSettings.h"

#include <QStringList>

namespace fb::announce {

// Whether v is a list of language tags ("ja,en,ko,zh-Hans"): tags of letters, digits and dashes,
// separated by commas. Tags the tape has no lines for are taken and left unsaid.
bool isLanguageList(const QString& v);

// The languages said after the Japanese line, in the order they are said, that list switches on.
// Japanese is said whatever the list holds: it is the tape itself.
QStringList extraLanguages(const QString& list);
// The list that switches on Japanese and extras, in the order they are said.
QString languageList(const QStringList& extras);

namespace keys {

// The languages of the announcements; Japanese alone unless the user switches more on.
inline const base::Setting<QString> kLanguages{"announce/languages", QStringLiteral("ja"), &isLanguageList};

}  // namespace keys

// The stored list. A list written by hand without quotes (languages=ja,en) comes back from the
// settings file as several values rather than one text: it reads as the same list.
QString storedLanguages(const base::UserSettings& settings);

}  // namespace fb::announce
