/*
 * Turns a Japanese stop name and its kana reading into a romaji or English name. The name is cut
 * into tokens, the reading is laid over them by backtracking, and the stretch each token receives
 * is spelled in romaji, kept as written, or replaced by an English sign word. Token kinds and
 * readings come from one shared table of sign words, which tokens refer to by index. When the
 * reading cannot be laid over the name, the result is the whole reading as one capitalised word.
 * An empty result means that no usable reading was found.
 */
#include "gtfs/EnglishNames.h"

#include "gtfs/Romaji.h"

#include <QSet>

#include <functional>

namespace fb::gtfs {

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Hiragana, full-width katakana and the long vowel mark ー. Half-width katakana is not covered, so
// callers normalise to NFKC first.
bool isKana(char16_t u) { return (u >= 0x3041 && u <= 0x3096) || (u >= 0x30A1 && u <= 0x30F4) || u == 0x30FC; }
bool isDigit(char16_t u) { return u >= '0' && u <= '9'; }
bool isLatin(char16_t u) { return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'); }
// Full-width round and square brackets are already ASCII after NFKC, so just the Japanese corner,
// lenticular and angle brackets need their own codes.
bool isOpen(char16_t u) { return u == '(' || u == '[' || u == 0x300C || u == 0x3010 || u == 0x3008; }
bool isClose(char16_t u) { return u == ')' || u == ']' || u == 0x300D || u == 0x3011 || u == 0x3009; }
bool isSeparator(QChar c) { return c.isSpace() || c.isPunct() || c.isSymbol(); }
bool isKanjiNumeral(QChar c) { return QStringLiteral("一二三四五六七八九十").contains(c); }

// Kanji numerals up to 九十九 as a number; -1 for anything else.
int kanjiNumber(const QString& t) {
    // The position in this string is the digit's value, which is why it starts with 〇.
    static const QString digits = QStringLiteral("〇一二三四五六七八九");
    int value = 0, current = 0;
    bool any = false;
    for (const QChar c : t) {
        if (c == QChar(0x5341)) {  // 十
            // The digit before 十 multiplies it and a bare 十 counts as one ten: 二十三 gives 2, then
            // 20, then 20 + 3 = 23.
            value += (current == 0 ? 1 : current) * 10;
            current = 0;
        } else {
            const auto d = digits.indexOf(c);
            if (d < 0) return -1;
            // Digits written side by side are read by position, so 一二 is 12.
            current = current * 10 + static_cast<int>(d);
        }
        any = true;
    }
    return any ? value + current : -1;
}

// The ways a number 1..99 is read before a counter: 1 いち or いっ (いっちょうめ), 10 じゅう or
// じゅっ, and so on.
QStringList numberReadings(int n) {
    // The first reading of a row is the default: it forms the tens in larger numbers and stands in
    // when a name comes without a reading. Keep the usual one in front.
    static const QStringList units[10] = {
        {},
        {s("いち"), s("いっ")},
        {s("に")},
        {s("さん")},
        {s("よん"), s("し"), s("よ")},
        {s("ご")},
        {s("ろく"), s("ろっ")},
        {s("なな"), s("しち")},
        {s("はち"), s("はっ")},
        {s("きゅう"), s("く")},
    };
    const QStringList tens{s("じゅう"), s("じゅっ"), s("じっ")};
    if (n <= 0 || n > 99) return {};
    if (n < 10) return units[n];
    QStringList out;
    const int t = n / 10, u = n % 10;
    // Ten itself has no digit before it: 10 is じゅう, while 20 takes the front reading of 2 and
    // becomes にじゅう.
    const QString head = t == 1 ? QString() : units[t].front();
    for (const QString& ten : tens) {
        if (u == 0) {
            // The shortened tens じゅっ and じっ apply just where the number ends in ten. With a unit
            // after it, the tens stay じゅう, so 21 gives にじゅういち and にじゅういっ.
            out << head + ten;
        } else if (ten == tens.front()) {
            for (const QString& unit : units[u]) out << head + ten + unit;
        }
    }
    return out;
}

// How letters are read out in Japanese (JR じぇいあーる), for up to four letters; none for more.
QStringList letterReadings(const QString& letters) {
    // Indexed by letter from a to z; a bar separates alternative readings of one letter.
    static const char* const names[26] = {
        "えい|えー",     "びー",       "しー",          "でぃー|でー", "いー",         "えふ",   "じー",
        "えいち|えっち", "あい",       "じぇい|じぇー", "けい|けー",   "える",         "えむ",   "えぬ",
        "おー",          "ぴー",       "きゅー",        "あーる",      "えす",         "てぃー", "ゆー",
        "ぶい|ぶいー",   "だぶりゅー", "えっくす",      "わい",        "ぜっと|ぜっど"};
    // The readings multiply with each letter. At two per letter, four letters make at most 16
    // combinations.
    if (letters.size() > 4) return {};
    QStringList out{QString()};
    for (const QChar c : letters) {
        const int i = c.toLower().unicode() - 'a';
        if (i < 0 || i >= 26) return {};
        QStringList next;
        // Extends every reading so far by every reading of this letter, so two letters with two
        // readings each yield four strings.
        for (const QString& head : out)
            for (const QString& r : QString::fromUtf8(names[i]).split(QLatin1Char('|'))) next << head + r;
        out = next;
    }
    // Readings are compared with text from which ー has been dropped, so these must lose it too: びー
    // becomes び.
    for (QString& r : out) r = plainReading(r);
    return out;
}

QString capitalised(QString w) {
    if (!w.isEmpty() && w.at(0).isLower()) w[0] = w.at(0).toUpper();
    return w;
}

enum class Kind { Kanji, Kana, Katakana, Digits, Latin, Separator, Sign };

// One piece of the name with what it may read as. layReading tries the entries of fixed in order,
// then a free stretch if anyReading is set; a token with neither a matching entry nor anyReading
// makes the laying fail.
struct Token {
    Kind kind;
    QString text;             // as the name writes it (digits as ASCII digits)
    QStringList fixed;        // what it may read as
    bool anyReading = false;  // may read as any kana
    int sign = -1;            // index in signWords()
    bool english = false;     // a sign word said in English here (the end of the name)
    bool plain = false;       // a kept word inside a name's word (小橋内 Ohashinai): romaji as it is
};

// Scans left to right, trying numerals before a counter, then sign words, then runs of one
// character kind. Later passes fill in the readings and decide how sign words are said, which
// needs the tokens that follow. Expects a name already in NFKC form.
std::vector<Token> tokenize(const QString& name) {
    const std::vector<SignWord>& signs = signWords();
    std::vector<Token> out;
    qsizetype i = 0;
    const qsizetype n = name.size();
    while (i < n) {
        const QChar c = name.at(i);
        const char16_t u = c.unicode();
        // Kanji numerals before 丁目 or 条 are a number.
        if (isKanjiNumeral(c)) {
            qsizetype j = i;
            while (j < n && isKanjiNumeral(name.at(j))) ++j;
            const QString rest = name.mid(j, 2);
            // Without such a counter the numerals stay ordinary kanji, as in place names. 三丁目
            // becomes the digit token 3, and the next round picks up 丁目 as a sign word.
            if (rest == QStringLiteral("丁目") || rest.startsWith(QChar(0x6761))) {  // 条
                const int v = kanjiNumber(name.mid(i, j - i));
                if (v > 0) {
                    out.push_back({Kind::Digits, QString::number(v), numberReadings(v), false, -1, false, false});
                    i = j;
                    continue;
                }
            }
        }
        int best = -1;
        for (size_t k = 0; k < signs.size(); ++k) {
            const SignWord& w = signs[k];
            // The longest match wins whatever the table order: at 駅前 the two-character entry beats
            // 駅.
            if (w.japanese.size() <= (best < 0 ? 0 : signs[static_cast<size_t>(best)].japanese.size())) continue;
            if (QStringView(name).mid(i, w.japanese.size()) != w.japanese) continue;
            // A word kept as romaji joins the word before it: never at the start, nor after a bracket.
            if (w.style != SignStyle::English && (out.empty() || out.back().kind == Kind::Separator)) continue;
            best = static_cast<int>(k);
        }
        if (best >= 0) {
            const SignWord& w = signs[static_cast<size_t>(best)];
            Token t{Kind::Sign, w.japanese, {}, false, best, false, false};
            for (const QString& r : w.readings) t.fixed << r;
            out.push_back(std::move(t));
            i += w.japanese.size();
            continue;
        }
        Kind kind = Kind::Kanji;
        // ー takes the kind of what precedes it: after katakana it continues that word, otherwise
        // it counts as kana.
        if (isKana(u))
            kind = (u >= 0x30A1 && u <= 0x30F4) || (u == 0x30FC && !out.empty() && out.back().kind == Kind::Katakana)
                       ? Kind::Katakana
                       : Kind::Kana;
        else if (isDigit(u))
            kind = Kind::Digits;
        else if (isLatin(u))
            kind = Kind::Latin;
        else if (isSeparator(c))
            kind = Kind::Separator;
        if (kind == Kind::Separator) {
            // Separators read as the empty string because plainReading drops them from the reading
            // too. They take up no characters but still break words.
            out.push_back({Kind::Separator, QString(c), {QString()}, false, -1, false, false});
            ++i;
            continue;
        }
        // Runs of one kind, stopped where a sign word starts.
        if (!out.empty() && out.back().kind == kind && out.back().sign < 0 && kind != Kind::Digits) {
            out.back().text += c;
        } else if (!out.empty() && out.back().kind == kind && kind == Kind::Digits) {
            out.back().text += c;
        } else {
            out.push_back({kind, QString(c), {}, false, -1, false, false});
        }
        ++i;
    }
    // What each token may read as.
    for (Token& t : out) {
        switch (t.kind) {
        case Kind::Kanji: t.anyReading = true; break;
        case Kind::Kana:
        case Kind::Katakana: t.fixed = {plainReading(t.text)}; break;
        case Kind::Latin:
            // The lower-case letters themselves are added last, since a reading may simply repeat
            // them and plainReading lower-cases Latin text. If they are the sole entry, the run
            // was too long to spell out and may read as anything.
            t.fixed = letterReadings(t.text);
            t.fixed << t.text.toLower();
            if (t.fixed.size() == 1) t.anyReading = true;
            break;
        case Kind::Digits:
            if (t.fixed.isEmpty()) {
                // Numbers of three or more digits, or with a leading zero such as 05, have no
                // listed readings and may read as anything. The digits as written are accepted as
                // well, for readings like 3ちょうめ. Numbers from kanji numerals already have their
                // readings unless they exceed 99.
                const int v = t.text.size() <= 2 && !t.text.startsWith(QLatin1Char('0')) ? t.text.toInt() : -1;
                t.fixed = numberReadings(v);
                if (t.fixed.isEmpty()) t.anyReading = true;
                t.fixed << t.text;
            }
            break;
        case Kind::Separator:
        case Kind::Sign: break;
        }
    }
    // A kept word ends a word: before the end, digits, another sign word, a sign or katakana. Inside
    // a run of kanji it is part of the name (小橋内).
    for (size_t k = 0; k + 1 < out.size(); ++k) {
        Token& t = out[k];
        if (t.kind != Kind::Sign || signs[static_cast<size_t>(t.sign)].style != SignStyle::Suffix) continue;
        const Kind next = out[k + 1].kind;
        t.plain = next == Kind::Kanji || next == Kind::Kana || next == Kind::Latin;
    }
    // A sign word is said in English only where nothing but such words, 前 and signs follow it.
    bool tailOfSigns = true;
    // Walks from the end of the name. In 病院前 the 前 is passed over and 病院 is said in English; in
    // 病院通り the suffix 通り ends the tail first, so 病院 stays romaji.
    for (auto it = out.rbegin(); it != out.rend(); ++it) {
        if (it->kind == Kind::Separator) continue;
        if (it->kind != Kind::Sign) {
            tailOfSigns = false;
            continue;
        }
        const SignWord& w = signs[static_cast<size_t>(it->sign)];
        if (w.japanese == QStringLiteral("前")) continue;
        if (w.style == SignStyle::Suffix) {
            tailOfSigns = false;
            continue;
        }
        it->english = tailOfSigns;
    }
    return out;
}

// Lays the reading over the tokens: what each one reads as, in lens; false when it cannot be done.
bool layReading(const std::vector<Token>& tokens, const QString& reading, std::vector<int>& lens) {
    const int T = static_cast<int>(tokens.size()), L = static_cast<int>(reading.size());
    // Remembers pairs that led nowhere, so none is explored twice; without it, several
    // free-reading tokens in a row would make the search grow explosively.
    std::vector<char> failed(static_cast<size_t>((T + 1) * (L + 1)), 0);
    lens.assign(tokens.size(), 0);
    std::function<bool(int, int)> go = [&](int t, int at) -> bool {
        if (t == T) return at == L;
        char& f = failed[static_cast<size_t>(t * (L + 1) + at)];
        if (f) return false;
        const Token& k = tokens[static_cast<size_t>(t)];
        for (const QString& r : k.fixed)
            if (QStringView(reading).mid(at).startsWith(r) && go(t + 1, at + static_cast<int>(r.size()))) {
                lens[static_cast<size_t>(t)] = static_cast<int>(r.size());
                return true;
            }
        // Tries the shortest stretch first, with at least one character. For 大橋 read おおはし, 大 takes
        // お, but 橋 cannot match おはし; with おお the rest はし fits, giving lengths 2 and 2.
        if (k.anyReading)
            for (int n = 1; at + n <= L; ++n)
                if (go(t + 1, at + n)) {
                    lens[static_cast<size_t>(t)] = n;
                    return true;
                }
        f = 1;
        return false;
    };
    return go(0, 0);
}

}  // namespace

// The list is built once and returned by reference, so the indices kept in tokens stay valid.
// Readings must be in the form plainReading produces, hence ふぇりたみなる without ー. The first reading
// is the one used when a name comes without any. Suffix entries have no English text, as they are
// written in romaji.
const std::vector<SignWord>& signWords() {
    using S = SignStyle;
    static const std::vector<SignWord> table{
        {s("駅前"), {s("えきまえ")}, s("Sta."), S::English},
        {s("駅"), {s("えき")}, s("Sta."), S::English},
        {s("東口"), {s("ひがしぐち")}, s("East Exit"), S::English},
        {s("西口"), {s("にしぐち")}, s("West Exit"), S::English},
        {s("南口"), {s("みなみぐち")}, s("South Exit"), S::English},
        {s("北口"), {s("きたぐち")}, s("North Exit"), S::English},
        {s("中央口"), {s("ちゅうおうぐち")}, s("Central Exit"), S::English},
        {s("入口"), {s("いりぐち")}, s("Entrance"), S::English},
        {s("病院"), {s("びょういん")}, s("Hospital"), S::English},
        {s("市役所"), {s("しやくしょ")}, s("City Hall"), S::English},
        {s("区役所"), {s("くやくしょ")}, s("Ward Office"), S::English},
        {s("町役場"), {s("まちやくば"), s("ちょうやくば")}, s("Town Office"), S::English},
        {s("村役場"), {s("むらやくば"), s("そんやくば")}, s("Village Office"), S::English},
        {s("役場"), {s("やくば")}, s("Town Office"), S::English},
        {s("支所"), {s("ししょ")}, s("Branch Office"), S::English},
        {s("小学校"), {s("しょうがっこう")}, s("Elementary School"), S::English},
        {s("中学校"), {s("ちゅうがっこう")}, s("Junior High School"), S::English},
        {s("高校"), {s("こうこう")}, s("High School"), S::English},
        {s("高等学校"), {s("こうとうがっこう")}, s("High School"), S::English},
        {s("大学"), {s("だいがく")}, s("University"), S::English},
        {s("公園"), {s("こうえん")}, s("Park"), S::English},
        {s("営業所"), {s("えいぎょうしょ")}, s("Office"), S::English},
        {s("バスターミナル"), {s("ばすたみなる")}, s("Bus Terminal"), S::English},
        {s("フェリーターミナル"), {s("ふぇりたみなる")}, s("Ferry Terminal"), S::English},
        {s("ターミナル"), {s("たみなる")}, s("Terminal"), S::English},
        {s("空港"), {s("くうこう")}, s("Airport"), S::English},
        {s("温泉"), {s("おんせん")}, s("Onsen"), S::English},
        {s("神社"), {s("じんじゃ")}, s("Shrine"), S::English},
        {s("図書館"), {s("としょかん")}, s("Library"), S::English},
        {s("郵便局"), {s("ゆうびんきょく")}, s("Post Office"), S::English},
        {s("寺"), {s("じ"), s("てら"), s("でら")}, s("Temple"), S::Both},
        {s("丁目"), {s("ちょうめ")}, {}, S::Suffix},
        {s("町"), {s("まち"), s("ちょう")}, {}, S::Suffix},
        {s("橋"), {s("ばし"), s("はし")}, {}, S::Suffix},
        {s("通り"), {s("どおり"), s("とおり")}, {}, S::Suffix},
        {s("通"), {s("どおり"), s("とおり")}, {}, S::Suffix},
        {s("条"), {s("じょう")}, {}, S::Suffix},
        {s("村"), {s("むら"), s("そん")}, {}, S::Suffix},
        {s("前"), {s("まえ")}, {}, S::Suffix},
    };
    return table;
}

// Brings readings to one comparable form: hiragana, ASCII digits and lower-case letters, without
// separators or ー. バス・ターミナル becomes ばすたみなる.
QString plainReading(const QString& reading) {
    const QString k = reading.normalized(QString::NormalizationForm_KC);
    QString out;
    out.reserve(k.size());
    for (const QChar c : k) {
        char16_t u = c.unicode();
        // Katakana lies 0x60 above the matching hiragana: ア at 0x30A2 becomes あ at 0x3042.
        if (u >= 0x30A1 && u <= 0x30F4) u = static_cast<char16_t>(u - 0x60);
        if ((u >= 0x3041 && u <= 0x3096) || isDigit(u))
            out += QChar(u);
        else if (isLatin(u))
            out += QChar(u).toLower();
        else if (u == 0x30FC || isSeparator(c))
            continue;
        else
            out += QChar(u);  // kanji in a reading: it will not lay over anything
    }
    return out;
}

QString englishFromReading(const QString& rawName, const QString& rawReading) {
    // NFKC turns full-width digits and letters into ASCII and half-width katakana into full-width,
    // which the range tests rely on.
    const QString name = rawName.normalized(QString::NormalizationForm_KC).trimmed();
    if (name.isEmpty()) return {};
    QString reading = plainReading(rawReading);
    if (reading.isEmpty()) {
        // Kanji that are no sign word and no reading: nothing to make it from (most names of a feed
        // without readings end here, before any work).
        bool signs = false;
        // This is a coarse check: 中央病院 passes because it contains 病院, and is turned down after
        // tokenizing because 中央 remains as kanji.
        for (const SignWord& w : signWords()) signs = signs || name.contains(w.japanese);
        if (!signs)
            for (const QChar c : name)
                if (!isKana(c.unicode()) && !isDigit(c.unicode()) && !isLatin(c.unicode()) && !isSeparator(c))
                    return {};
    }
    // An overlong name gets no tokens, which leads to the whole-reading result below, or to an
    // empty one if there is no reading.
    std::vector<Token> tokens = name.size() <= kMaxNameChars ? tokenize(name) : std::vector<Token>{};
    if (reading.isEmpty()) {
        // A name without kanji reads as it is written, its sign words as they are read.
        if (tokens.empty()) return {};
        for (const Token& t : tokens) {
            if (t.kind == Kind::Kanji || (t.kind == Kind::Latin && t.fixed.size() < 2)) return {};
            // Uses each token's first listed reading, so the order in the tables decides the
            // outcome here: 町 is read まち.
            if (!t.fixed.isEmpty()) reading += t.fixed.front();
        }
        if (reading.isEmpty()) return {};
    }
    bool ok = false;
    const QString whole = hepburn(reading, &ok);
    if (!ok) return {};
    std::vector<int> lens;
    // The length limits also bound the search table and the recursion of layReading.
    if (tokens.empty() || reading.size() > kMaxReadingChars || !layReading(tokens, reading, lens))
        return capitalised(whole);

    const std::vector<SignWord>& signs = signWords();
    QStringList words;
    bool joinable = false;  // the last word is romaji the next kana or kanji run may join
    bool afterEnglish = false;
    // An opening bracket is held back until the next word starts, so that it sticks to that word:
    // 駅（東口） gives Sta. (East Exit).
    QString opening;
    const auto start = [&](const QString& w) {
        words << opening + w;
        opening.clear();
    };
    int at = 0;
    for (size_t t = 0; t < tokens.size(); ++t) {
        const Token& k = tokens[t];
        // The lengths add up to the whole reading, so this walk stays in step with the tokens.
        const QString part = reading.mid(at, lens[t]);
        at += lens[t];
        const QString romaji = hepburn(part);
        switch (k.kind) {
        case Kind::Separator:
            // Brackets of whatever shape come out as round ones; other separators leave no
            // character and merely end the word.
            if (isOpen(k.text.at(0).unicode()))
                opening = QStringLiteral("(");
            else if (isClose(k.text.at(0).unicode()) && !words.isEmpty())
                words.back() += QLatin1Char(')');
            joinable = false;
            afterEnglish = false;
            continue;
        case Kind::Digits:
            // Digits are shown as digits; their reading served just to line up the rest.
            start(k.text);
            joinable = false;
            afterEnglish = false;
            continue;
        case Kind::Latin:
            start(k.text);
            joinable = false;
            afterEnglish = false;
            continue;
        case Kind::Kanji:
        case Kind::Kana:
            // In 小橋内, 小 starts the word, 橋 is marked plain and joins it, and 内 joins in turn,
            // giving Ohashinai.
            if (joinable && !words.isEmpty())
                words.back() += romaji;
            else
                start(capitalised(romaji));
            joinable = true;
            afterEnglish = false;
            continue;
        case Kind::Katakana:  // a word of its own, most often a loanword: 御崎アパート Misaki Apato
            start(capitalised(romaji));
            joinable = false;
            afterEnglish = false;
            continue;
        case Kind::Sign: break;
        }
        const SignWord& w = signs[static_cast<size_t>(k.sign)];
        if ((w.style == SignStyle::English && !k.english) || k.plain) {
            // Not at the end: the word is part of the name, in romaji.
            if (joinable && !words.isEmpty())
                words.back() += romaji;
            else
                start(capitalised(romaji));
            joinable = true;
            afterEnglish = false;
            continue;
        }
        if (w.style == SignStyle::Suffix) {
            if (afterEnglish && w.japanese == QStringLiteral("前")) continue;  // 病院前: Hospital
            if (words.isEmpty())
                start(capitalised(romaji));
            else
                words.back() += QLatin1Char('-') + romaji;
            joinable = false;
            continue;
        }
        // A temple keeps its romaji ending and, at the end of the name, gains the English word as
        // well: 清水寺 read きよみずでら becomes Kiyomizu-dera Temple. Elsewhere just the hyphenated ending
        // is added.
        if (w.style == SignStyle::Both && !words.isEmpty()) {
            words.back() += QLatin1Char('-') + romaji;
            if (!k.english) {
                joinable = false;
                continue;
            }
        }
        start(w.english);
        joinable = false;
        // Lets a directly following 前 be dropped.
        afterEnglish = true;
    }
    return words.join(QLatin1Char(' '));
}

}  // namespace fb::gtfs
