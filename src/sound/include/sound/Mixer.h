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

    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    bool empty() const { return rate <= 0 || frames() == 0; }
    // Length in milliseconds, rounded up.
    std::int64_t durationMs() const;
};

// A sound still being produced (speech as it is synthesised): the producer appends samples from
// any thread while a voice plays what has come so far. The voice waits, silent, when it catches up
// with an open stream, and ends once the stream is closed and played out.
class PcmStream {
public:
    PcmStream(int rate, int channels);

    // Adds interleaved samples (whole frames; a partial last frame is dropped). Returns false once
    // no voice will play them any more: the stream was cut off, or the format is unusable.
    bool append(std::vector<float> samples);
    // No more samples will come.
    void close();

    int rate() const { return rate_; }
    int channels() const { return channels_; }
    bool usable() const { return rate_ > 0 && channels_ > 0; }
    // The voice playing it was stopped or given another sound.
    bool cutOff() const;

private:
    friend class Mixer;
    const int rate_;
    const int channels_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<const Pcm>> chunks_;  // never empty ones
    std::uint64_t frames_ = 0;
    bool open_ = true;
    bool cut_ = false;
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
    // Starts playing a stream on the voice, cutting off what it played; 0 for an unusable format.
    std::uint64_t play(const std::string& voice, std::shared_ptr<PcmStream> stream);
    void stop(const std::string& voice);
    void stopAll();

    bool isPlaying(const std::string& voice) const;
    // True when no voice sounds (an open stream sounds until it is closed and played out).
    bool idle() const;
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
        std::shared_ptr<PcmStream> source;  // a whole sound is a closed stream of one chunk
        std::uint64_t serial = 0;
        std::uint64_t index = 0;   // source frame
        std::uint64_t rem = 0;     // fraction of a source frame, in units of 1/outRate_
        std::uint64_t played = 0;  // output frames produced
        std::size_t chunk = 0;     // the chunk that holds frame index (or the last one)
        std::uint64_t chunkStart = 0;
        bool done = true;
    };
    std::uint64_t start(const std::string& voice, std::shared_ptr<PcmStream> source);
    void mixLocked(float* out, std::size_t frames, bool render);
    void mixVoice(Voice& v, float* out, std::size_t frames, bool render);
    static void cut(Voice& v);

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
