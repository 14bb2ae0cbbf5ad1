#pragma once
// The speech engine of the tape: MeCab turns the text into its kana reading, espeak-ng's Japanese
// voice synthesises it on a worker thread, and the samples are played on a sound channel of their
// own (so that they mix with the chimes) through an injected PCM sink, piece by piece as they are
// made, so that a long announcement starts as soon as a short one. The UI thread never waits.

#include "announce/SpeechEngine.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QSettings>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QTimer;

namespace fb {

class KanaReading;

// A sound that plays while it is being made; append and close are called on the synthesis thread.
struct PcmStreamWriter {
    std::function<bool(std::vector<float> samples)> append;  // false: cut off, make no more
    std::function<void()> close;                              // all of it has been appended
    explicit operator bool() const { return append && close; }
};

// Where the synthesised sound goes; called on the UI thread only (but for the stream's writer).
struct PcmSink {
    std::function<void(const QString& channel, std::vector<float> samples, int rate, int channels)> playPcm;
    std::function<void(const QString& channel)> stopChannel;
    std::function<bool(const QString& channel)> isPlaying;  // null: the length of the sound decides
    // Starts a sound on channel that is played as its samples come; null (or an empty writer):
    // the announcement is synthesised whole and handed to playPcm.
    std::function<PcmStreamWriter(const QString& channel, int rate, int channels)> openStream;
};

// The voice as the adjustment dialog sets it; kept per user, not in the program's settings file.
struct VoiceSettings {
    int rate = 175;    // words per minute, 80..450
    int pitch = 50;    // 0..100
    int volume = 100;  // 0..200
    bool operator==(const VoiceSettings&) const = default;
    VoiceSettings clamped() const;
};

class JapaneseSpeech final : public QObject, public SpeechEngine {
    Q_OBJECT
public:
    struct Options {
        QString voice = QStringLiteral("ja");
        QString dictionaryDir;  // empty: found in the usual places
        QString channel = QStringLiteral("TTS");
        QString settingsOrganization = QStringLiteral("fareboard");
        QString settingsApplication = QStringLiteral("speech");
        QString settingsFile;  // not empty: an INI file in place of the per-user store
        // Called on the synthesis thread when the first samples of an announcement exist.
        std::function<void()> onFirstSamples;
    };

    // Null, with the reason in *error, when the speech library, the voice or the dictionary is
    // missing. One engine at a time per process: the speech library keeps global state.
    static std::unique_ptr<JapaneseSpeech> create(PcmSink sink, Options options, QString* error = nullptr);
    static std::unique_ptr<JapaneseSpeech> create(PcmSink sink, QString* error = nullptr) {
        return create(std::move(sink), Options(), error);
    }
    ~JapaneseSpeech() override;
    // Whether create() can be expected to succeed: the speech library's data and the reading
    // dictionary are there. Cheap: neither is loaded (see LazySpeech).
    static bool present(const Options& options, QString* error = nullptr);

    void speak(const QString& text) override;
    void stop() override;
    std::int32_t state() const override { return speaking_ ? kSpeaking : kIdle; }
    void showAdjustDialog(QWidget* owner, const QString& title) override;

    // Speaks with the given voice instead of the stored one (the dialog's test button).
    void speakWith(const QString& text, const VoiceSettings& voice);

    VoiceSettings voiceSettings() const;
    void setVoiceSettings(const VoiceSettings& v);  // stored at once

    QString reading(const QString& text);
    // The whole announcement at once, on the calling thread (tools and tests).
    std::vector<float> synthesize(const QString& text, std::optional<VoiceSettings> voice = {});
    int sampleRate() const { return sampleRate_; }
    QString channel() const { return options_.channel; }

signals:
    // The announcement has ended or was cut off.
    void finished();

private:
    struct Job {
        std::uint64_t generation = 0;
        QString text;
        VoiceSettings voice;
        PcmStreamWriter stream;  // empty: whole, through playPcm
    };
    struct Rendered {
        std::vector<float> samples;  // whole renders only
        std::size_t count = 0;       // samples made
        std::chrono::steady_clock::time_point firstAt{};
    };

    JapaneseSpeech(PcmSink sink, Options options, std::unique_ptr<KanaReading> reading, int rate);
    void run();
    // live: cut off by stop() and reported to onFirstSamples. With a stream, every piece goes
    // there as it is made instead of being collected.
    Rendered render(const QString& text, const VoiceSettings& voice, std::uint64_t generation, bool live,
                    const PcmStreamWriter* stream = nullptr);
    void deliver(std::uint64_t generation, std::vector<float> samples);
    // The stream of this announcement is complete: count samples, the first of them made at firstAt.
    void streamEnded(std::uint64_t generation, std::size_t count, std::chrono::steady_clock::time_point firstAt);
    void poll();
    void end();
    std::unique_ptr<QSettings> store() const;

    PcmSink sink_;
    Options options_;
    std::unique_ptr<KanaReading> reading_;
    // What was set when the store could not take it: the voice still holds for this run.
    std::optional<VoiceSettings> unstored_;
    int sampleRate_;
    bool speaking_ = false;
    bool playing_ = false;
    QTimer* poll_ = nullptr;
    QDeadlineTimer ends_;

    std::atomic<std::uint64_t> generation_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> pending_;
    bool quit_ = false;
    std::thread worker_;
};

}  // namespace fb
