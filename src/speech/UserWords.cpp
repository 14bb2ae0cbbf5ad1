/*
 * Keeps the user's words and their readings, stored in one settings string with a line for each
 * word. add(), change() and remove() check the request, alter a copy of the current list and hand
 * it to store(), which writes the setting and calls reload(). reload() decodes the setting and
 * swaps in a new constant list under the mutex in shared_, so a reader still holding the old list
 * sees it unchanged. The edits return an empty string on success and otherwise a message for the
 * user.
 */
#include "speech/UserWords.h"

#include <algorithm>

namespace fb::speech {

namespace {

// Leaves no raw tab or newline, so decodeWords() can split the text before it undoes the escapes.
// The backslash is doubled so that a typed backslash and t do not come back as a tab.
QString escaped(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c == u'\\')
            out += QLatin1String("\\\\");
        else if (c == u'\t')
            out += QLatin1String("\\t");
        else if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'\r')
            out += QLatin1String("\\r");
        else
            out += c;
    }
    return out;
}

// Nothing when s holds an escape this program never writes.
std::optional<QString> unescaped(QStringView s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != u'\\') {
            out += s[i];
            continue;
        }
        // Moves on to the character after the backslash; a backslash at the very end has none, and
        // the whole text is refused.
        if (++i >= s.size()) return std::nullopt;
        switch (s[i].unicode()) {
        case u'\\': out += u'\\'; break;
        case u't': out += u'\t'; break;
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

// Hiragana, full-width katakana, the long mark, stops, the middle dot, both spaces and the repeat
// marks. Half-width katakana is not among them, so add() and change() widen it first.
bool readingChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x3041 && u <= 0x3096) || (u >= 0x30A1 && u <= 0x30FA) || u == u'ー' || u == u'、' || u == u'。' ||
           u == u'・' || u == u' ' || u == u'　' || u == u'ゝ' || u == u'ゞ' || u == u'ヽ' || u == u'ヾ';
}

// Compares exactly: words that differ in case or width are different words.
bool find(const std::vector<Phrase>& words, const QString& written) {
    return std::any_of(words.begin(), words.end(), [&](const Phrase& p) { return p.written == written; });
}

}  // namespace

QString normalizedWordReading(const QString& reading) {
    QString out;
    for (QChar c : reading.trimmed()) {
        // Half-width katakana (and its sound marks) to full width; nothing else is folded.
        if (c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F)
            out += QString(c).normalized(QString::NormalizationForm_KC);
        else
            out += c;
    }
    // Joins a kana with its sound mark: ｶﾞ was widened one character at a time to カ and a
    // combining mark, and becomes the single ガ here.
    return out.normalized(QString::NormalizationForm_C);
}

// Gives the first problem found, or an empty string when the word is acceptable. Typed words and
// stored ones go through the same tests.
QString wordProblem(const QString& written, const QString& reading) {
    if (written.trimmed().isEmpty()) return QStringLiteral("ことばが空です。読みを決めることばを書いてください。");
    // size() counts UTF-16 units, so a rare kanji such as 𠮷 counts as two.
    if (written.size() > kMaxWordLength) return QStringLiteral("ことばは %1 文字までです。").arg(kMaxWordLength);
    if (std::any_of(written.begin(), written.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return QStringLiteral("ことばに改行やタブは使えません。");
    if (reading.isEmpty()) return QStringLiteral("「%1」の読みが空です。").arg(written);
    if (reading.size() > kMaxWordReadingLength)
        return QStringLiteral("読みは %1 文字までです。").arg(kMaxWordReadingLength);
    if (!std::all_of(reading.begin(), reading.end(), readingChar))
        return QStringLiteral("読みはひらがなかカタカナで書いてください(のばす音は「ー」、区切りは「、」)。");
    // Spaces pass readingChar(), so a reading made only of them is caught here.
    if (reading.trimmed().isEmpty()) return QStringLiteral("「%1」の読みが空です。").arg(written);
    return {};
}

// Every line ends in a newline, which leaves an empty last part for decodeWords() to skip. An
// empty list gives an empty string.
QString encodeWords(const std::vector<Phrase>& words) {
    QString out;
    for (const Phrase& p : words) out += escaped(p.written) + u'\t' + escaped(p.reading) + u'\n';
    return out;
}

// A line that cannot be used is skipped and the rest are kept. Of two lines for the same word the
// first wins.
std::vector<Phrase> decodeWords(const QString& stored) {
    std::vector<Phrase> out;
    for (QStringView line : QStringView(stored).split(u'\n')) {
        // Only accepted words count towards the limit, not skipped lines.
        if (int(out.size()) >= kMaxUserWords) break;
        if (line.isEmpty()) continue;
        const qsizetype tab = line.indexOf(u'\t');
        // Exactly one tab is allowed; one inside a word would have been escaped.
        if (tab < 0 || line.indexOf(u'\t', tab + 1) >= 0) continue;
        const std::optional<QString> written = unescaped(line.first(tab));
        const std::optional<QString> reading = unescaped(line.sliced(tab + 1));
        if (!written || !reading || !wordProblem(*written, *reading).isEmpty()) continue;
        if (find(out, *written)) continue;
        out.push_back({*written, *reading});
    }
    return out;
}

WordList::WordList(base::UserSettings& settings, QObject* parent) : QObject(parent), settings_(settings) {
    // Loaded at once because the edits dereference words() without a test, so there must be a list
    // from the start.
    reload();
    // Another window of the settings (a test, a second store) changing the list is followed.
    connect(&settings_, &base::UserSettings::changed, this, [this](const QString& key) {
        if (key == kUserWords.key()) reload();
    });
}

void WordList::reload() {
    auto next = std::make_shared<const std::vector<Phrase>>(decodeWords(settings_.get(kUserWords)));
    {
        const std::lock_guard lock(shared_->mutex);
        // An equal list is not announced, so a second reload after the same change is silent.
        if (shared_->words && *shared_->words == *next) return;
        shared_->words = std::move(next);
    }
    // Emitted once the block above has released the mutex, since a slot may well call words(),
    // which locks it again.
    emit changed();
}

// Only the pointer is copied under the lock. The list behind it is constant, so the caller can
// read it without one.
std::shared_ptr<const std::vector<Phrase>> WordList::words() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->words;
}

UserWordsSource WordList::source() const {
    // Captures shared_ and not this, so the function does not reach into the WordList; each call
    // gives the list of that moment.
    return [shared = shared_] {
        const std::lock_guard lock(shared->mutex);
        return shared->words;
    };
}

QString WordList::store(std::vector<Phrase> words) {
    const QString before = settings_.get(kUserWords);
    settings_.set(kUserWords, encodeWords(words));
    if (!settings_.sync()) {
        // The old string goes back, so that the setting again agrees with the list in use, which
        // has not been reloaded.
        settings_.set(kUserWords, before);
        return QStringLiteral(
            "ことばを設定ファイルに書けませんでした(ディスクの空きや書き込みの権限を確かめてください)。");
    }
    reload();
    return {};
}

QString WordList::add(const QString& written, const QString& reading) {
    const QString w = written.trimmed(), r = normalizedWordReading(reading);
    if (QString problem = wordProblem(w, r); !problem.isEmpty()) return problem;
    // A copy, because the list in use is constant and others may be reading it.
    std::vector<Phrase> next = *words();
    if (find(next, w))
        return QStringLiteral("「%1」はもうあります。読みを直すには、選んで「変更」を押してください。").arg(w);
    if (int(next.size()) >= kMaxUserWords)
        return QStringLiteral("ことばは %L1 件までです。使わないことばを削除してください。").arg(kMaxUserWords);
    next.push_back({w, r});
    return store(std::move(next));
}

QString WordList::change(const QString& oldWritten, const QString& written, const QString& reading) {
    const QString w = written.trimmed(), r = normalizedWordReading(reading);
    if (QString problem = wordProblem(w, r); !problem.isEmpty()) return problem;
    std::vector<Phrase> next = *words();
    auto at = std::find_if(next.begin(), next.end(), [&](const Phrase& p) { return p.written == oldWritten; });
    // The list may have changed since the word was chosen.
    if (at == next.end()) return QStringLiteral("「%1」はもうありません。").arg(oldWritten);
    // Keeping the same word is allowed, so that its reading alone can be changed; a new spelling
    // must not be that of another entry. The entry keeps its place in the list.
    if (w != oldWritten && find(next, w)) return QStringLiteral("「%1」はもうあります。二つにはできません。").arg(w);
    *at = {w, r};
    return store(std::move(next));
}

// written must be exactly as stored: unlike in add(), it is not trimmed.
QString WordList::remove(const QString& written) {
    std::vector<Phrase> next = *words();
    auto at = std::find_if(next.begin(), next.end(), [&](const Phrase& p) { return p.written == written; });
    if (at == next.end()) return QStringLiteral("「%1」はもうありません。").arg(written);
    next.erase(at);
    return store(std::move(next));
}

}  // namespace fb::speech
