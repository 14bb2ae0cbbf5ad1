/*
 * Makes speech samples from text with one espeak-ng voice, first turning the text into kana when a
 * reading is attached. create checks that the library runs and knows the voice; synthesize then
 * filters the text, takes the library's mutex, selects the voice and gathers the pieces in a
 * Collector. The result holds samples, an error or the cancelled mark; an empty one without either
 * means there was nothing to say.
 */
#include "announce/EspeakSynthesizer.h"

#include "announce/JapaneseSpeech.h"
#include "announce/KanaReading.h"
#include "announce/VoiceSettings.h"

#include "EspeakLibrary.h"

#include <cstdlib>

namespace fb::announce {
namespace {

// Longer than any announcement; keeps a runaway text from filling memory.
constexpr int kMaxSeconds = 300;
// The voice opens a sentence with up to some 40 ms of silence; it is left out, so that the first
// sound comes that much sooner. Below about -60 dBFS counts as silence.
constexpr int kSilentSample = 32;

struct Collector final : espeak::EspeakListener {
    std::vector<float>* out = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    size_t limit = 0;
    bool cancelled = false;

    // The return value steers espeak-ng: false ends the synthesis. Only the cancel flag sets
    // cancelled, so a text that reaches the limit keeps the samples made so far.
    bool take(const short* wav, int n) override {
        if (cancel->load()) {
            cancelled = true;
            return false;
        }
        int from = 0;
        // The output stays empty through pieces that are silent throughout, so the trimming
        // carries on into the next piece. Samples of -32..32 are skipped until the first louder
        // one; later pauses are kept.
        if (out->empty())
            while (from < n && std::abs(static_cast<int>(wav[from])) <= kSilentSample) ++from;
        for (int i = from; i < n; ++i) out->push_back(static_cast<float>(wav[i]) / 32768.0f);
        // Tested after the piece is added, so the output may pass the limit by part of one piece.
        return out->size() < limit;
    }
};

}  // namespace

EspeakSynthesizer::EspeakSynthesizer(QString voice, QString language, std::shared_ptr<KanaReading> reading, int rate)
    : voice_(std::move(voice)), language_(std::move(language)), reading_(std::move(reading)), rate_(rate) {}

EspeakSynthesizer::~EspeakSynthesizer() = default;

std::shared_ptr<EspeakSynthesizer> EspeakSynthesizer::create(const QString& voice, const QString& language,
                                                             std::shared_ptr<KanaReading> reading, QString* error) {
    espeak::Library& lib = espeak::library();
    if (!lib.ok) {
        if (error) *error = lib.error;
        return nullptr;
    }
    {
        const std::lock_guard lock(lib.mutex);
        // Selecting the voice here makes an unknown name fail at creation rather than at the first
        // announcement.
        if (!lib.useVoice(voice)) {
            if (error) *error = QStringLiteral("espeak-ng: no voice ") + voice;
            return nullptr;
        }
    }
    return std::shared_ptr<EspeakSynthesizer>(
        new EspeakSynthesizer(voice, language, std::move(reading), lib.sampleRate));
}

std::shared_ptr<EspeakSynthesizer> EspeakSynthesizer::japanese(QString* error) {
    std::shared_ptr<KanaReading> reading = KanaReading::open({}, error);
    if (!reading) return nullptr;
    return create(QStringLiteral("ja"), QStringLiteral("ja"), std::move(reading), error);
}

bool EspeakSynthesizer::japanesePresent(QString* error) { return JapaneseSpeech::present({}, error); }

// Example: the voice from japanese() gives "espeak-ng:ja+mecab"; without a reading it would be
// "espeak-ng:ja".
QString EspeakSynthesizer::identity() const {
    // The reading is part of what is heard: a voice read through MeCab is another voice.
    return QStringLiteral("espeak-ng:") + voice_ + (reading_ ? QStringLiteral("+mecab") : QString());
}

speech::Synthesis EspeakSynthesizer::synthesize(const QString& text, const speech::VoiceTuning& tuning,
                                                const std::atomic<bool>& cancel) const {
    speech::Synthesis out;
    if (cancel.load()) {
        out.cancelled = true;
        return out;
    }
    // The conversion to kana runs before the mutex is taken, so it does not hold up other users of
    // the library.
    const QByteArray utf8 = (reading_ ? reading_->toKana(text) : text).toUtf8();
    if (utf8.trimmed().isEmpty()) return out;
    const VoiceSettings v = clamped(tuning);
    Collector c;
    c.out = &out.pcm.samples;
    c.cancel = &cancel;
    c.limit = static_cast<size_t>(rate_) * kMaxSeconds;
    espeak::Library& lib = espeak::library();
    const std::lock_guard lock(lib.mutex);
    // Another synthesizer may have selected its own voice since create, so it is set again under
    // the same lock as the synthesis.
    if (!lib.useVoice(voice_)) {
        out.error = QStringLiteral("espeak-ng の声 %1 が使えません。").arg(voice_);
        return out;
    }
    const bool ok = lib.synthesize(utf8, v.rate, v.pitch, v.volume, c);
    // Tested before ok, so a cancelled run is not reported as an error. A cancel that arrives
    // after the last piece also discards the samples.
    if (c.cancelled || cancel.load()) {
        out.pcm.samples.clear();
        out.cancelled = true;
        return out;
    }
    if (!ok) {
        out.pcm.samples.clear();
        out.error = QStringLiteral("espeak-ng で音声を作れませんでした。");
        return out;
    }
    if (!out.pcm.samples.empty()) out.pcm.rate = rate_;
    return out;
}

}  // namespace fb::announce
