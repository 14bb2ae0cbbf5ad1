#include "sound/Mixer.h"

#include <algorithm>

namespace fb::sound {

std::int64_t Pcm::durationMs() const {
    if (empty()) return 0;
    const auto f = static_cast<std::int64_t>(frames());
    return (f * 1000 + rate - 1) / rate;
}

float sampleAt(const Pcm& pcm, std::size_t index, double frac, int c, int outChannels) {
    const std::size_t frames = pcm.frames();
    const int ch = pcm.channels;
    const std::size_t next = index + 1 < frames ? index + 1 : index;
    const float* a = pcm.samples.data() + index * static_cast<std::size_t>(ch);
    const float* b = pcm.samples.data() + next * static_cast<std::size_t>(ch);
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

Mixer::Mixer(int outRate, int outChannels)
    : outRate_(outRate > 0 ? outRate : 48000), outChannels_(outChannels > 0 ? outChannels : 2) {}

void Mixer::setFormat(int outRate, int outChannels) {
    std::lock_guard lock(mutex_);
    if (outRate <= 0 || outChannels <= 0) return;
    for (auto& [name, v] : voices_) v.rem = v.rem * static_cast<std::uint64_t>(outRate) / static_cast<std::uint64_t>(outRate_);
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
    const bool usable = pcm && !pcm->empty() && pcm->samples.size() % static_cast<std::size_t>(pcm->channels) == 0;
    std::shared_ptr<const Pcm> old;
    std::uint64_t serial = 0;
    {
        std::lock_guard lock(mutex_);
        Voice& v = voices_[voice];
        old = std::move(v.pcm);
        v = Voice{};
        if (usable) {
            v.pcm = std::move(pcm);
            v.serial = serial = nextSerial_++;
            v.done = false;
        }
    }
    return serial;  // the old buffer is released here, outside the lock
}

void Mixer::stop(const std::string& voice) {
    std::shared_ptr<const Pcm> old;
    std::lock_guard lock(mutex_);
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    old = std::move(it->second.pcm);
    it->second = Voice{};
}

void Mixer::stopAll() {
    std::vector<std::shared_ptr<const Pcm>> old;
    std::lock_guard lock(mutex_);
    for (auto& [name, v] : voices_) {
        old.push_back(std::move(v.pcm));
        v = Voice{};
    }
}

bool Mixer::isPlaying(const std::string& voice) const {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(voice);
    return it != voices_.end() && !it->second.done;
}

bool Mixer::isActive(std::uint64_t serial) const {
    if (serial == 0) return false;
    std::lock_guard lock(mutex_);
    for (const auto& [name, v] : voices_)
        if (v.serial == serial) return !v.done;
    return false;
}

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
    const auto outRate = static_cast<std::uint64_t>(outRate_);
    if (render) std::fill(out, out + frames * static_cast<std::size_t>(oc), 0.0f);
    for (auto& [name, v] : voices_) {
        if (v.done || !v.pcm) continue;
        const Pcm& p = *v.pcm;
        const std::uint64_t srcFrames = p.frames();
        const auto inRate = static_cast<std::uint64_t>(p.rate);
        const std::uint64_t whole = inRate / outRate;
        const std::uint64_t part = inRate % outRate;
        std::size_t i = 0;
        if (render) {
            for (; i < frames && v.index < srcFrames; ++i) {
                const double frac = static_cast<double>(v.rem) / static_cast<double>(outRate);
                float* o = out + i * static_cast<std::size_t>(oc);
                for (int c = 0; c < oc; ++c) o[c] += sampleAt(p, static_cast<std::size_t>(v.index), frac, c, oc);
                v.index += whole;
                v.rem += part;
                if (v.rem >= outRate) {
                    v.rem -= outRate;
                    ++v.index;
                }
            }
        } else {
            // Same walk as above in closed form.
            const std::uint64_t left = srcFrames - v.index;
            // output frames still to come: smallest n with index + (rem + n*inRate)/outRate >= srcFrames
            const std::uint64_t need = (left * outRate - v.rem + inRate - 1) / inRate;
            const std::uint64_t n = std::min<std::uint64_t>(need, frames);
            const std::uint64_t total = v.rem + n * inRate;
            v.index += total / outRate;
            v.rem = total % outRate;
            i = static_cast<std::size_t>(n);
        }
        v.played += i;
        if (v.index >= srcFrames) v.done = true;  // the buffer stays until the voice is replaced
    }
    if (render)
        for (std::size_t k = 0; k < frames * static_cast<std::size_t>(oc); ++k) out[k] = std::clamp(out[k], -1.0f, 1.0f);
}

}  // namespace fb::sound
