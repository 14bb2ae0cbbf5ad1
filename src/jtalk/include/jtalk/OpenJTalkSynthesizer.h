#pragma once
// Open JTalk with one HTS voice as a speech::Synthesizer: identity "open_jtalk:<voice name>",
// language "ja". The text it is given is already the spoken form (speech::spokenForm); cancel
// kills the process that is running.

#include "jtalk/OpenJTalk.h"
#include "jtalk/VoiceCatalog.h"
#include "speech/Synthesizer.h"

namespace fb::jtalk {

class OpenJTalkSynthesizer final : public speech::Synthesizer {
public:
    OpenJTalkSynthesizer(Installation installation, Voice voice, int timeoutMs = kDefaultTimeoutMs);

    QString identity() const override;
    QString language() const override;
    speech::Synthesis synthesize(const QString& text, const speech::VoiceTuning& tuning,
                                 const std::atomic<bool>& cancel) const override;

    // The katakana Open JTalk reads text as.
    Reading reading(const QString& text, const std::atomic<bool>& cancel) const;

    const Voice& voice() const { return voice_; }
    const Installation& installation() const { return engine_.installation(); }

private:
    Voice voice_;
    OpenJTalk engine_;
};

}  // namespace fb::jtalk
