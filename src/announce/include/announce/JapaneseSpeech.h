#pragma once
// The Japanese voice: MeCab turns the text into its kana reading (unless the utterance brings its
// own), espeak-ng's Japanese voice synthesises it on a worker thread, and the samples are played
// on a sound channel of their own (so that they mix with the chimes) through an injected PCM sink,
// piece by piece as they are made, so that a long announcement starts as soon as a short one. The
// UI thread never waits. Utterances are said one after another in the order given; each is said
// as Japanese, whatever its language (the voices choose the engine).

#include "announce/PcmSink.h"
#include "announce/VoiceSettings.h"
#include "speech/SpeechEngine.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QSettings>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QTimer;

namespace fb::announce {

class KanaReading;

class JapaneseSpeech final : public speech::SpeechEngine, public AdjustableVoice {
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
    // missing. Engines on the speech library take turns on it: it has one synthesiser per process.
    static std::unique_ptr<JapaneseSpeech> create(PcmSink sink, Options options, QString* error = nullptr);
    static std::unique_ptr<JapaneseSpeech> create(PcmSink sink, QString* error = nullptr) {
        return create(std::move(sink), Options(), error);
    }
    ~JapaneseSpeech() override;
    // Whether create() can be expected to succeed: the speech library's data and the reading
    // dictionary are there. Cheap: neither is loaded (see LazySpeech).
    static bool present(const Options& options, QString* error = nullptr);

    Id say(const speech::Utterance& u) override;
    void cut() override;
    bool speaking() const override { return current_ != 0 || !queue_.empty(); }
    void showAdjustDialog(QWidget* owner, const QString& title) override;

    // Cuts what is being said and says text with the given voice instead of the stored one (the
    // dialog's test button).
    Id sayWith(const QString& text, const VoiceSettings& voice) override;
    void silence() override { cut(); }

    VoiceSettings voiceSettings() const override { return store_.get(); }
    void setVoiceSettings(const VoiceSettings& v) override { store_.set(v); }  // stored at once

    QString reading(const QString& text);
    // The whole announcement at once, on the calling thread (tools and tests).
    std::vector<float> synthesize(const QString& text, std::optional<VoiceSettings> voice = {});
    int sampleRate() const { return sampleRate_; }
    QString channel() const { return options_.channel; }

private:
    struct Queued {
        Id id = 0;
        speech::Utterance utterance;
        VoiceSettings voice;
    };
    struct Job {
        std::uint64_t generation = 0;
        QString text;
        QString reading;  // empty: from the text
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
    Rendered render(const QString& text, const QString& reading, const VoiceSettings& voice, std::uint64_t generation,
                    bool live, const PcmStreamWriter* stream = nullptr);
    Id enqueue(const speech::Utterance& u, const VoiceSettings& voice);
    // Starts the head of the queue when nothing is being said; idle() once everything is said.
    void advance();
    void start(Queued q);
    void deliver(std::uint64_t generation, std::vector<float> samples);
    // The stream of this announcement is complete: count samples, the first of them made at firstAt.
    void streamEnded(std::uint64_t generation, std::size_t count, std::chrono::steady_clock::time_point firstAt);
    void poll();
    // What is being said has ended (played out, or nothing to play).
    void end();
    void settle();

    PcmSink sink_;
    Options options_;
    std::unique_ptr<KanaReading> reading_;
    VoiceStore store_;
    int sampleRate_;
    std::deque<Queued> queue_;
    Id lastId_ = 0;
    Id current_ = 0;     // being said
    bool busy_ = false;  // idle() is owed once nothing is being said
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

}  // namespace fb::announce
