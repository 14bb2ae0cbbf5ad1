#pragma once
// The sound channels of the program (module mdlSndAPI): sound files played on the named channels
// "S1" to "S4", plus PCM channels for the speech engine, all mixed into one audio output.
// A new sound on a channel cuts off the old one; channels are independent of each other.
// Without an audio device every sound is silent but still lasts its length. The device is opened at
// the first sound and suspended (closed, so that nothing is mixed or sent) once nothing has sounded
// for a while; the next sound opens it again before it starts.

#include "base/SoundPlayer.h"
#include "sound/Mixer.h"

#include <QString>
#include <QStringList>

class QTimer;

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace fb::sound {
class MidiRenderer;
class AudioDevice;

class SoundSystem final : public base::SoundPlayer {
public:
    // Waits on the user-interface thread until done() holds or maxMs passed (base::waitUntil).
    using WaitFn = std::function<void(const std::function<bool()>& done, int maxMs)>;
    // A monotonic clock in milliseconds; times the voices while there is no audio device.
    using ClockFn = std::function<std::int64_t()>;

    struct Options {
        bool useDevice = true;  // false: never open an audio device (voices are timed by the clock)
        QString soundFont = QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");
        WaitFn wait;       // empty: base::waitUntil
        ClockFn clock;     // empty: the steady clock
        int rate = 48000;  // wished output format; the device may choose another
        int channels = 2;
        int idleSuspendMs = 2000;  // quiet time before the device is suspended; 0: never
        QStringList midiModules;   // where the MIDI module may be, first to last; empty: sound::midiModuleCandidates()
        // Told once why MIDI files cannot sound (the MIDI module is missing); empty: standard error.
        std::function<void(const QString&)> notice;
    };

    enum class SoundType { None, Wave, Midi };

    // The channel the speech engine speaks on; it mixes with the sound channels.
    static QString speechChannel() { return QStringLiteral("SP"); }

    SoundSystem();
    explicit SoundSystem(Options options);
    ~SoundSystem() override;
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // Plays the file at path on channel. An empty path or a missing file does nothing (a sound on
    // the channel plays on); otherwise the channel's sound stops, and a WAV or MID file (by the last
    // three characters of the path, in any case) starts from its beginning. Synchronous returns when
    // it has ended. Damaged files and a missing device are silent and never reported; a missing MIDI
    // module is silent too, and said once through Options::notice.
    // A relative path names a file of the relative folder first, else one of the working folder.
    void PlaySnd(const QString& path, const QString& channel, bool synchronous) override;
    // The settings file's folder, so that the program may be started from anywhere.
    void setRelativeFolder(const QString& folder) { relativeFolder_ = folder; }
    // Stops and closes channels S1, S2, S3 and S4.
    void CloseAllSnd();

    // Plays interleaved float PCM (any rate and channel count) on channel, cutting off what it played.
    void playPcm(const QString& channel, std::vector<float> samples, int sampleRate, int channels);
    // Starts a sound on channel that plays while it is still being produced, cutting off what the
    // channel played. The producer appends to the stream from any thread and closes it at the end;
    // stopping the channel, or another sound on it, cuts the stream off (its append then fails).
    std::shared_ptr<sound::PcmStream> openStream(const QString& channel, int sampleRate, int channels);
    void stopChannel(const QString& channel) override;
    bool isPlaying(const QString& channel) override;

    // The type PlaySnd gives path: the last three characters, upper-cased and trimmed.
    static SoundType soundType(const QString& path);
    // The channel's device name: the executable's base name followed by the channel ("fareboardS1").
    static QString alias(const QString& channel);
    // The file open on the channel (empty when closed); it stays open after the sound has ended.
    QString openFile(const QString& channel) const;

    bool hasDevice() const;
    // True while the device is open but suspended for want of anything to play.
    bool deviceSuspended() const;
    int outputRate() const { return mixer_.outRate(); }
    int outputChannels() const { return mixer_.outChannels(); }
    // The mixer itself, for the audio callback and for tests that pull samples by hand.
    sound::Mixer& mixer() { return mixer_; }
    // The MIDI renderer (loads the soundfont at its first use).
    sound::MidiRenderer& midi();

private:
    void ensureOutput();
    void watchIdle();
    void checkIdle();
    void pumpClock();
    void waitFor(std::uint64_t serial, std::int64_t lengthMs);
    std::uint64_t start(const QString& channel, std::shared_ptr<const sound::Pcm> pcm);

    Options options_;
    QString relativeFolder_;
    sound::Mixer mixer_;
    std::unique_ptr<sound::MidiRenderer> midi_;
    std::unique_ptr<sound::AudioDevice> device_;
    bool triedDevice_ = false;
    std::unique_ptr<QTimer> idleTimer_;  // runs only while the device is open and not suspended
    std::int64_t lastBusy_ = 0;
    // Time kept without a device: the clock when the mixer was last moved on, and the frames
    // owed to it below one whole frame.
    std::int64_t clockLast_ = 0;
    std::int64_t clockRemainder_ = 0;
    std::map<QString, QString> openFiles_;
    bool midiProblemTold_ = false;
};

}  // namespace fb::sound
