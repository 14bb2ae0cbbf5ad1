#pragma once
// Synthesised sounds for the sample routes: bell-like chimes, a key click and a short MIDI tune.

#include <QByteArray>
#include <QString>

#include <vector>

namespace fb::sndgen {

inline constexpr int kRate = 44100;

// One struck tone of a soft bell: frequency in Hz, start and decay time constant in seconds.
struct Strike {
    double freq;
    double at;
    double decay;
    double amp = 1.0;
};

// Mono samples of the strikes mixed, lasting seconds, peak scaled to peak.
std::vector<float> chime(const std::vector<Strike>& strikes, double seconds, double peak);
// A short electronic key beep.
std::vector<float> keyBeep();

// Writes mono 16-bit WAV; false on failure.
bool writeWav(const QString& path, const std::vector<float>& samples, int rate = kRate);

// A note of a MIDI tune, in beats.
struct Note {
    int key;
    double at;
    double length;
    int velocity = 90;
    int channel = 0;
};
// A format-0 standard MIDI file: tempo in beats per minute, one program per used channel (index =
// channel).
QByteArray smf(const std::vector<Note>& notes, double bpm, const std::vector<int>& programs);
// The sample tune, a few seconds long.
QByteArray sampleTune();
// A tune of melody and chords lasting about seconds.
QByteArray longTune(double seconds);

// Writes every sample sound into folder; the names written, or empty on failure.
std::vector<QString> writeAll(const QString& folder);

}  // namespace fb::sndgen
