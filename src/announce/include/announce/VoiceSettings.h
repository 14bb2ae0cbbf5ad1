#pragma once
// The voice as the adjustment dialog 「調整」 sets it (speed, pitch, volume), where it is kept per
// user, and what a voice offers the dialog. The settings are the synthesizers' tuning itself.

#include "speech/SpeechEngine.h"
#include "speech/Synthesizer.h"

#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace fb::announce {

using VoiceSettings = speech::VoiceTuning;

// v within the dialog's ranges.
VoiceSettings clamped(const VoiceSettings& v);

// The voice's settings in the per-user speech store (QSettings organization/application), or in an
// INI file when one is named. A value the store cannot take still holds for the run.
class VoiceStore {
public:
    struct Place {
        QString organization = QStringLiteral("fareboard");
        QString application = QStringLiteral("speech");
        QString file;  // not empty: this INI file in place of the per-user store
    };
    explicit VoiceStore(Place place) : place_(std::move(place)) {}

    VoiceSettings get() const;
    void set(const VoiceSettings& v);  // stored at once

private:
    std::unique_ptr<QSettings> open() const;
    Place place_;
    std::optional<VoiceSettings> unstored_;
    // As read last: every line said asks, and only this store writes the file.
    mutable std::optional<VoiceSettings> known_;
};

// A voice the adjustment dialog can set and try.
class AdjustableVoice {
public:
    virtual ~AdjustableVoice() = default;
    virtual VoiceSettings voiceSettings() const = 0;
    virtual void setVoiceSettings(const VoiceSettings& v) = 0;
    // Cuts what is being said and says text with v instead of the stored settings.
    virtual speech::SpeechEngine::Id sayWith(const QString& text, const VoiceSettings& v) = 0;
    // Ends what is being said (the test, and anything else).
    virtual void silence() = 0;
};

}  // namespace fb::announce
