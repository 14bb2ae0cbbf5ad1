#include "speech/SpokenText.h"

#include "speech/ReadingTable.h"
#include "speech/SpokenNumbers.h"

#include <QHash>

#include <algorithm>

namespace fb::speech {

namespace {

bool isKanji(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0xF900 && u <= 0xFAFF) ||
           u == 0x3005 || u == 0x3006 || c.isHighSurrogate() || c.isLowSurrogate();
}
bool isHiragana(QChar c) { return c.unicode() >= 0x3041 && c.unicode() <= 0x309F; }
bool isKatakana(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x30A1 && u <= 0x30FA) || (u >= 0x30FC && u <= 0x30FF) || (u >= 0xFF66 && u <= 0xFF9F);
}
bool isDigit(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'０' && c <= u'９'); }
bool isLatin(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0xFF21 && u <= 0xFF3A) ||
           (u >= 0xFF41 && u <= 0xFF5A);
}
bool isClosing(QChar c) {
    for (const BracketPair& b : unspokenBrackets())
        if (b.close == c) return true;
    return false;
}
bool isNameChar(QChar c) { return isKanji(c) || isKatakana(c) || isDigit(c) || isLatin(c) || isClosing(c); }

const QString kKanjiNumerals = QStringLiteral("〇一二三四五六七八九十");
bool isKanjiNumeral(QChar c) {
    return kKanjiNumerals.contains(c) || c == u'百' || c == u'千' || c == u'何' || c == u'数';
}

// A text being rewritten: what the user's words and the rules gave are locked, so nothing
// rewrites them again.
struct Marked {
    QString text;
    std::vector<bool> locked;
    void add(QChar c, bool lock) {
        text += c;
        locked.push_back(lock);
    }
    void add(const QString& s, bool lock) {
        text += s;
        locked.insert(locked.end(), size_t(s.size()), lock);
    }
    bool free(qsizetype from, qsizetype n) const {
        if (from < 0 || from + n > text.size()) return false;
        return std::none_of(locked.begin() + from, locked.begin() + from + n, [](bool l) { return l; });
    }
};

// The user's words, longest first, found by their first character.
Marked applyUserWords(const QString& text, const std::vector<Phrase>& words) {
    QHash<QChar, std::vector<const Phrase*>> byFirst;
    for (const Phrase& p : words)
        if (!p.written.isEmpty()) byFirst[p.written.front()].push_back(&p);
    for (auto& list : byFirst)
        std::stable_sort(list.begin(), list.end(),
                         [](const Phrase* a, const Phrase* b) { return a->written.size() > b->written.size(); });
    Marked out;
    out.text.reserve(text.size());
    out.locked.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size();) {
        const Phrase* hit = nullptr;
        if (auto it = byFirst.constFind(text[i]); it != byFirst.constEnd())
            for (const Phrase* p : *it)
                if (QStringView(text).sliced(i).startsWith(p->written)) {
                    hit = p;
                    break;
                }
        if (hit) {
            out.add(katakana(hit->reading), true);
            i += hit->written.size();
        } else {
            out.add(text[i++], false);
        }
    }
    return out;
}

// Brackets matched by kind (nested ones within); what they hold is not said. An unmatched bracket
// stays: nothing past it is lost.
Marked dropBrackets(const Marked& in) {
    const auto& pairs = unspokenBrackets();
    std::vector<std::vector<qsizetype>> open(pairs.size());
    std::vector<int> depthChange(size_t(in.text.size()) + 1, 0);
    for (qsizetype i = 0; i < in.text.size(); ++i) {
        if (in.locked[size_t(i)]) continue;
        for (size_t k = 0; k < pairs.size(); ++k) {
            if (in.text[i] == pairs[k].open) {
                open[k].push_back(i);
            } else if (in.text[i] == pairs[k].close && !open[k].empty()) {
                const qsizetype from = open[k].back();
                open[k].pop_back();
                ++depthChange[size_t(from)];
                --depthChange[size_t(i) + 1];
            }
        }
    }
    Marked out;
    int depth = 0;
    for (qsizetype i = 0; i < in.text.size(); ++i) {
        depth += depthChange[size_t(i)];
        if (depth == 0) out.add(in.text[i], in.locked[size_t(i)]);
    }
    return out;
}

class Rules {
public:
    explicit Rules(const Marked& in) : in_(in), t_(in.text) {}

    QString apply() {
        out_.reserve(t_.size() + t_.size() / 2);
        for (qsizetype i = 0; i < t_.size();) {
            if (in_.locked[size_t(i)]) {
                out_ += t_[i++];
                continue;
            }
            qsizetype used = 0;
            if (isDigit(t_[i])) used = number(i);
            if (!used && isKanjiNumeral(t_[i])) used = readSchool(i);
            if (!used) used = phrase(i);
            if (!used) {
                out_ += t_[i];
                used = 1;
            }
            i += used;
        }
        return out_;
    }

private:
    QChar at(qsizetype i) const { return i >= 0 && i < t_.size() ? t_[i] : QChar(); }
    bool startsAt(qsizetype i, const QString& s) const {
        return i >= 0 && QStringView(t_).sliced(i).startsWith(s) && in_.free(i, s.size());
    }

    // What stands k characters before the place being read, as said so far: the rules look back at
    // what they wrote, so a second reading of their output sees what the first one saw.
    QChar said(qsizetype k) const { return k <= out_.size() ? out_[out_.size() - k] : QChar(); }

    bool after(After a, int nameBefore) const {
        for (int k = 1; k <= nameBefore; ++k)
            if (!isNameChar(said(k)) || isClosing(said(k))) return false;
        const QChar p = said(1);
        switch (a) {
        case After::Anything: return true;
        case After::Name: return !p.isNull() && isNameChar(p);
        case After::NameStart: return p.isNull() || !(isKanji(p) || isKatakana(p));
        case After::KanjiName: return isKanji(p) && !isKanjiNumeral(p);
        case After::Word: return isKanji(p) || isKatakana(p) || isClosing(p);
        }
        return false;
    }
    bool before(qsizetype j, Before b) const {
        const QChar c = at(j);
        switch (b) {
        case Before::Anything: return true;
        case Before::NameEnd:
            // A kanji the rules may rewrite ends the name too: rewritten, it is no kanji any more,
            // and the reading must not depend on which was read first.
            if (c.isNull() || !isKanji(c)) return true;
            if (isKanjiNumeral(c)) return school(j).has_value() || countedInKanji(j);
            return endsName(j);
        case Before::Particle: return c.isNull() || QStringLiteral("はにもをがでのとや、。，．,. 　！？!?").contains(c);
        case Before::Kanji: return isKanji(c);
        }
        return false;
    }
    // Whether the kanji at j begins a word that follows names or one the rules may rewrite.
    bool endsName(qsizetype j) const {
        if (rewritable(at(j))) return true;
        for (const QString& w : nameEndings())
            if (startsAt(j, w)) return true;
        return false;
    }
    // A number in kanji with a counter (一丁目, 二十条), which the rules leave to the dictionary.
    bool countedInKanji(qsizetype j) const {
        while (isKanjiNumeral(at(j))) ++j;
        for (const Counter& c : counters())
            if (isKanji(c.written.front()) && startsAt(j, c.written)) return true;
        return false;
    }
    static bool rewritable(QChar c) {
        static const QString starts = [] {
            QString s;
            for (const TablePhrase& p : busPhrases())
                if (isKanji(p.written.front())) s += p.written.front();
            for (const Counter& k : counters())
                if (isKanji(k.written.front())) s += k.written.front();
            return s;
        }();
        return starts.contains(c);
    }
    // A common word that ends where the phrase being read ends keeps the dictionary's reading.
    bool kept(const QString& written) const {
        // For each phrase, what the kept words ending in it have before it.
        static const QHash<QString, std::vector<QString>> before = [] {
            QHash<QString, std::vector<QString>> h;
            for (const TablePhrase& p : busPhrases())
                for (const QString& w : keptWords())
                    if (w.size() > p.written.size() && w.endsWith(p.written))
                        h[p.written].push_back(w.first(w.size() - p.written.size()));
            return h;
        }();
        const auto it = before.constFind(written);
        if (it == before.constEnd()) return false;
        return std::any_of(it->begin(), it->end(), [this](const QString& b) { return out_.endsWith(b); });
    }

    qsizetype phrase(qsizetype i) {
        for (const TablePhrase& p : busPhrases()) {
            if (p.written.front() != t_[i] || !startsAt(i, p.written)) continue;
            if (!after(p.after, p.nameBefore) || !before(i + p.written.size(), p.before)) continue;
            if (kept(p.written)) {
                out_ += p.written;  // said as the dictionary says it, and not matched again inside
                return p.written.size();
            }
            out_ += p.reading;
            return p.written.size();
        }
        return 0;
    }

    // Digits: with a counter after them, read with the counter's sound; in a hiragana reading, read
    // as a number; elsewhere (times, prices with 万, decimals) left to the voice's own dictionary.
    qsizetype number(qsizetype i) {
        if (isDigit(said(1))) return 0;
        QString digits;
        qsizetype j = i;
        while (j < t_.size() && in_.free(j, 1)) {
            if (isDigit(t_[j])) {
                digits += t_[j++];
            } else if ((t_[j] == u',' || t_[j] == u'，') && !digits.isEmpty() && digits.size() <= kMaxNumberDigits &&
                       isDigit(at(j + 1)) && isDigit(at(j + 2)) && isDigit(at(j + 3)) && !isDigit(at(j + 4))) {
                ++j;  // 1,000: a thousands separator
            } else {
                break;
            }
        }
        const QChar next = at(j), prev = said(1);
        const QString notNumbers = QStringLiteral(".:/-．：／－・万億兆");
        if (notNumbers.contains(next) || notNumbers.contains(prev)) return keepAsIs(i, j);
        for (const Counter& c : counters()) {
            if (!startsAt(j, c.written) || !before(j + c.written.size(), c.before)) continue;
            if (std::optional<QString> r = countedReading(digits, c.sound, c.reading)) {
                out_ += *r;
                return j + c.written.size() - i;
            }
        }
        // Hiragana only: the katakana around may be what the rules wrote.
        if (isHiragana(next) || isHiragana(prev) || digits.size() > kMaxNumberDigits) {
            if (std::optional<QString> r = numberReading(digits)) {
                out_ += *r;
                return j - i;
            }
        }
        return keepAsIs(i, j);
    }
    qsizetype keepAsIs(qsizetype i, qsizetype j) {
        out_ += QStringView(t_).sliced(i, j - i);
        return j - i;
    }

    // A school by its number in kanji at i: 一中 イッチュウ, 八中 ハッチュウ, 十中 ジュッチュウ; its
    // length and number. Looks at nothing before i.
    struct School {
        qsizetype length;
        QString digits;
    };
    std::optional<School> school(qsizetype i) const {
        static const QString kDigits = QStringLiteral("〇一二三四五六七八九");
        QString digits;
        qsizetype j = i;
        auto digitAt = [&](qsizetype k) { return at(k).isNull() ? -1 : int(kDigits.indexOf(at(k))); };
        if (at(j) == u'十') {
            ++j;
            if (const int d = digitAt(j); d > 0) {
                digits = QStringLiteral("1") + QString::number(d);
                ++j;
            } else {
                digits = QStringLiteral("10");
            }
        } else if (const int first = digitAt(j); first > 0) {
            digits = QString::number(first);
            ++j;
            if (at(j) == u'十') {
                ++j;
                if (const int d = digitAt(j); d > 0) {
                    digits += QString::number(d);
                    ++j;
                } else {
                    digits += u'0';
                }
            }
        } else {
            return std::nullopt;
        }
        if (at(j) != u'中' || !in_.free(i, j + 1 - i)) return std::nullopt;
        // What follows ends the name: another number does not (十中八九).
        const QChar c = at(j + 1);
        if (!c.isNull() && isKanji(c) && (isKanjiNumeral(c) || !endsName(j + 1))) return std::nullopt;
        return School{j + 1 - i, digits};
    }
    qsizetype readSchool(qsizetype i) {
        if (isKanjiNumeral(said(1))) return 0;
        const std::optional<School> s = school(i);
        if (!s) return 0;
        out_ += *countedReading(s->digits, CounterSound::Geminate, QStringLiteral("チュウ"));
        return s->length;
    }

    const Marked& in_;
    const QString& t_;
    QString out_;
};

}  // namespace

QString katakana(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= 0x3041 && c.unicode() <= 0x3096) c = QChar(char16_t(c.unicode() + 0x60));
    return out;
}

QString spokenForm(const QString& text, const std::vector<Phrase>& userWords) {
    const Marked words = applyUserWords(text, userWords);
    const Marked said = dropBrackets(words);
    return Rules(said).apply();
}

}  // namespace fb::speech
