#pragma once
// Which voice speaks Japanese: the user's choice (the key speech/voice, the voice file's path),
// kept per user; a chosen voice that is gone, or none chosen, is the first one found, and says so.
// Without Open JTalk, its dictionary or any voice, there is no Open JTalk voice, and the reason
// says what espeak-ng then speaks instead and why.

#include "base/UserSettings.h"
#include "jtalk/OpenJTalk.h"
#include "jtalk/OpenJTalkSynthesizer.h"
#include "jtalk/VoiceCatalog.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace fb::jtalk {

namespace keys {
// The voice file's path; empty: the first voice found.
inline const base::Setting<QString> kVoice{"speech/voice", {}};
}  // namespace keys

// Where to look; empty parts are the program's own places (tests point them elsewhere).
struct Lookup {
    std::optional<Installation> installation;         // none: findInstallation()
    std::optional<std::vector<VoiceFolder>> folders;  // none: defaultVoiceFolders()
    int timeoutMs = kDefaultTimeoutMs;
};

struct EngineChoice {
    Installation installation;  // empty without Open JTalk
    VoiceCatalog catalog;
    std::optional<Voice> voice;  // the one that speaks; none: espeak-ng does
    QString note;                // a fallback from the chosen voice, or why espeak-ng speaks
    bool usable() const { return voice.has_value(); }
};

// chosenPath: the stored choice (keys::kVoice).
EngineChoice chooseEngine(const QString& chosenPath, const Lookup& lookup = {});

// What speaks, in one line: "Open JTalk nitech_jp_atr503_m001 (/usr/share/…)", or
// "espeak-ng (ja): <why>".
QString describeEngine(const EngineChoice& choice);

// The chosen voice's synthesizer, or null with why (and what speaks instead) in *why. A fallback
// from a chosen voice that is gone is said in *why too, with the synthesizer given.
std::unique_ptr<OpenJTalkSynthesizer> createSynthesizer(const base::UserSettings& settings, QString* why = nullptr,
                                                        const Lookup& lookup = {});

// The sentence 試聴 says.
QString sampleSentence();

}  // namespace fb::jtalk
