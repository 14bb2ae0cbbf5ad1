/*
 * Speaks lines through a speech::Synthesizer, kept responsive by a cache and by making expected
 * lines ahead. The object's thread holds the queue and the playing state; one say thread makes the
 * current line, and ahead workers fill the cache while nothing is being said. mutex_ guards the
 * jobs, the pieces in work and the recent sounds, and all waits share wake_. Results come back as
 * posted calls carrying a generation, and stale ones are dropped. A line of several pieces is
 * streamed if the sink can do so, so it starts once its first piece is made.
 */
#include "announce/SynthesizedSpeech.h"

#include "announce/SpeechAdjustDialog.h"
#include "speech/SpeechPieces.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace fb::announce {
namespace {

constexpr int kPollMs = 40;
// Lines made lately kept in memory beside the cache: enough for a said line that waited on the
// worker making it ahead, and for one whose cache entry could not be written.
constexpr std::size_t kRecentLines = 4;

// Only the part before the first hyphen counts, in any case: "ja-JP" and "JA" match, "en-JP" does
// not.
bool japanese(const QString& language) {
    return language.section(QLatin1Char('-'), 0, 0).compare(QStringLiteral("ja"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Starts no thread and makes no synthesizer; both wait for the first line said or prepared.
SynthesizedSpeech::SynthesizedSpeech(PcmSink sink, Factory make, Options options)
    : sink_(std::move(sink)), options_(std::move(options)), store_(options_.voiceStore), make_(std::move(make)) {
    options_.aheadWorkers = std::clamp(options_.aheadWorkers, 1, kMaxAheadWorkers);
    poll_ = new QTimer(this);
    poll_->setInterval(kPollMs);
    connect(poll_, &QTimer::timeout, this, &SynthesizedSpeech::poll);
}

// Wraps a ready synthesizer as a factory, so both constructors share one path. A null pointer is
// thus reported through unavailable at first use, not here.
SynthesizedSpeech::SynthesizedSpeech(PcmSink sink, std::shared_ptr<const speech::Synthesizer> synthesizer,
                                     Options options)
    : SynthesizedSpeech(
          std::move(sink),
          [s = std::move(synthesizer)](QString* error) {
              if (!s && error) *error = QStringLiteral("音声合成がありません。");
              return s;
          },
          std::move(options)) {}

// The cancel flags ask running syntheses to stop, and the wake reaches workers waiting for a job,
// a piece or a stream. All threads are joined before the members they use are destroyed.
SynthesizedSpeech::~SynthesizedSpeech() {
    ++generation_;
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
        if (sayJob_) sayJob_->cancel->store(true);
        for (const auto& f : inFlight_) f->cancel.store(true);
        if (currentCancel_) currentCancel_->store(true);
    }
    wake_.notify_all();
    if (sayThread_.joinable()) sayThread_.join();
    for (std::thread& t : aheadThreads_) t.join();
    if (playing_ && sink_.stopChannel) sink_.stopChannel(options_.channel);
}

// The utterance's own language goes before that of the synthesizer. The user's words are applied
// to Japanese only.
QString SynthesizedSpeech::synthesizerText(const speech::Utterance& u, const std::vector<speech::Phrase>& words,
                                           const QString& synthesizerLanguage) {
    const QString& language = u.language.isEmpty() ? synthesizerLanguage : u.language;
    return japanese(language) ? speech::spokenForm(u.spoken(), words) : u.spoken();
}

// An unchanging copy that the workers can read without a lock. start() calls this with mutex_
// held, so userWords must keep away from calls that take it, such as preparing().
SynthesizedSpeech::Words SynthesizedSpeech::words() const {
    if (!options_.userWords) return std::make_shared<const std::vector<speech::Phrase>>();
    return std::make_shared<const std::vector<speech::Phrase>>(options_.userWords());
}

// The say thread marks that all threads were started. Without a cache there are no ahead workers,
// as what they make would have nowhere to stay.
void SynthesizedSpeech::startThreads() {
    if (sayThread_.joinable()) return;
    sayThread_ = std::thread([this] { runSay(); });
    if (options_.cache)
        for (int i = 0; i < options_.aheadWorkers; ++i) aheadThreads_.emplace_back([this] { runAhead(); });
}

// Called on the worker threads: the first caller runs the factory and the others wait for it. It
// has its own mutex, so a slow factory does not block the object's thread on mutex_. The factory
// is tried once; after a failure each caller gets null, but unavailable is posted only once.
std::shared_ptr<const speech::Synthesizer> SynthesizedSpeech::synthesizer() {
    const std::lock_guard lock(makeMutex_);
    if (!tried_) {
        tried_ = true;
        QString why;
        if (make_) synthesizer_ = make_(&why);
        make_ = nullptr;
        if (!synthesizer_) {
            if (why.isEmpty()) why = QStringLiteral("音声合成を始められませんでした。");
            QMetaObject::invokeMethod(
                this, [this, why] { emit unavailable(why); }, Qt::QueuedConnection);
        }
    }
    return synthesizer_;
}

// The caller must hold mutex_.
std::shared_ptr<const speech::Pcm> SynthesizedSpeech::recentLocked(const QByteArray& key) const {
    for (const Made& m : recent_)
        if (m.key == key) return m.pcm;
    return nullptr;
}

// The caller must hold mutex_. A key already present moves to the back as the newest; with four
// lines kept, a fifth key pushes out the one at the front.
void SynthesizedSpeech::remember(const QByteArray& key, std::shared_ptr<const speech::Pcm> pcm) {
    for (auto it = recent_.begin(); it != recent_.end(); ++it)
        if (it->key == key) {
            recent_.erase(it);
            break;
        }
    recent_.push_back(Made{key, std::move(pcm)});
    while (recent_.size() > kRecentLines) recent_.pop_front();
}

// Gets one piece for the say thread from the cache, the recent sounds, an ahead worker already
// making it, or the synthesizer, in that order. The result is the caller's own copy, because
// callers shape it for joining or move its samples out, while the kept sound must stay as made.
// Null means cut or failed.
std::shared_ptr<speech::Pcm> SynthesizedSpeech::obtain(const SayJob& job, const speech::Synthesizer& synth,
                                                       const QString& text) {
    const auto copy = [](const std::shared_ptr<const speech::Pcm>& p) { return std::make_shared<speech::Pcm>(*p); };
    if (job.cancel->load()) return nullptr;  // cut: not even read, so that the next line is not kept waiting
    const QByteArray key = speech::SynthesisCache::keyOf(synth.identity(), job.voice, text);
    if (options_.cache)
        if (std::optional<speech::Pcm> kept = options_.cache->find(key))
            return std::make_shared<speech::Pcm>(std::move(*kept));
    {
        // The ahead workers give way; one making this very piece is waited for.
        std::unique_lock lock(mutex_);
        // Looked up under the lock, so a piece finished since the cache was asked is still found.
        if (std::shared_ptr<const speech::Pcm> r = recentLocked(key)) return copy(r);
        // Each round cancels the pieces in work that have another key. A wake may come for other
        // reasons, so the state is looked at afresh each time.
        for (;;) {
            bool same = false;
            for (const auto& f : inFlight_) {
                if (f->key == key)
                    same = true;
                else
                    f->cancel.store(true);
            }
            if (!same || quit_ || job.cancel->load()) break;
            wake_.wait(lock);
        }
        // Found here even if the cache could not be written. If the worker failed, nothing is
        // found and the piece is made below.
        if (std::shared_ptr<const speech::Pcm> waited = recentLocked(key)) return copy(waited);
    }
    if (job.cancel->load()) return nullptr;
    // Runs without mutex_, so the object's thread can still cut the line through the cancel flag.
    speech::Synthesis s = synth.synthesize(text, job.voice, *job.cancel);
    if (!s.cancelled && s.error.isEmpty() && !s.pcm.samples.empty() && s.pcm.rate > 0) {
        auto made = std::make_shared<const speech::Pcm>(std::move(s.pcm));
        if (options_.cache) options_.cache->store(key, *made);
        {
            const std::lock_guard lock(mutex_);
            remember(key, made);
        }
        return copy(made);
    }
    if (!s.error.isEmpty()) qWarning("%s", qUtf8Printable(s.error));
    return nullptr;
}

// Sends the first piece to the object's thread, which opens the stream, and appends the others
// from here. Returns false if no first piece came, so that runSay() reports the line as failed;
// after true the posted calls see to its end. If a later piece fails, the stream is closed after
// the pieces that were made.
bool SynthesizedSpeech::streamPieces(const SayJob& job, const speech::Synthesizer& synth, const QStringList& pieces) {
    auto slot = std::make_shared<StreamSlot>();
    // The stream as the UI thread opened it; empty when it was not.
    const auto opened = [&] {
        std::unique_lock lock(mutex_);
        // deliverFirst() answers the slot in each case, with a writer or with refused, so this
        // wait ends even for a stale line.
        wake_.wait(lock, [&] { return quit_ || job.cancel->load() || slot->refused || bool(slot->writer); });
        return job.cancel->load() ? PcmStreamWriter{} : slot->writer;
    };
    int rate = 0;
    int channels = 0;
    qint64 frames = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        std::shared_ptr<speech::Pcm> pcm = obtain(job, synth, pieces[i]);
        if (!pcm || job.cancel->load()) break;
        // An open stream has one rate and channel count, so a piece that differs ends the line.
        if (pcm->channels <= 0 || (i > 0 && (pcm->rate != rate || pcm->channels != channels))) break;
        speech::shapeForJoin(*pcm, i > 0, i + 1 < pieces.size());
        // Counted after shaping, so it is the length actually sent. Three pieces with 96000 frames
        // in all at a rate of 24000 give 4000 ms below.
        frames += static_cast<qint64>(pcm->samples.size()) / pcm->channels;
        if (i == 0) {
            rate = pcm->rate;
            channels = pcm->channels;
            QMetaObject::invokeMethod(
                this, [this, g = job.generation, pcm, slot] { deliverFirst(g, pcm, slot); }, Qt::QueuedConnection);
            // The next piece is made while the stream is being opened; the first belongs to the
            // posted call from here on.
            continue;
        }
        const PcmStreamWriter w = opened();
        if (!w || !w.append(std::move(pcm->samples))) break;
    }
    if (rate == 0) return false;
    if (const PcmStreamWriter w = opened()) {
        w.close();
        QMetaObject::invokeMethod(
            this, [this, g = job.generation, ms = frames * 1000 / rate] { streamClosed(g, ms); }, Qt::QueuedConnection);
    }
    return true;
}

// Makes one said line at a time, joined or streamed. Each line that was not streamed and is still
// current is delivered, even as null, since deliver() must end it for the queue to move on.
void SynthesizedSpeech::runSay() {
    for (;;) {
        SayJob job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || sayJob_.has_value(); });
            if (quit_) return;
            job = std::move(*sayJob_);
            sayJob_.reset();
            // Set under the same lock that takes the job, so the ahead workers see no moment in
            // which neither sayJob_ nor sayBusy_ is set.
            sayBusy_ = true;
        }
        std::shared_ptr<speech::Pcm> sound;
        bool streamed = false;
        const std::shared_ptr<const speech::Synthesizer> synth = job.cancel->load() ? nullptr : synthesizer();
        if (synth) {
            const QString text = synthesizerText(job.utterance, *job.words, synth->language());
            const QStringList pieces = text.trimmed().isEmpty() ? QStringList() : speech::speechPieces(text);
            if (pieces.size() == 1) {
                sound = obtain(job, *synth, text);
            } else if (pieces.size() > 1 && sink_.openStream) {
                streamed = streamPieces(job, *synth, pieces);
            } else if (pieces.size() > 1) {
                // Nowhere to stream to: the pieces joined, played once all are made.
                sound = std::make_shared<speech::Pcm>();
                for (qsizetype i = 0; sound && i < pieces.size(); ++i) {
                    std::shared_ptr<speech::Pcm> p = obtain(job, *synth, pieces[i]);
                    // The parts go into one buffer with one rate and channel count, so a missing
                    // or differing piece drops the whole line.
                    if (!p || p->channels <= 0 ||
                        (i > 0 && (p->rate != sound->rate || p->channels != sound->channels))) {
                        sound.reset();
                        break;
                    }
                    speech::shapeForJoin(*p, i > 0, i + 1 < pieces.size());
                    sound->rate = p->rate;
                    sound->channels = p->channels;
                    sound->samples.insert(sound->samples.end(), p->samples.begin(), p->samples.end());
                }
            }
        }
        {
            const std::lock_guard lock(mutex_);
            sayBusy_ = false;
        }
        // Lets the ahead workers, held back by sayBusy_, go on.
        wake_.notify_all();
        if (streamed || job.generation != generation_.load()) continue;
        QMetaObject::invokeMethod(
            this, [this, g = job.generation, sound] { deliver(g, sound); }, Qt::QueuedConnection);
    }
}

// Makes prepared lines piece by piece for the cache, and only takes a job while no line is being
// said. A job that gives way goes back whole to the front; the pieces it has already stored are
// then skipped by the cache check.
void SynthesizedSpeech::runAhead() {
    for (;;) {
        AheadJob job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || (!sayBusy_ && !sayJob_ && !ahead_.empty()); });
            if (quit_) return;
            job = std::move(ahead_.front());
            ahead_.pop_front();
            ++aheadBusy_;
        }
        const std::shared_ptr<const speech::Synthesizer> synth = synthesizer();
        QStringList pieces;
        if (synth) {
            const QString text = synthesizerText(job.utterance, *job.words, synth->language());
            if (!text.trimmed().isEmpty()) pieces = speech::speechPieces(text);
        }
        bool stored = true;
        // Piece by piece, the first first, so that a line said early finds its start made.
        for (const QString& piece : pieces) {
            {
                const std::lock_guard lock(mutex_);
                if (!quit_ && job.batch == batch_ && (sayJob_ || sayBusy_)) {
                    // A line is being said: it goes first, and this line is taken up again after it.
                    ahead_.push_front(job);
                    break;
                }
            }
            const QByteArray key = speech::SynthesisCache::keyOf(synth->identity(), job.voice, piece);
            if (piece.trimmed().isEmpty() || options_.cache->contains(key)) continue;
            std::shared_ptr<InFlight> mine;
            {
                const std::lock_guard lock(mutex_);
                // A newer prepare() ends this job. A piece already in work for the old batch is
                // still finished and stored.
                if (quit_ || job.batch != batch_) break;
                const bool taken =
                    std::any_of(inFlight_.begin(), inFlight_.end(), [&](const auto& f) { return f->key == key; });
                // Another worker is making this piece, so this one goes on to the next.
                if (taken) continue;
                mine = std::make_shared<InFlight>();
                mine->key = key;
                // Entered under the lock that checked for it, so no two ahead workers make the
                // same piece.
                inFlight_.push_back(mine);
            }
            speech::Synthesis s = synth->synthesize(piece, job.voice, mine->cancel);
            const bool made = !s.cancelled && s.error.isEmpty() && !s.pcm.samples.empty() && s.pcm.rate > 0;
            std::shared_ptr<const speech::Pcm> pcm;
            if (made) {
                pcm = std::make_shared<const speech::Pcm>(std::move(s.pcm));
                // Stored before the entry leaves inFlight_, so the say thread never finds the
                // piece neither in work nor kept, unless it failed.
                stored = options_.cache->store(key, *pcm);
            }
            bool gaveWay = false;
            {
                const std::lock_guard lock(mutex_);
                // Remembering and removing happen under one lock: when obtain() sees the key gone,
                // a finished sound is already in recent_.
                if (made) remember(key, pcm);
                inFlight_.erase(std::find(inFlight_.begin(), inFlight_.end(), mine));
                // Given way to a said line: made again once it is said (what is kept is not).
                gaveWay = !made && mine->cancel.load() && !quit_ && job.batch == batch_;
                if (gaveWay) ahead_.push_front(job);
            }
            wake_.notify_all();
            if (gaveWay || !stored) break;
        }
        bool drained = false;
        {
            const std::lock_guard lock(mutex_);
            --aheadBusy_;
            // Without a cache to keep them the lines would be made again at every move: no more now.
            if (!stored) ahead_.clear();
            // Without a synthesizer no line can be made, so the waiting ones are dropped too.
            if (!synth) ahead_.clear();
            // Only the last worker to finish gets here with nothing left, and clearing aheadOwed_
            // makes prepared come once. A job put back keeps ahead_ filled and so holds the signal
            // off.
            if (aheadOwed_ && ahead_.empty() && inFlight_.empty() && aheadBusy_ == 0) {
                aheadOwed_ = false;
                drained = true;
            }
        }
        wake_.notify_all();
        if (!stored) qWarning("synthesis cache: cannot write in %s", qUtf8Printable(options_.cache->folder()));
        if (drained)
            QMetaObject::invokeMethod(
                this, [this] { emit prepared(); }, Qt::QueuedConnection);
    }
}

// aheadBusy_ covers a worker between two pieces, when its job has left ahead_ and nothing of it is
// in inFlight_.
bool SynthesizedSpeech::preparing() const {
    const std::lock_guard lock(mutex_);
    return !ahead_.empty() || !inFlight_.empty() || aheadBusy_ > 0;
}

// Replaces the earlier list. Words and voice are taken now, so all lines of a batch agree. Raising
// batch_ stops workers still on the old list at their next piece. An empty list clears what waits,
// and prepared still follows if a worker was busy.
void SynthesizedSpeech::prepare(const std::vector<speech::Utterance>& lines) {
    lastPrepared_ = lines;
    if (!options_.cache) return;
    const Words w = words();
    const VoiceSettings voice = voiceSettings();
    {
        const std::lock_guard lock(mutex_);
        ++batch_;
        ahead_.clear();
        for (const speech::Utterance& u : lines)
            if (!u.silent()) ahead_.push_back(AheadJob{batch_, u, w, voice});
        aheadOwed_ = !ahead_.empty() || !inFlight_.empty() || aheadBusy_ > 0;
    }
    if (lines.empty()) return;
    startThreads();
    wake_.notify_all();
}

void SynthesizedSpeech::setVoiceSettings(const VoiceSettings& v) {
    const VoiceSettings before = voiceSettings();
    store_.set(v);
    // Compared after reading back, so what counts is what the store now gives. The copy keeps
    // prepare() from assigning lastPrepared_ from itself.
    if (voiceSettings() != before && !lastPrepared_.empty()) {
        const std::vector<speech::Utterance> lines = lastPrepared_;
        prepare(lines);
    }
}

SynthesizedSpeech::Id SynthesizedSpeech::say(const speech::Utterance& u) { return enqueue(u, voiceSettings()); }

SynthesizedSpeech::Id SynthesizedSpeech::sayWith(const QString& text, const VoiceSettings& v) {
    cut();
    return enqueue(speech::Utterance{text, QStringLiteral("ja"), {}}, v);
}

// Gives 0 for a silent line and a new id otherwise; the line starts at once if none is being said.
SynthesizedSpeech::Id SynthesizedSpeech::enqueue(const speech::Utterance& u, const VoiceSettings& voice) {
    if (u.silent()) return 0;
    const Id id = ++lastId_;
    queue_.push_back(Queued{id, u, clamped(voice)});
    busy_ = true;
    advance();
    return id;
}

void SynthesizedSpeech::advance() {
    if (current_ == 0 && !queue_.empty()) {
        Queued q = std::move(queue_.front());
        queue_.pop_front();
        start(std::move(q));
    }
    settle();
}

void SynthesizedSpeech::settle() {
    if (busy_ && !speaking()) {
        busy_ = false;
        emit idle();
    }
}

// Each line has its own cancel flag, shared with its job, so that cutting an old line cannot stop
// a new one.
void SynthesizedSpeech::start(Queued q) {
    current_ = q.id;
    const std::uint64_t g = ++generation_;
    currentCancel_ = std::make_shared<std::atomic<bool>>(false);
    startThreads();
    {
        const std::lock_guard lock(mutex_);
        if (sayJob_) sayJob_->cancel->store(true);
        sayJob_ = SayJob{g, std::move(q.utterance), words(), q.voice, currentCancel_};
    }
    // All are woken because threads with different conditions share wake_; a single wake could
    // reach an ahead worker and leave the say thread asleep.
    wake_.notify_all();
}

// Plays a whole line. The deadline counts frames, not samples: 96000 samples in 2 channels are
// 48000 frames, at a rate of 48000 that is 1000 ms, and the margin makes it 1080.
void SynthesizedSpeech::deliver(std::uint64_t generation, std::shared_ptr<speech::Pcm> pcm) {
    if (generation != generation_.load() || current_ == 0) return;
    if (!pcm || pcm->samples.empty() || pcm->rate <= 0 || pcm->channels <= 0) {
        end();
        return;
    }
    const auto frames = static_cast<qint64>(pcm->samples.size() / static_cast<size_t>(pcm->channels));
    playing_ = true;
    ends_ = QDeadlineTimer(frames * 1000 / pcm->rate + 2 * kPollMs);
    sink_.playPcm(options_.channel, std::move(pcm->samples), pcm->rate, pcm->channels);
    poll_->start();
}

// Opens the stream with the format of the first piece. The slot is filled even for a stale line,
// because the say thread may be waiting on it. A refused stream ends the line here, as no other
// call will do so.
void SynthesizedSpeech::deliverFirst(std::uint64_t generation, std::shared_ptr<speech::Pcm> pcm,
                                     std::shared_ptr<StreamSlot> slot) {
    PcmStreamWriter writer;
    if (generation == generation_.load() && current_ != 0)
        writer = sink_.openStream(options_.channel, pcm->rate, pcm->channels);
    if (writer) {
        playing_ = true;
        streamStart_.start();
        ends_ = QDeadlineTimer(QDeadlineTimer::Forever);  // known once the stream is closed
        writer.append(std::move(pcm->samples));
        poll_->start();
    }
    {
        const std::lock_guard lock(mutex_);
        slot->writer = writer;
        slot->refused = !writer;
    }
    wake_.notify_all();
    if (!writer && generation == generation_.load() && current_ != 0) end();
}

// Sets the real deadline once the total length is known: 4000 ms of sound with 2500 ms gone since
// the stream began leave 1500 + 80 = 1580 ms.
void SynthesizedSpeech::streamClosed(std::uint64_t generation, qint64 ms) {
    if (generation != generation_.load() || current_ == 0 || !playing_) return;
    ends_ = QDeadlineTimer(std::max<qint64>(ms - streamStart_.elapsed(), 0) + 2 * kPollMs);
}

void SynthesizedSpeech::poll() {
    const bool done = sink_.isPlaying ? !sink_.isPlaying(options_.channel) : ends_.hasExpired();
    if (done) end();
}

void SynthesizedSpeech::end() {
    poll_->stop();
    playing_ = false;
    // A stream ended early (its channel stopped): the pieces still to come are not made.
    if (currentCancel_) {
        const std::lock_guard lock(mutex_);  // so that a worker about to wait sees it
        currentCancel_->store(true);
    }
    currentCancel_.reset();
    wake_.notify_all();
    // Cleared before the signal, so that a slot may call say(); advance() then starts a line only
    // if the slot has not.
    const Id done = std::exchange(current_, 0);
    if (done != 0) emit finished(done);
    advance();
}

// Drops the current line and the queue, but leaves prepared lines alone. The flag is set before
// the mutex is taken and the wake follows, so a say thread about to wait either sees the flag or
// is woken.
void SynthesizedSpeech::cut() {
    ++generation_;
    if (currentCancel_) currentCancel_->store(true);
    currentCancel_.reset();
    {
        const std::lock_guard lock(mutex_);
        if (sayJob_) sayJob_->cancel->store(true);
        sayJob_.reset();
    }
    wake_.notify_all();
    if (playing_ && sink_.stopChannel) sink_.stopChannel(options_.channel);
    poll_->stop();
    playing_ = false;
    // Gathered before the first signal, as a slot may queue new lines that must not be reported as
    // ended.
    std::vector<Id> ended;
    if (current_ != 0) ended.push_back(current_);
    for (const Queued& q : queue_) ended.push_back(q.id);
    current_ = 0;
    queue_.clear();
    for (Id id : ended) emit finished(id);
    settle();
}

void SynthesizedSpeech::showAdjustDialog(QWidget* owner, const QString& title) {
    SpeechAdjustDialog dialog(*this, owner);
    dialog.setWindowTitle(title);
    dialog.exec();
}

}  // namespace fb::announce
