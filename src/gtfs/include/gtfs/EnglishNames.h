#pragma once
// English names made from a stop's Japanese name and its kana reading, for feeds that give no
// English: the reading in Hepburn (gtfs/Romaji.h), cut into words where the name changes between
// kanji, kana, digits and the sign words below, each word capitalised; the sign words said as
// Japanese signs say them in English (駅 Sta., 病院 Hospital, 東口 East Exit) or kept as romaji
// joined by a hyphen (丁目 -chome, 町 -machi, 橋 -bashi). Digits stay digits.
//
//   柏町1丁目 かしわまちいっちょうめ → Kashiwa-machi 1-chome
//   東室蘭駅東口 ひがしむろらんえきひがしぐち → Higashimuroran Sta. East Exit
//   市役所前 しやくしょまえ → City Hall
//
// A sign word is said in English only at the end of a name (followed by nothing but other such
// words and 前, which is then dropped): 駅前通 stays Ekimae-dori. A kept-as-romaji word is one only
// after the start of a name (橋本 stays Hashimoto). When the reading cannot be laid over the name
// (it says something the name does not show), the whole reading is one word. Pure and reentrant.

#include <QString>

#include <vector>

namespace fb::gtfs {

// How a sign word is written in an English name.
enum class SignStyle {
    English,  // its English words: 駅 Sta.
    Suffix,   // its romaji after a hyphen, joined to the word before: 丁目 -chome
    Both,     // romaji after a hyphen, then the English: 寺 -ji Temple
};

struct SignWord {
    QString japanese;
    std::vector<QString> readings;  // in hiragana, ー left out
    QString english;                // for English and Both
    SignStyle style = SignStyle::English;
};

// The table, longest words first where one holds another (駅前 before 駅).
const std::vector<SignWord>& signWords();

// Bounds beyond which a name is romanised whole, never cut into words.
inline constexpr int kMaxNameChars = 64;
inline constexpr int kMaxReadingChars = 96;

// The English name of a stop named name that reads reading; empty when it cannot be made (no
// reading, or a reading that is not all kana). A name of kana and digits alone needs no reading.
QString englishFromReading(const QString& name, const QString& reading);

// The reading in the form the matching above and the search compare: NFKC, katakana as hiragana,
// without ー, spaces and signs.
QString plainReading(const QString& reading);

}  // namespace fb::gtfs
