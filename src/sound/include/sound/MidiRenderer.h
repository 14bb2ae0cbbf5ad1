#pragma once
// Standard MIDI files rendered to PCM with FluidSynth, faster than real time. The synthesiser and
// its soundfont are loaded at the first render and kept for later ones, as loading costs far more
// than rendering a short tune.

#include "sound/Mixer.h"

#include <QByteArray>
#include <QString>

struct _fluid_hashtable_t;
struct _fluid_synth_t;

namespace fb::sound {

// Longest tune rendered; a longer one (or a hostile one that never ends) is cut off there.
inline constexpr int kMaxMidiSeconds = 180;

// Tunes are rendered at most at this rate and resampled by the mixer: the soundfont's samples hold
// little above 16 kHz, and the synthesiser's work grows with the rate.
inline constexpr int kMaxMidiRate = 32000;

class MidiRenderer {
public:
    explicit MidiRenderer(QString soundFontPath);
    ~MidiRenderer();
    MidiRenderer(const MidiRenderer&) = delete;
    MidiRenderer& operator=(const MidiRenderer&) = delete;

    // Stereo PCM at rate (or kMaxMidiRate when lower); empty when the data are no playable MIDI file or the soundfont is missing.
    Pcm render(const QByteArray& smf, int rate);
    Pcm renderFile(const QString& path, int rate);

    // Loads the synthesiser now (it is otherwise loaded at the first render); false without soundfont.
    bool load(int rate);

private:
    void unload();

    QString soundFont_;
    _fluid_hashtable_t* settings_ = nullptr;
    _fluid_synth_t* synth_ = nullptr;
    int rate_ = 0;
};

}  // namespace fb::sound
