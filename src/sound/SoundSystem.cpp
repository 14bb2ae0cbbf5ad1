/*
 * Plays sounds on named channels by giving each channel a voice in one mixer, which either an
 * audio device or a clock moves forward. A play readies the output with ensureOutput() before it
 * starts the voice, and the new voice cuts off the channel's old sound. With a device, its
 * callback pulls from the mixer; without one, time passes only when pumpClock() is called, so
 * starting, querying and waiting call it first. A timer suspends the device after a quiet spell,
 * and ensureOutput() resumes it for the next sound.
 */
#include "sound/SoundSystem.h"

#include "base/InstallLayout.h"
#include "base/Paths.h"
#include "base/Wait.h"
#include "sound/AudioDevice.h"
#include "sound/MidiRenderer.h"
#include "sound/WaveDecoder.h"

#include <QAbstractEventDispatcher>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>

namespace fb::sound {
namespace {

// A synchronous wait gives up this long after the sound should have ended, should the device stall.
constexpr std::int64_t kWaitMarginMs = 2000;
// How often an open device looks whether anything still sounds.
constexpr int kIdleCheckMs = 250;

// Mixer calls that name a voice go through here, so that a play, a stop and a query of one channel
// meet the same voice.
std::string voiceName(const QString& channel) { return SoundSystem::alias(channel).toStdString(); }

}  // namespace

SoundSystem::SoundSystem() : SoundSystem(Options{}) {}

// options_ is declared before mixer_, so it is already filled when the mixer takes its format from
// it. Empty callbacks get their defaults here because the other methods call them untested, and
// calling an empty std::function throws.
SoundSystem::SoundSystem(Options options) : options_(std::move(options)), mixer_(options_.rate, options_.channels) {
    if (!options_.wait)
        options_.wait = [](const std::function<bool()>& done, int maxMs) { base::waitUntil(done, maxMs); };
    if (!options_.clock)
        options_.clock = [] {
            using namespace std::chrono;
            return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        };
    if (!options_.notice) options_.notice = [](const QString& text) { qWarning("%s", qUtf8Printable(text)); };
    // Must follow the clock's default above; pumpClock() counts elapsed time from this reading.
    clockLast_ = options_.clock();
}

// Members are destroyed in reverse order of declaration: the idle timer, then the device, and only
// later the mixer that the device holds by reference.
SoundSystem::~SoundSystem() = default;

QString SoundSystem::alias(const QString& channel) { return base::executableBaseName() + channel; }

SoundSystem::SoundType SoundSystem::soundType(const QString& path) {
    const QString ext = path.right(3).toUpper().trimmed();
    if (ext == QLatin1String("WAV")) return SoundType::Wave;
    if (ext == QLatin1String("MID")) return SoundType::Midi;
    return SoundType::None;
}

void SoundSystem::PlaySnd(const QString& name, const QString& channel, bool synchronous) {
    const QString path = relativeFolder_.isEmpty() ? name : base::besideOrAsIs(relativeFolder_, name);
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    stopChannel(channel);
    const SoundType type = soundType(path);
    if (type == SoundType::None) return;
    // Comes before decoding, since opening the device may change the mixer's rate and a MIDI tune
    // is rendered for outputRate().
    ensureOutput();
    auto pcm = std::make_shared<sound::Pcm>(type == SoundType::Wave ? sound::decodeWaveFile(path)
                                                                    : midi().renderFile(path, outputRate()));
    if (pcm->empty()) {  // a file the player cannot open leaves the channel closed
        if (type == SoundType::Midi && !midiProblemTold_ && !midi().problem().isEmpty()) {
            // Set before the call, so that a notice handler which itself plays a MIDI file does
            // not bring up a second message.
            midiProblemTold_ = true;
            options_.notice(midi().problem());
        }
        return;
    }
    openFiles_[channel] = path;
    // Read now, because the next line gives the pcm away.
    const std::int64_t lengthMs = pcm->durationMs();
    const std::uint64_t serial = start(channel, std::move(pcm));
    if (synchronous) waitFor(serial, lengthMs);
}

void SoundSystem::CloseAllSnd() {
    // Other channels, such as the speech channel "SP", play on.
    for (const char* ch : {"S1", "S2", "S3", "S4"}) stopChannel(QString::fromLatin1(ch));
}

void SoundSystem::playPcm(const QString& channel, std::vector<float> samples, int sampleRate, int channels) {
    openFiles_.erase(channel);
    if (sampleRate <= 0 || channels <= 0) {
        stopChannel(channel);
        return;
    }
    // Drops a partial last frame: 7 samples in stereo become 6, which is 3 frames.
    samples.resize(samples.size() - samples.size() % static_cast<std::size_t>(channels));
    auto pcm = std::make_shared<sound::Pcm>();
    pcm->samples = std::move(samples);
    pcm->rate = sampleRate;
    pcm->channels = channels;
    ensureOutput();
    start(channel, std::move(pcm));
}

std::shared_ptr<sound::PcmStream> SoundSystem::openStream(const QString& channel, int sampleRate, int channels) {
    openFiles_.erase(channel);
    auto stream = std::make_shared<sound::PcmStream>(sampleRate, channels);
    // The caller gets a stream even for an unusable format, never null; its append() then returns
    // false.
    if (!stream->usable()) {
        stopChannel(channel);
        return stream;
    }
    ensureOutput();
    pumpClock();  // time passed before the start does not count against the new sound
    mixer_.play(voiceName(channel), stream);
    return stream;
}

void SoundSystem::stopChannel(const QString& channel) {
    openFiles_.erase(channel);
    mixer_.stop(voiceName(channel));
}

bool SoundSystem::isPlaying(const QString& channel) {
    // Without a device the voices stand still between calls, so a sound that should have ended
    // would still count as playing.
    pumpClock();
    return mixer_.isPlaying(voiceName(channel));
}

QString SoundSystem::openFile(const QString& channel) const {
    auto it = openFiles_.find(channel);
    return it == openFiles_.end() ? QString() : it->second;
}

bool SoundSystem::hasDevice() const { return device_ != nullptr; }

bool SoundSystem::deviceSuspended() const { return device_ && device_->suspended(); }

sound::MidiRenderer& SoundSystem::midi() {
    if (!midi_)
        midi_ = std::make_unique<sound::MidiRenderer>(
            options_.soundFont, options_.midiModules.isEmpty() ? sound::midiModuleCandidates() : options_.midiModules);
    return *midi_;
}

// Called before a sound starts. The first open is the only one tried: if it fails, device_ stays
// null and the clock times the voices from then on. A suspended device is resumed instead, and
// dropped if that fails.
void SoundSystem::ensureOutput() {
    if (triedDevice_) {
        if (device_ && device_->suspended()) {
            if (!device_->resume()) {
                device_.reset();  // gone while suspended: time passes by the clock from here on
                clockLast_ = options_.clock();
                clockRemainder_ = 0;
                return;
            }
        }
        watchIdle();
        return;
    }
    triedDevice_ = true;
    if (options_.useDevice) {
        pumpClock();
        device_ = sound::AudioDevice::open(mixer_, options_.rate, options_.channels, base::executableBaseName());
    }
    // Restarting the count here keeps the time spent opening the device from being charged to the
    // voices.
    clockLast_ = options_.clock();
    clockRemainder_ = 0;
    watchIdle();
}

void SoundSystem::watchIdle() {
    // Restarts the quiet time, so the device is not suspended between this call and the start of
    // the sound.
    lastBusy_ = options_.clock();
    // The look needs the thread's event loop; without one the device stays open as it was.
    if (!device_ || options_.idleSuspendMs <= 0 || !QAbstractEventDispatcher::instance()) return;
    if (!idleTimer_) {
        idleTimer_ = std::make_unique<QTimer>();
        idleTimer_->setInterval(kIdleCheckMs);
        idleTimer_->callOnTimeout([this] { checkIdle(); });
    }
    if (!idleTimer_->isActive()) idleTimer_->start();
}

// Runs on each timer tick. With the default 2000 ms and a look every 250 ms, a device last seen
// busy at 0 is suspended at about 2000; any look that finds a voice sounding starts the count
// again.
void SoundSystem::checkIdle() {
    const std::int64_t now = options_.clock();
    if (!device_ || device_->suspended()) {
        // Nothing is left to watch; watchIdle() starts the timer again once a device is running.
        idleTimer_->stop();
        return;
    }
    if (!mixer_.idle()) {
        lastBusy_ = now;
        return;
    }
    if (now - lastBusy_ < options_.idleSuspendMs) return;
    device_->suspend();
    idleTimer_->stop();
}

void SoundSystem::pumpClock() {
    const std::int64_t now = options_.clock();
    // A live device moves the mixer itself, so advancing it here as well would run the sounds too
    // fast.
    if (device_) {
        if (device_->alive()) return;
        device_.reset();  // the device went away: time passes by the clock from here on
        clockLast_ = now;
        clockRemainder_ = 0;
        return;
    }
    if (now <= clockLast_) return;
    // Counts in thousandths of a frame, so that short steps lose nothing to rounding. At 44100 Hz,
    // 7 ms owe 308700: 308 frames pass and 700 are carried; the next 7 ms owe 309400, giving 309
    // frames and a carry of 400.
    const std::int64_t owed = (now - clockLast_) * outputRate() + clockRemainder_;
    clockLast_ = now;
    clockRemainder_ = owed % 1000;
    if (owed >= 1000) mixer_.advance(static_cast<std::size_t>(owed / 1000));
}

std::uint64_t SoundSystem::start(const QString& channel, std::shared_ptr<const sound::Pcm> pcm) {
    pumpClock();  // time passed before the start does not count against the new sound
    return mixer_.play(voiceName(channel), std::move(pcm));
}

// Watches the serial rather than the channel, so the wait also ends when another sound takes the
// channel over. A 1500 ms sound is waited for at most 3500 ms, and a serial of 0 means nothing was
// started.
void SoundSystem::waitFor(std::uint64_t serial, std::int64_t lengthMs) {
    if (serial == 0) return;
    const auto maxMs =
        static_cast<int>(std::min<std::int64_t>(lengthMs + kWaitMarginMs, std::numeric_limits<int>::max()));
    options_.wait(
        [this, serial] {
            // Without a device this call is what moves the sound towards its end; leaving it out
            // would make the wait run to its limit.
            pumpClock();
            return !mixer_.isActive(serial);
        },
        maxMs);
}

}  // namespace fb::sound
