#include "gtfs/Romaji.h"

#include <array>

namespace fb::gtfs {

namespace {

// Hiragana ぁ (U+3041) .. ゖ (U+3096) in Hepburn; small kana are marked by a leading '_'.
constexpr std::array<const char*, 0x3096 - 0x3041 + 1> kKana{
    "_a", "a",  "_i", "i",  "_u",  "u",   "_e", "e",  "_o", "o",  "ka", "ga", "ki",  "gi", "ku",  "gu", "ke",   "ge",
    "ko", "go", "sa", "za", "shi", "ji",  "su", "zu", "se", "ze", "so", "zo", "ta",  "da", "chi", "ji", "_tsu", "tsu",
    "zu", "te", "de", "to", "do",  "na",  "ni", "nu", "ne", "no", "ha", "ba", "pa",  "hi", "bi",  "pi", "fu",   "bu",
    "pu", "he", "be", "pe", "ho",  "bo",  "po", "ma", "mi", "mu", "me", "mo", "_ya", "ya", "_yu", "yu", "_yo",  "yo",
    "ra", "ri", "ru", "re", "ro",  "_wa", "wa", "i",  "e",  "o",  "n",  "vu", "_ka", "_ke"};

bool isVowel(QChar c) {
    switch (c.unicode()) {
    case 'a':
    case 'i':
    case 'u':
    case 'e':
    case 'o': return true;
    default: return false;
    }
}

// Katakana (full width) as hiragana; ヷ..ヺ and other letters are left.
char16_t toHiragana(char16_t u) { return u >= 0x30A1 && u <= 0x30F6 ? static_cast<char16_t>(u - 0x60) : u; }

}  // namespace

QString hepburn(const QString& text, bool* ok) {
    if (ok) *ok = true;
    // Half-width katakana and their voiced marks joined into full width first.
    const QString kana = text.normalized(QString::NormalizationForm_KC);
    QString out;
    out.reserve(kana.size() * 2);
    bool sokuon = false;       // a っ waits for the consonant it doubles
    bool syllabicN = false;    // the last letter written is ん
    qsizetype lastStart = -1;  // where the last syllable written starts in out
    const auto putSyllable = [&](QLatin1StringView s) {
        if (syllabicN) {
            const QChar c = s.at(0);
            if (c == QLatin1Char('b') || c == QLatin1Char('m') || c == QLatin1Char('p'))
                out[out.size() - 1] = QLatin1Char('m');
            else if (isVowel(c) || c == QLatin1Char('y'))
                out += QLatin1Char('\'');
            syllabicN = false;
        }
        if (sokuon) {
            if (s.startsWith(QLatin1String("ch")))
                out += QLatin1Char('t');
            else if (!isVowel(s.at(0)))
                out += s.at(0);
            sokuon = false;
        }
        lastStart = out.size();
        out += s;
    };
    for (qsizetype i = 0; i < kana.size(); ++i) {
        const char16_t u = toHiragana(kana.at(i).unicode());
        if (u == 0x30FC) {  // ー: the vowel before it is long, written once
            continue;
        }
        if (u < 0x3041 || u > 0x3096) {
            const QChar c(u);
            if (!(c.isDigit() || c.isSpace() || c.isPunct() || c.isSymbol() || c.unicode() < 0x80 ||
                  c.script() == QChar::Script_Latin))
                if (ok) *ok = false;
            sokuon = false;
            syllabicN = false;
            lastStart = -1;
            out += c;
            continue;
        }
        const QLatin1StringView r(kKana[u - 0x3041]);
        if (r == QLatin1String("_tsu")) {
            if (syllabicN) syllabicN = false;
            sokuon = true;
            continue;
        }
        if (r.startsWith(QLatin1Char('_'))) {
            const QLatin1StringView small = r.mid(1);
            const QString prev = lastStart >= 0 ? out.mid(lastStart) : QString();
            if (small.startsWith(QLatin1Char('y')) && prev.endsWith(QLatin1Char('i')) && prev.size() >= 2) {
                // Yōon: きゃ kya, しゃ sha, ちゃ cha, じゃ ja.
                out.chop(1);
                if (!(prev == QLatin1String("shi") || prev == QLatin1String("chi") || prev == QLatin1String("ji")))
                    out += QLatin1Char('y');
                out += small.mid(1);
            } else if (isVowel(small.at(0)) && !prev.isEmpty()) {
                // ふぁ fa, てぃ ti, しぇ she, うぃ wi, ヴァ va.
                if (prev == QLatin1String("u")) {
                    out.chop(1);
                    out += QLatin1Char('w');
                } else if (isVowel(prev.back()) && prev.size() > 1)
                    out.chop(1);
                else if (prev.size() == 1 && prev.at(0) == small.at(0))
                    continue;  // あぁ: the same vowel drawn out
                out += small;
            } else {
                putSyllable(small);
            }
            continue;
        }
        if (r == QLatin1String("n")) {
            if (syllabicN) out += QLatin1Char('\'');  // んん
            sokuon = false;
            out += QLatin1Char('n');
            syllabicN = true;
            lastStart = -1;
            continue;
        }
        // Long vowels as signs write them: おう and おお as o, うう as u.
        if (lastStart >= 0 && !sokuon && !syllabicN && r.size() == 1 && !out.isEmpty()) {
            const QChar last = out.back();
            if ((last == QLatin1Char('o') && (r == QLatin1String("u") || r == QLatin1String("o"))) ||
                (last == QLatin1Char('u') && r == QLatin1String("u")))
                continue;
        }
        putSyllable(r);
    }
    return out;
}

QString foldRomaji(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        char16_t u = c.unicode();
        if (c.isSpace() || u == '-' || u == '.' || u == '\'' || u == 0x2019 || u == 0x2010 || u == 0x2011) continue;
        // ō, Ô, ā and the other marked Latin letters as their plain letter.
        if (u >= 0xC0 && u <= 0x17F) {
            const QString d = c.decomposition();
            if (!d.isEmpty() && d.at(0).unicode() < 0x80) u = d.at(0).unicode();
        }
        if (u >= 'A' && u <= 'Z') u = static_cast<char16_t>(u + ('a' - 'A'));
        const char16_t last = out.isEmpty() ? 0 : out.back().unicode();
        if ((last == 'o' && (u == 'u' || u == 'o')) || (last == 'u' && u == 'u')) continue;  // long vowels
        if (last == 'm' && (u == 'b' || u == 'p' || u == 'm')) {
            out.back() = QLatin1Char('n');  // Shimbashi as Shinbashi
        } else if (last == 'c' && u == 'c') {
            out.back() = QLatin1Char('t');  // maccha as matcha
        }
        out += QChar(u);
    }
    return out;
}

}  // namespace fb::gtfs
