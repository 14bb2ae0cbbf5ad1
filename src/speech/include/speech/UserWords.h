#pragma once
// The user's list 「ことば」: words or phrases and how they are read, applied before the built-in
// rules to every text a voice is given. Kept per user under speech/words as text that holds any
// word (the separators escaped), checked on the way in and on the way back, with named limits.
// WordList is the one list of the program: the console edits it, the voices ask it (from any
// thread) through words() or source().

#include "base/UserSettings.h"
#include "speech/SpokenText.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace fb::speech {

inline constexpr int kMaxUserWords = 1000;
inline constexpr int kMaxWordLength = 40;  // characters of a word as written
inline constexpr int kMaxWordReadingLength = 80;

// The list as stored: one word a line, "written<TAB>reading", with \\ \t \n \r escaped.
inline const base::Setting<QString> kUserWords{"speech/words", {}};

// The reading as kept: trimmed, half-width kana made full-width.
QString normalizedWordReading(const QString& reading);
// Why the word cannot be kept (a short sentence in Japanese), or empty.
QString wordProblem(const QString& written, const QString& reading);

QString encodeWords(const std::vector<Phrase>& words);
// The words of a stored text; lines that are damaged or hold a word that cannot be kept are left
// out, and so is everything past kMaxUserWords.
std::vector<Phrase> decodeWords(const QString& stored);

// How a voice asks for the words now (from any thread).
using UserWordsSource = std::function<std::shared_ptr<const std::vector<Phrase>>()>;

class WordList : public QObject {
    Q_OBJECT
public:
    explicit WordList(base::UserSettings& settings, QObject* parent = nullptr);

    // The words now; safe to call from any thread, and the list it gives never changes.
    std::shared_ptr<const std::vector<Phrase>> words() const;
    // words() for a voice; it may outlive the list (it then keeps the last words).
    UserWordsSource source() const;

    // Each gives empty when done and kept, else what went wrong in Japanese (nothing is changed).
    QString add(const QString& written, const QString& reading);
    QString change(const QString& oldWritten, const QString& written, const QString& reading);
    QString remove(const QString& written);

signals:
    void changed();

private:
    QString store(std::vector<Phrase> words);
    void reload();

    struct Shared {
        std::mutex mutex;
        std::shared_ptr<const std::vector<Phrase>> words;
    };
    base::UserSettings& settings_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace fb::speech
