#pragma once
// The text a Japanese voice is given for a written text: what a bus announcer says where a
// dictionary's first guess goes wrong (the phrases of bus announcements, counters, parts of names
// that are not read), and the user's own words over that. Pure: no engine, no settings.
//
// The user's words come first (the longest that matches), then the bracketed parts of names are
// dropped, then the built-in rules (ReadingTable.h) rewrite what they know into katakana; the rest
// is left as written for the voice's own dictionary. What was rewritten is never rewritten again,
// so applying it twice gives what applying it once gave (without user words whose readings hold
// written words). docs/readings.md has the rules.

#include <QString>

#include <vector>

namespace fb::speech {

// A word or phrase of the user's list 「ことば」 and how it is read (kana).
struct Phrase {
    QString written;
    QString reading;
    bool operator==(const Phrase&) const = default;
};

// text as the voice should be given it: the readings rewritten into kana where the rules or the
// user's words say so, everything else as it was.
QString spokenForm(const QString& text, const std::vector<Phrase>& userWords = {});

// text with its hiragana turned into katakana, everything else as it was.
QString katakana(const QString& text);

}  // namespace fb::speech
