#pragma once
// Standard MIDI files rendered to PCM with FluidSynth, faster than real time. FluidSynth lives in a
// module of its own (fareboard-midi.so), loaded at the first render with the synthesiser and its
// soundfont, and kept for later ones: loading costs far more than rendering a short tune, and a start
// of the program that plays no MIDI file never loads FluidSynth's libraries at all.
// Without the module every MIDI file is silent, and problem() says why.

#include "sound/Mixer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct fb_midi_api;

namespace fb::sound {

// Longest tune rendered; a longer one (or a hostile one that never ends) is cut off there.
inline constexpr int kMaxMidiSeconds = 180;

// Tunes are rendered at most at this rate and resampled by the mixer: the soundfont's samples hold
// little above 16 kHz, and the synthesiser's work grows with the rate.
inline constexpr int kMaxMidiRate = 32000;

// The file name of the MIDI module.
inline constexpr char kMidiModuleName[] = "fareboard-midi.so";

// Where this copy of the program looks for the MIDI module, first to last: the installed copy's
// private library folder, or the executable's folder and the folder it was built in.
QStringList midiModuleCandidates();

class MidiRenderer {
public:
    explicit MidiRenderer(QString soundFontPath, QStringList modulePaths = midiModuleCandidates());
    ~MidiRenderer();
    MidiRenderer(const MidiRenderer&) = delete;
    MidiRenderer& operator=(const MidiRenderer&) = delete;

    // Stereo PCM at rate (or kMaxMidiRate when lower); empty when the data are no playable MIDI file,
    // the soundfont or the module is missing.
    Pcm render(const QByteArray& smf, int rate);
    Pcm renderFile(const QString& path, int rate);

    // Loads the synthesiser now (it is otherwise loaded at the first render); false without soundfont
    // or module.
    bool load(int rate);

    // Why no MIDI file can sound: the module could not be loaded (a message for the user); empty
    // while it loaded or was not yet needed.
    QString problem() const { return problem_; }
    bool moduleLoaded() const { return api_ != nullptr; }

private:
    bool loadModule();
    void unload();

    QString soundFont_;
    QStringList modulePaths_;
    const fb_midi_api* api_ = nullptr;
    bool triedModule_ = false;
    QString problem_;
    void* synth_ = nullptr;
    int rate_ = 0;
};

}  // namespace fb::sound
