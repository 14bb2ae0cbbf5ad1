/*
 * Mixes named voices into one interleaved float output, converting rate and channels on the way.
 * play() wraps a finished sound in a closed PcmStream or takes a stream that is still being
 * filled, and start() puts it on a voice. mix() and advance() then move the voices by the same
 * arithmetic, with and without sound. The mixer's mutex guards the voices and each stream's mutex
 * its chunks; where both are needed, the mixer's is taken first.
 */
#include "sound/Mixer.h"

#include <algorithm>

namespace fb::sound {

std::int64_t Pcm::durationMs() const {
    if (empty()) return 0;
    const auto f = static_cast<std::int64_t>(frames());
    // Rounds up, so a single frame at 44100 Hz lasts 1 ms rather than 0.
    return (f * 1000 + rate - 1) / rate;
}

namespace {

// Output channel c between the source frames a and b, frac of the way from a: mono to every output,
// many to mono by averaging, otherwise channel by channel.
float mapped(const float* a, const float* b, int ch, double frac, int c, int outChannels) {
    auto lerp = [frac](float x, float y) { return static_cast<float>(x + (y - x) * frac); };
    if (ch == 1) return lerp(a[0], b[0]);
    if (outChannels == 1) {
        float sa = 0, sb = 0;
        for (int i = 0; i < ch; ++i) {
            sa += a[i];
            sb += b[i];
        }
        return lerp(sa / static_cast<float>(ch), sb / static_cast<float>(ch));
    }
    if (c < ch) return lerp(a[c], b[c]);
    return 0.0f;  // a stereo source leaves surround outputs silent
}

}  // namespace

float sampleAt(const Pcm& pcm, std::size_t index, double frac, int c, int outChannels) {
    const std::size_t frames = pcm.frames();
    const int ch = pcm.channels;
    // The last frame has no successor and is blended with itself. index must be below the frame
    // count.
    const std::size_t next = index + 1 < frames ? index + 1 : index;
    const float* a = pcm.samples.data() + index * static_cast<std::size_t>(ch);
    const float* b = pcm.samples.data() + next * static_cast<std::size_t>(ch);
    return mapped(a, b, ch, frac, c, outChannels);
}

PcmStream::PcmStream(int rate, int channels) : rate_(rate), channels_(channels) {}

bool PcmStream::append(std::vector<float> samples) {
    if (!usable()) return false;
    // Drops an incomplete last frame: 7 samples in stereo become 6.
    samples.resize(samples.size() - samples.size() % static_cast<std::size_t>(channels_));
    std::shared_ptr<Pcm> chunk;
    // An empty chunk must not enter chunks_, as mixVoice reads the first frame of the next chunk
    // unchecked. Building the chunk before locking keeps the mixer's wait short.
    if (!samples.empty()) {
        chunk = std::make_shared<Pcm>();
        chunk->samples = std::move(samples);
        chunk->rate = rate_;
        chunk->channels = channels_;
    }
    const std::lock_guard lock(mutex_);
    // False tells the producer to stop. An empty append to an open stream still returns true, so
    // it can serve as a test.
    if (cut_ || !open_) return false;
    if (chunk) {
        frames_ += chunk->frames();
        chunks_.push_back(std::move(chunk));
    }
    return true;
}

void PcmStream::close() {
    const std::lock_guard lock(mutex_);
    // Also frees the last frame, which mixVoice holds back while the stream is open.
    open_ = false;
}

bool PcmStream::cutOff() const {
    const std::lock_guard lock(mutex_);
    return cut_;
}

Mixer::Mixer(int outRate, int outChannels)
    : outRate_(outRate > 0 ? outRate : 48000), outChannels_(outChannels > 0 ? outChannels : 2) {}

void Mixer::setFormat(int outRate, int outChannels) {
    std::lock_guard lock(mutex_);
    if (outRate <= 0 || outChannels <= 0) return;
    // rem counts in units of 1/outRate_ of a source frame, so it is rescaled to keep the position:
    // 22050 at 44100 is half a frame and becomes 24000 at 48000.
    for (auto& [name, v] : voices_)
        v.rem = v.rem * static_cast<std::uint64_t>(outRate) / static_cast<std::uint64_t>(outRate_);
    outRate_ = outRate;
    outChannels_ = outChannels;
}

int Mixer::outRate() const {
    std::lock_guard lock(mutex_);
    return outRate_;
}

int Mixer::outChannels() const {
    std::lock_guard lock(mutex_);
    return outChannels_;
}

std::uint64_t Mixer::play(const std::string& voice, std::shared_ptr<const Pcm> pcm) {
    // An unusable sound passes a null source to start(), which silences the voice and returns 0.
    const bool usable = pcm && !pcm->empty() && pcm->samples.size() % static_cast<std::size_t>(pcm->channels) == 0;
    std::shared_ptr<PcmStream> whole;
    if (usable) {
        // No lock is needed to fill the fields, as nobody else holds this stream yet. The samples
        // are shared, not copied.
        whole = std::make_shared<PcmStream>(pcm->rate, pcm->channels);
        whole->frames_ = pcm->frames();
        whole->chunks_.push_back(std::move(pcm));
        whole->open_ = false;
    }
    return start(voice, std::move(whole));
}

std::uint64_t Mixer::play(const std::string& voice, std::shared_ptr<PcmStream> stream) {
    if (stream && !stream->usable()) stream.reset();
    return start(voice, std::move(stream));
}

// The caller holds the mixer's mutex. Setting cut_ makes the producer's next append() fail.
void Mixer::cut(Voice& v) {
    if (!v.source) return;
    const std::lock_guard lock(v.source->mutex_);
    v.source->cut_ = true;
}

std::uint64_t Mixer::start(const std::string& voice, std::shared_ptr<PcmStream> source) {
    std::shared_ptr<PcmStream> old;
    std::uint64_t serial = 0;
    {
        std::lock_guard lock(mutex_);
        Voice& v = voices_[voice];
        // Starting the same stream again on its voice must not cut it, or its producer could
        // append no more; it just plays from the first frame again.
        if (v.source != source) cut(v);
        old = std::move(v.source);
        v = Voice{};
        if (source) {
            v.source = std::move(source);
            v.serial = serial = nextSerial_++;
            v.done = false;
        }
    }
    return serial;  // the old buffer is released here, outside the lock
}

void Mixer::stop(const std::string& voice) {
    // Declared before the lock and so destroyed after it: a large buffer is not freed while the
    // audio callback waits.
    std::shared_ptr<PcmStream> old;
    std::lock_guard lock(mutex_);
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    cut(it->second);
    old = std::move(it->second.source);
    it->second = Voice{};
}

void Mixer::stopAll() {
    std::vector<std::shared_ptr<PcmStream>> old;
    std::lock_guard lock(mutex_);
    for (auto& [name, v] : voices_) {
        cut(v);
        old.push_back(std::move(v.source));
        v = Voice{};
    }
}

// An open stream that has run dry still counts as playing, since done is set only once the stream
// is closed.
bool Mixer::isPlaying(const std::string& voice) const {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(voice);
    return it != voices_.end() && !it->second.done;
}

bool Mixer::idle() const {
    std::lock_guard lock(mutex_);
    for (const auto& [name, v] : voices_)
        if (!v.done) return false;
    return true;
}

// Unlike a voice name, a serial stands for one start: once the voice is stopped or replaced, the
// old serial reads false.
bool Mixer::isActive(std::uint64_t serial) const {
    if (serial == 0) return false;
    std::lock_guard lock(mutex_);
    for (const auto& [name, v] : voices_)
        if (v.serial == serial) return !v.done;
    return false;
}

// Counts output frames, at the output rate, not frames of the source.
std::uint64_t Mixer::framesPlayed(const std::string& voice) const {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0 : it->second.played;
}

void Mixer::mix(float* out, std::size_t frames) {
    std::lock_guard lock(mutex_);
    mixLocked(out, frames, true);
}

void Mixer::advance(std::size_t frames) {
    std::lock_guard lock(mutex_);
    mixLocked(nullptr, frames, false);
}

void Mixer::mixLocked(float* out, std::size_t frames, bool render) {
    const int oc = outChannels_;
    if (render) std::fill(out, out + frames * static_cast<std::size_t>(oc), 0.0f);
    for (auto& [name, v] : voices_)
        if (!v.done && v.source) mixVoice(v, out, frames, render);
    // Clamped after the voices are summed, so 0.8 + 0.7 gives 1.0, while 0.8 + 0.7 - 0.6 keeps its
    // 0.9.
    if (render)
        for (std::size_t k = 0; k < frames * static_cast<std::size_t>(oc); ++k)
            out[k] = std::clamp(out[k], -1.0f, 1.0f);
}

void Mixer::mixVoice(Voice& v, float* out, std::size_t frames, bool render) {
    const int oc = outChannels_;
    const auto outRate = static_cast<std::uint64_t>(outRate_);
    PcmStream& s = *v.source;
    const std::lock_guard lock(s.mutex_);
    const std::uint64_t avail = s.frames_;
    // A frame is mixed together with the one after it, so an open stream holds its last frame back
    // until the next one (or the end) is known.
    const std::uint64_t end = s.open_ ? (avail > 0 ? avail - 1 : 0) : avail;
    const int ch = s.channels_;
    const auto inRate = static_cast<std::uint64_t>(s.rate_);
    // The position is index + rem / outRate in whole numbers, so no rounding error builds up. From
    // 44100 to 48000, whole is 0 and part 44100: two steps from 0 give rem 88200, hence index 1
    // and rem 40200.
    const std::uint64_t whole = inRate / outRate;
    const std::uint64_t part = inRate % outRate;
    std::size_t i = 0;
    if (render) {
        for (; i < frames && v.index < end; ++i) {
            // A loop, not a single test, because one step can cross several short chunks and
            // advance() moves index without moving chunk. index < end guarantees that the chunk
            // exists.
            while (v.index >= v.chunkStart + s.chunks_[v.chunk]->frames()) {
                v.chunkStart += s.chunks_[v.chunk]->frames();
                ++v.chunk;
            }
            const Pcm& c = *s.chunks_[v.chunk];
            const std::uint64_t at = v.index - v.chunkStart;
            const float* a = c.samples.data() + at * static_cast<std::uint64_t>(ch);
            const float* b = at + 1 < c.frames()              ? a + ch
                             : v.chunk + 1 < s.chunks_.size() ? s.chunks_[v.chunk + 1]->samples.data()
                                                              : a;  // the last frame of the sound
            const double frac = static_cast<double>(v.rem) / static_cast<double>(outRate);
            float* o = out + i * static_cast<std::size_t>(oc);
            for (int k = 0; k < oc; ++k) o[k] += mapped(a, b, ch, frac, k, oc);
            v.index += whole;
            v.rem += part;
            if (v.rem >= outRate) {
                v.rem -= outRate;
                ++v.index;
            }
        }
    } else if (v.index < end) {
        // Same walk as above in closed form.
        const std::uint64_t left = end - v.index;
        // output frames still to come: smallest n with index + (rem + n*inRate)/outRate >= end
        const std::uint64_t need = (left * outRate - v.rem + inRate - 1) / inRate;
        const std::uint64_t n = std::min<std::uint64_t>(need, frames);
        const std::uint64_t total = v.rem + n * inRate;
        v.index += total / outRate;
        v.rem = total % outRate;
        i = static_cast<std::size_t>(n);
    }
    // Counts just the frames the source could supply; the rest of the block stays silent.
    v.played += i;
    // An open stream that runs dry is not done and goes on with the next append().
    if (!s.open_ && v.index >= avail) v.done = true;  // the buffer stays until the voice is replaced
}

}  // namespace fb::sound
