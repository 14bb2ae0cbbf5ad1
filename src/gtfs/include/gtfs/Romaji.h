#pragma once
// Kana to Latin letters as Japanese bus and road signs write them: Hepburn, long vowels without
// macrons (おお, おう and うう as one vowel, ー dropped: 大通 おおどおり → odori, ちょうめ → chome),
// ん as m before b, m and p (しんばし → shimbashi) and as n' before a vowel or y (かんい → kan'i),
// っ as the next consonant doubled (っち → tch). Pure and reentrant, so that the importer's threads
// and the library's search may call it at once. docs/gtfs-import.md has the table.

#include <QString>

namespace fb::gtfs {

// Lower-case Hepburn of kana (hiragana or katakana, full or half width). Characters that are not
// kana (digits, Latin letters, spaces, signs) are kept as they are; ok, when given, is false when
// the text holds anything that cannot be read aloud letter by letter (kanji, another script).
QString hepburn(const QString& kana, bool* ok = nullptr);

// The form search compares romaji in: lower case, without macrons or circumflexes, long vowels
// folded (ou, oo → o; uu → u), m before b, m, p as n (Shimbashi, Shinbashi), without spaces,
// hyphens, dots and apostrophes. Text that is not Latin is kept as it is.
QString foldRomaji(const QString& text);

}  // namespace fb::gtfs
