#pragma once
// A voice made of a speech::Synthesizer: each utterance is synthesised whole away from the UI thread,
// or found in the synthesis cache where what was made before is kept across runs, and played on its
// sound channel through the PCM sink, one after another in the order given.
//
// A line longer than a piece (speech::speechPieces) is made and kept piece by piece, the first
// first: with a sink that streams, its first piece plays as soon as it is made (or found kept) and
// the others follow it on the same sound while it plays, joined without a gap or a click
// (speech::shapeForJoin); without one, the pieces are joined and played whole once all are made.
//
// Lines asked for ahead of need (prepare) are made by a few workers of their own, the first asked
// first, and kept in the cache, so that saying one of them later plays at once. A line said before
// it is made is made at once on a worker that makes nothing ahead: the workers making ahead give
// way (their line is made again later) and wait while it is made; a said line that a worker is
// making ahead at that moment is waited for instead of made twice.
//
// A Japanese utterance's synthesizer is given speech::spokenForm of its spoken text with the user's
// words. The synthesizer is made by its factory on a worker at its first need, so that making it
// costs the UI thread nothing; when it cannot be made, unavailable() says why, once, and every
// utterance finishes unsaid. The UI thread never waits: every call returns at once.

#include "announce/PcmSink.h"
#include "announce/VoiceSettings.h"
#include "speech/SpeechEngine.h"
#include "speech/SpokenText.h"
#include "speech/SynthesisCache.h"
#include "speech/Synthesizer.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QString>

#include <atomic>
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

class SynthesizedSpeech final : public speech::SpeechEngine, public AdjustableVoice {
    Q_OBJECT
public:
    // The synthesizer, or null with the reason in *error; called once, on a worker.
    using Factory = std::function<std::shared_ptr<const speech::Synthesizer>(QString* error)>;

    static constexpr int kMaxAheadWorkers = 4;

    struct Options {
        QString channel = QStringLiteral("TTS");
        VoiceStore::Place voiceStore;
        // Where what is made is kept; null: nothing is kept, and nothing is made ahead.
        std::shared_ptr<speech::SynthesisCache> cache;
        // The user's words 「ことば」, asked on the UI thread whenever lines are said or prepared.
        std::function<std::vector<speech::Phrase>()> userWords;
        // Workers that make lines ahead of need, 1..kMaxAheadWorkers.
        int aheadWorkers = 1;
    };

    SynthesizedSpeech(PcmSink sink, Factory make, Options options);
    SynthesizedSpeech(PcmSink sink, std::shared_ptr<const speech::Synthesizer> synthesizer, Options options);
    ~SynthesizedSpeech() override;

    Id say(const speech::Utterance& u) override;
    void cut() override;
    bool speaking() const override { return current_ != 0 || !queue_.empty(); }
    void showAdjustDialog(QWidget* owner, const QString& title) override;
    void prepare(const std::vector<speech::Utterance>& lines) override;

    VoiceSettings voiceSettings() const override { return store_.get(); }
    // Stored at once; the lines prepared are made again for the new voice.
    void setVoiceSettings(const VoiceSettings& v) override;
    Id sayWith(const QString& text, const VoiceSettings& v) override;
    void silence() override { cut(); }

    QString channel() const { return options_.channel; }
    // Lines asked for ahead are still to be made (or being made).
    bool preparing() const;

    // What the synthesizer is given for u: a Japanese utterance's spoken form with words, else its
    // spoken text as it is. An utterance without a language is in the synthesizer's.
    static QString synthesizerText(const speech::Utterance& u, const std::vector<speech::Phrase>& words,
                                   const QString& synthesizerLanguage = QStringLiteral("ja"));

signals:
    // The synthesizer could not be made; said once.
    void unavailable(const QString& why);
    // Every line asked for ahead is made or found made.
    void prepared();

private:
    using Words = std::shared_ptr<const std::vector<speech::Phrase>>;
    struct Queued {
        Id id = 0;
        speech::Utterance utterance;
        VoiceSettings voice;
    };
    // A line to make now, for the utterance being said.
    // The stream a long line's pieces go to, opened on the UI thread with its first piece.
    struct StreamSlot {
        PcmStreamWriter writer;
        bool refused = false;  // not opened: the line was cut or ended before
    };
    struct SayJob {
        std::uint64_t generation = 0;
        speech::Utterance utterance;
        Words words;
        VoiceSettings voice;
        std::shared_ptr<std::atomic<bool>> cancel;
    };
    // A line to make ahead.
    struct AheadJob {
        std::uint64_t batch = 0;
        speech::Utterance utterance;
        Words words;
        VoiceSettings voice;
    };
    // A line a worker is making ahead now.
    struct InFlight {
        QByteArray key;
        std::atomic<bool> cancel{false};
    };
    struct Made {
        QByteArray key;
        std::shared_ptr<const speech::Pcm> pcm;
    };

    void startThreads();
    void runSay();
    // The sound of one piece for the said line: kept, made lately, being made ahead, or made now;
    // null when it was called off or could not be made.
    std::shared_ptr<speech::Pcm> obtain(const SayJob& job, const speech::Synthesizer& synth, const QString& text);
    // Says a line of several pieces through a stream; false when its first piece was not handed on.
    bool streamPieces(const SayJob& job, const speech::Synthesizer& synth, const QStringList& pieces);
    void runAhead();
    // The synthesizer, made at the first call; null when it cannot be.
    std::shared_ptr<const speech::Synthesizer> synthesizer();
    // The sound of key made lately, kept here or in the cache. Under mutex_ for the first.
    std::shared_ptr<const speech::Pcm> recentLocked(const QByteArray& key) const;
    void remember(const QByteArray& key, std::shared_ptr<const speech::Pcm> pcm);
    Words words() const;

    Id enqueue(const speech::Utterance& u, const VoiceSettings& voice);
    void advance();
    void start(Queued q);
    void deliver(std::uint64_t generation, std::shared_ptr<speech::Pcm> pcm);
    void deliverFirst(std::uint64_t generation, std::shared_ptr<speech::Pcm> pcm, std::shared_ptr<StreamSlot> slot);
    void streamClosed(std::uint64_t generation, qint64 ms);
    void poll();
    void end();
    void settle();

    PcmSink sink_;
    Options options_;
    VoiceStore store_;
    Factory make_;

    // UI thread.
    std::deque<Queued> queue_;
    Id lastId_ = 0;
    Id current_ = 0;
    bool busy_ = false;
    bool playing_ = false;
    QTimer* poll_ = nullptr;
    QDeadlineTimer ends_;
    QElapsedTimer streamStart_;
    std::shared_ptr<std::atomic<bool>> currentCancel_;
    std::vector<speech::Utterance> lastPrepared_;
    std::atomic<std::uint64_t> generation_{0};

    // Shared with the workers, under mutex_.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    std::optional<SayJob> sayJob_;
    bool sayBusy_ = false;  // the say worker makes a line: the ahead workers wait
    std::deque<AheadJob> ahead_;
    int aheadBusy_ = 0;  // ahead workers with a line taken
    std::uint64_t batch_ = 0;
    bool aheadOwed_ = false;  // prepared() is owed once everything asked ahead is made
    std::vector<std::shared_ptr<InFlight>> inFlight_;
    std::deque<Made> recent_;  // the last few made, for a say that waited on an ahead worker

    std::mutex makeMutex_;
    std::shared_ptr<const speech::Synthesizer> synthesizer_;
    bool tried_ = false;

    std::thread sayThread_;
    std::vector<std::thread> aheadThreads_;
};

}  // namespace fb::announce
