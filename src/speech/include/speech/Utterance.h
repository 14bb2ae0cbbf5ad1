#pragma once
// One thing to say: the text as written, the language it is in, and how it is read.

#include <QString>

namespace fb::speech {

struct Utterance {
    QString text;
    // BCP 47 ("ja", "en", "ko", "zh-Hans", "zh-Hant"); empty: the first language of the voices.
    QString language = QStringLiteral("ja");
    // How it is said, in the script the language's engine reads (kana for Japanese); empty or
    // blank: the engine reads the text itself.
    QString reading;

    bool hasReading() const { return !reading.trimmed().isEmpty(); }
    // What the engine reads: the reading, or the text when there is none.
    const QString& spoken() const { return hasReading() ? reading : text; }
    // Nothing would be heard.
    bool silent() const { return spoken().trimmed().isEmpty(); }
    bool operator==(const Utterance&) const = default;
};

}  // namespace fb::speech
