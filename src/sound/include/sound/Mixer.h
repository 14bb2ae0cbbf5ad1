#pragma once
// The software mixer behind the sound channels: one voice per named channel, any source rate and
// channel count converted on the fly to the output format, voices summed and clipped. It knows
// nothing of the audio device; the device's callback (or a clock, when there is no device) pulls
// from it. Every member is thread-safe; the lock is held only for the copy or the mixing itself,
// and buffers are never freed from inside mix().

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fb::sound {

// Interleaved float PCM, nominally in [-1, 1].
struct Pcm {
    std::vector<float> samples;
    int rate = 0;
    int channels = 0;

    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    bool empty() const { return rate <= 0 || frames() == 0; }
    // Length in milliseconds, rounded up.
    std::int64_t durationMs() const;
};

class Mixer {
public:
    explicit Mixer(int outRate = 48000, int outChannels = 2);

    // Changes the output format; voices keep playing from where they are in their source.
    void setFormat(int outRate, int outChannels);
    int outRate() const;
    int outChannels() const;

    // Starts pcm on the voice, cutting off what it played. Returns the play's serial (never 0);
    // an empty or malformed pcm only stops the voice and returns 0.
    std::uint64_t play(const std::string& voice, std::shared_ptr<const Pcm> pcm);
    void stop(const std::string& voice);
    void stopAll();

    bool isPlaying(const std::string& voice) const;
    // True while the play with this serial is still sounding.
    bool isActive(std::uint64_t serial) const;
    // Output frames the voice's current play has produced so far (0 when idle).
    std::uint64_t framesPlayed(const std::string& voice) const;

    // Writes frames interleaved output frames (outChannels() floats each).
    void mix(float* out, std::size_t frames);
    // Moves every voice on by frames without producing output (time passing without a device).
    void advance(std::size_t frames);

private:
    struct Voice {
        std::shared_ptr<const Pcm> pcm;
        std::uint64_t serial = 0;
        std::uint64_t index = 0;  // source frame
        std::uint64_t rem = 0;    // fraction of a source frame, in units of 1/outRate_
        std::uint64_t played = 0; // output frames produced
        bool done = true;
    };
    void mixLocked(float* out, std::size_t frames, bool render);

    mutable std::mutex mutex_;
    std::map<std::string, Voice> voices_;
    int outRate_;
    int outChannels_;
    std::uint64_t nextSerial_ = 1;
};

// Reads one output frame's worth of a source: the value of output channel c when the source is at
// frame position (index + frac), linear between neighbouring frames, channels mapped as the mixer
// does (mono to every output, many to mono by averaging, otherwise channel by channel).
float sampleAt(const Pcm& pcm, std::size_t index, double frac, int c, int outChannels);

}  // namespace fb::sound
