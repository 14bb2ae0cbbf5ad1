// The reading rules and the phrase table on any text, with a user's list read from any stored
// text (the bytes before the first NUL; none: no list). What the voice is given grows at most a
// few times the text, is the same when given again (without user words), and the stored list
// reads back as it was written.

#include "speech/SpokenText.h"
#include "speech/UserWords.h"

#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype nul = bytes.indexOf('\0');
    const QString text = QString::fromUtf8(nul < 0 ? bytes : bytes.mid(nul + 1));
    const std::vector<fb::speech::Phrase> words =
        nul < 0 ? std::vector<fb::speech::Phrase>{} : fb::speech::decodeWords(QString::fromUtf8(bytes.left(nul)));

    // A number of n digits says at most about five and a half kana each; a name ending three for one.
    constexpr qsizetype kGrowth = 6;
    const QString spoken = fb::speech::spokenForm(text);
    if (spoken.size() > kGrowth * text.size() + 8) __builtin_trap();
    if (fb::speech::spokenForm(spoken) != spoken) __builtin_trap();

    const QString withWords = fb::speech::spokenForm(text, words);
    if (withWords.size() > std::max<qsizetype>(kGrowth, fb::speech::kMaxWordReadingLength) * text.size() + 8)
        __builtin_trap();

    if (int(words.size()) > fb::speech::kMaxUserWords) __builtin_trap();
    for (const fb::speech::Phrase& p : words)
        if (!fb::speech::wordProblem(p.written, p.reading).isEmpty()) __builtin_trap();
    if (fb::speech::decodeWords(fb::speech::encodeWords(words)) != words) __builtin_trap();
    return 0;
}
