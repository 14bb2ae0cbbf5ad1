#pragma once
// espeak-ng as a speech::Synthesizer, for any of its voices ("ja", "ko", "cmn", …). The Japanese
// voice reads kana only, so a Japanese synthesizer is given a KanaReading and turns the text into
// its kana reading first, word by word through MeCab.
//
// espeak-ng has one synthesiser per process (one voice, one set of parameters, one callback), so
// every espeak-ng synthesizer of the program, and the older JapaneseSpeech, take turns on it: calls
// from several threads wait for each other, and a cancelled one gives way within a piece of sound.

#include "speech/Synthesizer.h"

#include <QString>

#include <memory>

namespace fb::announce {

class KanaReading;

class EspeakSynthesizer final : public speech::Synthesizer {
public:
    // voice: an espeak-ng voice name; language: what it speaks (BCP 47); reading: the kana reading
    // of the text first (null: the text as it is). Null, with the reason in *error, when the library
    // or the voice is missing.
    static std::shared_ptr<EspeakSynthesizer> create(const QString& voice, const QString& language,
                                                     std::shared_ptr<KanaReading> reading, QString* error = nullptr);
    // The Japanese voice with MeCab's reading from the usual dictionary.
    static std::shared_ptr<EspeakSynthesizer> japanese(QString* error = nullptr);
    // Whether japanese() can be expected to succeed: the library's data and the dictionary are there.
    // Cheap: neither is loaded.
    static bool japanesePresent(QString* error = nullptr);

    ~EspeakSynthesizer() override;

    QString identity() const override;
    QString language() const override { return language_; }
    speech::Synthesis synthesize(const QString& text, const speech::VoiceTuning& tuning,
                                 const std::atomic<bool>& cancel) const override;

    int sampleRate() const { return rate_; }

private:
    EspeakSynthesizer(QString voice, QString language, std::shared_ptr<KanaReading> reading, int rate);

    QString voice_;
    QString language_;
    std::shared_ptr<KanaReading> reading_;
    int rate_;
};

}  // namespace fb::announce
