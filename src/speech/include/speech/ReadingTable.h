#pragma once
// The built-in readings of bus announcements, as data: phrases read as the announcer says them,
// counters after numbers, the name endings whose reading depends on the name before them, and the
// words those endings leave alone. SpokenText applies them; docs/readings.md lists them.

#include "speech/SpokenNumbers.h"

#include <QString>

#include <vector>

namespace fb::speech {

// Where in a text a phrase is read as the table says.
enum class After {
    Anything,   // wherever it stands
    Name,       // right after a name: a kanji, katakana, digit, Latin letter or a closing bracket
    NameStart,  // where a name begins: no kanji or katakana right before it
    KanjiName,  // right after a kanji that is not a numeral (桜ヶ丘, not 三ヶ月)
    Word,       // right after a kanji, katakana or closing bracket: not a number (2行 is ぎょう)
};
enum class Before {
    Anything,
    NameEnd,   // the end of a name: no kanji follows, or a word that follows names (前, 入口, 駅)
    Particle,  // a particle, a stop or the end: は に も を が で の と や 、 。
    Kanji,     // a kanji
};

struct TablePhrase {
    QString written;
    QString reading;  // katakana
    After after = After::Anything;
    Before before = Before::Anything;
    // The number of name characters that must stand right before it (町 after a one-kanji name
    // is left to the dictionary, which knows 元町 and 本町).
    int nameBefore = 0;
};

struct Counter {
    QString written;  // 丁目, or the kana of a feed's reading: ちょうめ
    QString reading;  // katakana
    CounterSound sound;
    Before before = Before::Anything;
};

// The phrases, longest first where one begins another.
const std::vector<TablePhrase>& busPhrases();
// The counters read after a number (kanji and kana forms).
const std::vector<Counter>& counters();
// Words that follow a name and end it (前, 入口, 駅, 公園 …).
const std::vector<QString>& nameEndings();
// Common words ending in a name ending that keep their own reading: 午前 (not ゴマエ), 歩道橋,
// 城下町, 銀行. Matched as whole words ending where the ending is.
const std::vector<QString>& keptWords();

// Brackets whose contents a stop name carries for the eye only.
struct BracketPair {
    QChar open, close;
};
const std::vector<BracketPair>& unspokenBrackets();

}  // namespace fb::speech
