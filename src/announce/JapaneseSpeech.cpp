/*
 * Speaks Japanese text through MeCab and espeak-ng on one channel of a PcmSink. The object's own
 * thread keeps a queue and one current line; a worker thread takes one pending Job at a time,
 * renders it and posts the result back through the event loop. The generation counter ties the two
 * together: start() and cut() raise it, and a result with an older number is dropped. A sink that
 * can open streams gets each piece as it is synthesized, else the whole sound is handed over at
 * once. A timer finds the end of the sound, and end() then starts the next queued line.
 */
#include "announce/JapaneseSpeech.h"

#include "announce/KanaReading.h"
#include "announce/SpeechAdjustDialog.h"

#include "EspeakLibrary.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace fb::announce {
namespace {

// Longer than any announcement; keeps a runaway row from filling memory.
constexpr int kMaxSeconds = 300;
// The end of a sound is noticed up to this much late. Twice this is added to computed playing
// times as a margin.
constexpr int kPollMs = 40;
// The voice opens a sentence with up to some 40 ms of silence; it is left out, so that the first
// sound comes that much sooner after the press. Below about -60 dBFS counts as silence.
constexpr int kSilentSample = 32;

// Collects the samples of one synthesis for render(), on the thread that called it. Exactly one of
// the two targets is used: with a stream set, out stays empty.
struct SynthContext final : espeak::EspeakListener {
    std::vector<float>* out = nullptr;        // whole: every sample is collected here
    const PcmStreamWriter* stream = nullptr;  // else each piece goes to the stream as it comes
    std::size_t count = 0;
    std::chrono::steady_clock::time_point firstAt{};
    const std::atomic<std::uint64_t>* generation = nullptr;  // null: never cut off
    std::uint64_t mine = 0;
    const std::function<void()>* onFirst = nullptr;
    size_t limit = 0;

    // Quiet samples are skipped until the first loud one has been kept; later silence passes
    // unchanged. If the first 120 of 500 samples are quiet, from becomes 120 and count 380. A
    // piece that is quiet throughout leaves count at 0, so the skipping goes on in the next piece.
    bool take(const short* wav, int n) override {
        if (generation && generation->load() != mine) return false;
        int from = 0;
        if (count == 0)
            while (from < n && std::abs(static_cast<int>(wav[from])) <= kSilentSample) ++from;
        if (from < n) {
            const bool first = count == 0;
            if (first) firstAt = std::chrono::steady_clock::now();
            const auto k = static_cast<size_t>(n - from);
            if (stream) {
                std::vector<float> piece(k);
                for (size_t i = 0; i < k; ++i)
                    piece[i] = static_cast<float>(wav[from + static_cast<int>(i)]) / 32768.0f;
                if (!stream->append(std::move(piece))) return false;
            } else {
                for (int i = from; i < n; ++i) out->push_back(static_cast<float>(wav[i]) / 32768.0f);
            }
            count += k;
            // Called once per line, on the worker thread, when the first samples have already been
            // handed on.
            if (first && onFirst && *onFirst) (*onFirst)();
            // Tested after the piece was taken, so the sound can pass the limit by part of one
            // piece.
            if (count >= limit) return false;
        }
        return true;
    }
};

espeak::Library& library() { return espeak::library(); }

}  // namespace

// Looks for files only: it chooses no voice and opens no dictionary, so create() can still fail
// after this returned true.
bool JapaneseSpeech::present(const Options& options, QString* error) {
    if (!espeak::dataPresent()) {
        if (error) *error = QStringLiteral("espeak-ng: no data");
        return false;
    }
    const QString dictionary = options.dictionaryDir.isEmpty() ? KanaReading::findDictionary() : options.dictionaryDir;
    if (dictionary.isEmpty() || !QFileInfo::exists(QDir(dictionary).filePath(QStringLiteral("sys.dic")))) {
        if (error) *error = QStringLiteral("MeCab dictionary not found");
        return false;
    }
    return true;
}

std::unique_ptr<JapaneseSpeech> JapaneseSpeech::create(PcmSink sink, Options options, QString* error) {
    espeak::Library& lib = library();
    if (!lib.ok) {
        if (error) *error = lib.error;
        return nullptr;
    }
    {
        // The voice is a state of the shared library, so it is changed only under the library's
        // mutex. render() chooses it again before each synthesis; here the call just shows early
        // that the voice can be had.
        const std::lock_guard lock(lib.mutex);
        if (!lib.useVoice(options.voice)) {
            if (error) *error = QStringLiteral("espeak-ng: no voice ") + options.voice;
            return nullptr;
        }
    }
    std::unique_ptr<KanaReading> reading = KanaReading::open(options.dictionaryDir, error);
    if (!reading) return nullptr;
    if (!sink.playPcm) {
        if (error) *error = QStringLiteral("no sound output");
        return nullptr;
    }
    return std::unique_ptr<JapaneseSpeech>(
        new JapaneseSpeech(std::move(sink), std::move(options), std::move(reading), lib.sampleRate));
}

// store_ is built from options_, as the parameter has been moved from by then; options_ must
// therefore be declared before store_ in the class.
JapaneseSpeech::JapaneseSpeech(PcmSink sink, Options options, std::unique_ptr<KanaReading> reading, int rate)
    : sink_(std::move(sink)), options_(std::move(options)), reading_(std::move(reading)),
      store_(VoiceStore::Place{options_.settingsOrganization, options_.settingsApplication, options_.settingsFile}),
      sampleRate_(rate) {
    poll_ = new QTimer(this);
    poll_->setInterval(kPollMs);
    connect(poll_, &QTimer::timeout, this, &JapaneseSpeech::poll);
    // Started last, because run() uses the fields set up above.
    worker_ = std::thread([this] { run(); });
}

// Raising the generation makes take() refuse the next piece, which cuts a running synthesis short.
// quit_ is set under the mutex so that a worker about to wait cannot miss it. The worker is joined
// before the members it uses go away, and calls it had posted are dropped by Qt together with this
// object.
JapaneseSpeech::~JapaneseSpeech() {
    ++generation_;
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
        pending_.reset();
    }
    wake_.notify_all();
    worker_.join();
    if (playing_ && sink_.stopChannel) sink_.stopChannel(options_.channel);
}

JapaneseSpeech::Id JapaneseSpeech::say(const speech::Utterance& u) { return enqueue(u, voiceSettings()); }

// Drops whatever is being said or queued, unlike say(), which puts its line behind the others.
JapaneseSpeech::Id JapaneseSpeech::sayWith(const QString& text, const VoiceSettings& voice) {
    cut();
    return enqueue(speech::Utterance{text, QStringLiteral("ja"), {}}, voice);
}

// Returns 0 for a silent utterance, and no signal follows for it. The voice is fixed here, so a
// later change of settings does not touch lines already queued.
JapaneseSpeech::Id JapaneseSpeech::enqueue(const speech::Utterance& u, const VoiceSettings& voice) {
    if (u.silent()) return 0;
    const Id id = ++lastId_;
    queue_.push_back(Queued{id, u, clamped(voice)});
    busy_ = true;
    advance();
    return id;
}

// The new generation makes results of earlier lines stale before this one is handed over. The
// stream is opened on this thread and its writer moves to the worker with the job; an empty writer
// makes run() collect the whole sound for deliver().
void JapaneseSpeech::start(Queued q) {
    current_ = q.id;
    const std::uint64_t g = ++generation_;
    Job job{g, q.utterance.text, q.utterance.hasReading() ? q.utterance.reading : QString(), q.voice, {}};
    if (sink_.openStream) job.stream = sink_.openStream(options_.channel, sampleRate_, 1);
    if (job.stream) {
        // The channel plays from now on, silent until the first piece comes.
        playing_ = true;
        // The length is unknown until the synthesis is over; streamEnded() then puts in the real
        // time.
        ends_ = QDeadlineTimer(QDeadlineTimer::Forever);
        poll_->start();
    }
    {
        const std::lock_guard lock(mutex_);
        pending_ = std::move(job);
    }
    wake_.notify_one();
}

void JapaneseSpeech::advance() {
    if (current_ == 0 && !queue_.empty()) {
        Queued q = std::move(queue_.front());
        queue_.pop_front();
        start(std::move(q));
    }
    settle();
}

// Emits idle once for each busy stretch: enqueue() sets busy_, and it is cleared here before the
// signal, so a slot may start a new line.
void JapaneseSpeech::settle() {
    if (busy_ && !speaking()) {
        busy_ = false;
        emit idle();
    }
}

// Ends the current line and all queued ones: with 5 being said and 6 and 7 waiting, finished comes
// for 5, 6 and 7 in that order. The ids are copied and the state cleared before the first signal,
// since a slot may call say() and change the queue.
void JapaneseSpeech::cut() {
    ++generation_;
    {
        const std::lock_guard lock(mutex_);
        pending_.reset();
    }
    if (playing_ && sink_.stopChannel) sink_.stopChannel(options_.channel);
    poll_->stop();
    playing_ = false;
    std::vector<Id> ended;
    if (current_ != 0) ended.push_back(current_);
    for (const Queued& q : queue_) ended.push_back(q.id);
    current_ = 0;
    queue_.clear();
    for (Id id : ended) emit finished(id);
    settle();
}

void JapaneseSpeech::end() {
    poll_->stop();
    playing_ = false;
    // Cleared before the signal, so that a slot calling say() finds no line in progress.
    const Id done = std::exchange(current_, 0);
    if (done != 0) emit finished(done);
    advance();
}

void JapaneseSpeech::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || pending_.has_value(); });
            if (quit_) return;
            job = std::move(*pending_);
            pending_.reset();
        }
        // The line may have been cut between being queued and being taken.
        if (job.generation != generation_.load()) continue;
        if (job.stream) {
            const Rendered r = render(job.text, job.reading, job.voice, job.generation, true, &job.stream);
            // Closed for a stale or empty result too, before the check below can skip the rest.
            job.stream.close();
            if (job.generation != generation_.load()) continue;
            // Queue, timer and playing state belong to the object's thread, so the worker only
            // posts to it. The generation goes along, as a cut may still come before the call is
            // run.
            QMetaObject::invokeMethod(
                this, [this, g = job.generation, n = r.count, at = r.firstAt] { streamEnded(g, n, at); },
                Qt::QueuedConnection);
            continue;
        }
        // Held by pointer, so that copying the posted function does not copy the samples.
        auto samples = std::make_shared<std::vector<float>>(
            render(job.text, job.reading, job.voice, job.generation, true).samples);
        if (job.generation != generation_.load()) continue;
        QMetaObject::invokeMethod(
            this, [this, g = job.generation, samples] { deliver(g, std::move(*samples)); }, Qt::QueuedConnection);
    }
}

// A given reading is spoken as it is; otherwise the text goes through toKana(). With live false
// the synthesis ignores the generation and calls no onFirstSamples. The limit is in samples: at a
// rate of 22050 it is 22050 * 300 = 6615000.
JapaneseSpeech::Rendered JapaneseSpeech::render(const QString& text, const QString& reading, const VoiceSettings& voice,
                                                std::uint64_t generation, bool live, const PcmStreamWriter* stream) {
    Rendered out;
    const QByteArray utf8 = (reading.isEmpty() ? reading_->toKana(text) : reading).toUtf8();
    if (utf8.trimmed().isEmpty()) return out;
    SynthContext ctx;
    ctx.out = &out.samples;
    ctx.stream = stream;
    ctx.generation = live ? &generation_ : nullptr;
    ctx.mine = generation;
    ctx.onFirst = live ? &options_.onFirstSamples : nullptr;
    ctx.limit = static_cast<size_t>(sampleRate_) * kMaxSeconds;
    espeak::Library& lib = library();
    const std::lock_guard lock(lib.mutex);
    // Chosen again under the lock, as another user of the library may have changed it since. The
    // lock is held through the synthesis.
    if (!lib.useVoice(options_.voice)) return {};
    const bool ok = lib.synthesize(utf8, voice.rate, voice.pitch, voice.volume, ctx);
    out.count = ctx.count;
    out.firstAt = ctx.firstAt;
    if (!ok) out.samples.clear();
    return out;
}

// Puts the real end in place of the endless deadline. For 44100 samples at a rate of 22050 the
// length is 2000 ms; if the first came 500 ms ago, 1500 + 80 = 1580 ms remain. A synthesis slower
// than the sound would give a negative rest, which counts as 0.
void JapaneseSpeech::streamEnded(std::uint64_t generation, std::size_t count,
                                 std::chrono::steady_clock::time_point firstAt) {
    if (generation != generation_.load() || current_ == 0) return;
    if (count == 0) {
        end();
        return;
    }
    // Without a way to ask the player, the announcement ends when its sound has had time to play.
    using namespace std::chrono;
    const qint64 lengthMs = static_cast<qint64>(count) * 1000 / sampleRate_;
    const qint64 sinceFirst = duration_cast<milliseconds>(steady_clock::now() - firstAt).count();
    ends_ = QDeadlineTimer(std::max<qint64>(lengthMs - sinceFirst, 0) + 2 * kPollMs);
}

// An empty result still ends the line, so the queue moves on after a failure. 33075 samples at a
// rate of 22050 give 1500 ms and a deadline of 1580 ms. The length is taken before the samples are
// moved to the sink.
void JapaneseSpeech::deliver(std::uint64_t generation, std::vector<float> samples) {
    if (generation != generation_.load() || current_ == 0) return;
    if (samples.empty()) {
        end();
        return;
    }
    const qint64 ms = static_cast<qint64>(samples.size()) * 1000 / sampleRate_;
    playing_ = true;
    ends_ = QDeadlineTimer(ms + 2 * kPollMs);
    sink_.playPcm(options_.channel, std::move(samples), sampleRate_, 1);
    poll_->start();
}

// A sink that can tell whether it plays is asked; the deadline counts only for one that cannot.
void JapaneseSpeech::poll() {
    const bool done = sink_.isPlaying ? !sink_.isPlaying(options_.channel) : ends_.hasExpired();
    if (done) end();
}

void JapaneseSpeech::showAdjustDialog(QWidget* owner, const QString& title) {
    SpeechAdjustDialog dialog(*this, owner);
    dialog.setWindowTitle(title);
    dialog.exec();
}

QString JapaneseSpeech::reading(const QString& text) { return reading_->toKana(text); }

// Runs on the calling thread and blocks until done, waiting first for any synthesis that holds the
// library. It is not stopped by cut(), and generation 0 has no meaning here.
std::vector<float> JapaneseSpeech::synthesize(const QString& text, std::optional<VoiceSettings> voice) {
    return render(text, {}, voice ? clamped(*voice) : voiceSettings(), 0, false).samples;
}

}  // namespace fb::announce
