#pragma once
// Japanese text to its spoken form in katakana, word by word through MeCab, so that a speech
// voice that reads kana only can say kanji too. Words the dictionary does not know stay as written.

#include <QString>

#include <memory>
#include <mutex>

namespace MeCab {
class Tagger;
}

namespace fb::announce {

class KanaReading {
public:
    // dictionaryDir empty: the first usual place that holds the UTF-8 IPA dictionary.
    // Null, with the reason in *error, when the dictionary cannot be opened.
    static std::unique_ptr<KanaReading> open(const QString& dictionaryDir = {}, QString* error = nullptr);
    static QString findDictionary();

    ~KanaReading();
    KanaReading(const KanaReading&) = delete;
    KanaReading& operator=(const KanaReading&) = delete;

    // Safe to call from any one thread at a time; calls are serialised.
    QString toKana(const QString& text);

private:
    explicit KanaReading(MeCab::Tagger* tagger);
    std::mutex mutex_;
    MeCab::Tagger* tagger_;
};

}  // namespace fb::announce
