#pragma once
// What turns a spoken text into sound, whole, away from the user-interface thread: one engine with
// one voice (Open JTalk with an HTS voice, espeak-ng, flite, …). An engine of the program
// (speech::SpeechEngine) plays what a synthesizer makes; a synthesizer knows no queue, no sound
// device and no cache, so that the same one serves the announcements, tools and tests.
//
// synthesize() is called on worker threads, possibly several at once on one synthesizer; it
// returns soon after cancel turns true (what is made so far is dropped), and never hangs on a
// helper process that hangs.

#include <QString>

#include <atomic>
#include <vector>

namespace fb::speech {

// The voice as the 「調整」 dialog sets it, in the dialog's own units; each synthesizer maps them onto
// its own parameters.
struct VoiceTuning {
    int rate = 175;    // words per minute, 80..450; 175 is the voice's own speed
    int pitch = 50;    // 0..100; 50 is the voice's own pitch
    int volume = 100;  // 0..200 percent
    bool operator==(const VoiceTuning&) const = default;
};

struct Pcm {
    std::vector<float> samples;  // interleaved, -1..1
    int rate = 0;                // samples per second; 0 with no samples
    int channels = 1;
};

struct Synthesis {
    Pcm pcm;
    QString error;  // not empty: nothing was made, and why (a short text in Japanese)
    bool cancelled = false;
};

class Synthesizer {
public:
    virtual ~Synthesizer() = default;
    // Names the engine and the voice ("open_jtalk:nitech_jp_atr503_m001", "espeak-ng:ja"): with the
    // tuning and the text it keys a cache of what was made, so two voices never share an entry.
    virtual QString identity() const = 0;
    // The language it speaks (BCP 47: "ja", "en", "ko", "zh-Hans").
    virtual QString language() const = 0;
    // Sound for text as it is to be read (for Japanese, already through speech::spokenForm).
    virtual Synthesis synthesize(const QString& text, const VoiceTuning& tuning,
                                 const std::atomic<bool>& cancel) const = 0;
};

}  // namespace fb::speech
