/*
 * Presents several engines, one per language, as a single engine that says one utterance at a
 * time. say() picks the engine and either starts it or queues the utterance; when the engine
 * reports its end, engineFinished() passes that on under this class's own id and advance() starts
 * the next. The ids given out here are separate from the inner ids of the engines, and current_,
 * currentEngine_ and currentInner_ tie the two together. busy_ stays set across a whole run of
 * utterances, so that idle() is emitted once at its end.
 */
#include "speech/SpeechVoices.h"

namespace fb::speech {

SpeechVoices::SpeechVoices(QObject* parent) : SpeechEngine(parent) {}

SpeechVoices::~SpeechVoices() {
    // An engine going away must not call back into voices half gone.
    for (Voice& v : voices_) v.engine->disconnect(this);
}

void SpeechVoices::add(const QString& language, std::unique_ptr<SpeechEngine> engine) {
    // Queued entries hold raw engine pointers, so they must be gone before an engine is replaced
    // or erased.
    cut();
    for (auto it = voices_.begin(); it != voices_.end(); ++it) {
        if (it->language.compare(language, Qt::CaseInsensitive) != 0) continue;
        it->engine->disconnect(this);
        if (engine) {
            it->engine = std::move(engine);
        } else {
            voices_.erase(it);
            return;
        }
        break;
    }
    // Still set only for a new language, since a replacement was moved from above.
    if (engine) voices_.push_back(Voice{language, std::move(engine)});
    for (Voice& v : voices_) {
        SpeechEngine* e = v.engine.get();
        // Dropping the old connection first keeps one per engine; otherwise each add() would make
        // finished() arrive once more.
        e->disconnect(this);
        connect(e, &SpeechEngine::finished, this, [this, e](Id inner) { engineFinished(e, inner); });
    }
}

SpeechEngine* SpeechVoices::engineFor(const QString& language) const {
    QString tag = language;
    if (tag.isEmpty() && !voices_.empty()) tag = voices_.front().language;
    // Shortens the tag from the right until a voice matches: "zh-Hant-TW", then "zh-Hant", then
    // "zh".
    while (!tag.isEmpty()) {
        for (const Voice& v : voices_)
            if (v.language.compare(tag, Qt::CaseInsensitive) == 0) return v.engine.get();
        const qsizetype dash = tag.lastIndexOf(QLatin1Char('-'));
        if (dash < 0) break;
        tag.truncate(dash);
    }
    return nullptr;
}

QStringList SpeechVoices::languages() const {
    QStringList out;
    for (const Voice& v : voices_) out << v.language;
    return out;
}

SpeechEngine::Id SpeechVoices::say(const Utterance& u) {
    if (u.silent()) return 0;
    SpeechEngine* engine = engineFor(u.language);
    if (!engine) return 0;
    const Id id = ++lastId_;
    // Something is said, or the queue is being worked through (a finished() handler saying more):
    // it waits its turn.
    if (current_ != 0 || !queue_.empty()) {
        queue_.push_back(Queued{id, u, engine});
        return id;
    }
    return begin(Queued{id, u, engine}) ? id : 0;  // the engine could not say it: as if never asked
}

bool SpeechVoices::begin(const Queued& q) {
    const Id inner = q.engine->say(q.utterance);
    if (inner == 0) return false;
    current_ = q.id;
    currentEngine_ = q.engine;
    currentInner_ = inner;
    busy_ = true;
    return true;
}

void SpeechVoices::advance() {
    while (current_ == 0 && !queue_.empty()) {
        // Taken off the queue before anything is emitted, so a handler that calls say() or cut()
        // finds the queue consistent.
        const Queued q = std::move(queue_.front());
        queue_.pop_front();
        if (begin(q)) break;
        emit finished(q.id);  // its engine could not say it
    }
    if (busy_ && !speaking()) {
        busy_ = false;
        emit idle();
    }
}

void SpeechVoices::engineFinished(SpeechEngine* engine, Id inner) {
    // Ignores an engine speaking on its own and late reports of utterances already cut.
    if (current_ == 0 || engine != currentEngine_ || inner != currentInner_) return;
    const Id done = current_;
    // Cleared before the signal, so a handler calling say() can start at once if the queue is
    // empty; advance() then leaves that utterance alone.
    current_ = 0;
    currentEngine_ = nullptr;
    currentInner_ = 0;
    emit finished(done);
    advance();
}

void SpeechVoices::cut() {
    std::vector<Id> ended;
    if (current_ != 0) ended.push_back(current_);
    for (const Queued& q : queue_) ended.push_back(q.id);
    // State is reset before the engines are cut, so their own finished() signals are ignored in
    // engineFinished() and each id is reported once, below.
    current_ = 0;
    currentEngine_ = nullptr;
    currentInner_ = 0;
    queue_.clear();
    // Every voice, also one speaking on its own (its dialog's test): ■ silences them all.
    for (Voice& v : voices_)
        if (v.engine->speaking()) v.engine->cut();
    for (Id id : ended) emit finished(id);
    if (busy_ && !speaking()) {
        busy_ = false;
        emit idle();
    }
}

void SpeechVoices::prepare(const std::vector<Utterance>& lines) {
    std::vector<std::pair<SpeechEngine*, std::vector<Utterance>>> parts;
    for (const Voice& v : voices_) parts.push_back({v.engine.get(), {}});
    for (const Utterance& u : lines) {
        if (u.silent()) continue;
        SpeechEngine* e = engineFor(u.language);
        for (auto& [engine, mine] : parts)
            if (engine == e) mine.push_back(u);
    }
    // An engine with no lines gets an empty list; lines no engine can say are dropped.
    for (auto& [engine, mine] : parts) engine->prepare(mine);
}

void SpeechVoices::showAdjustDialog(QWidget* owner, const QString& title) {
    if (!voices_.empty()) voices_.front().engine->showAdjustDialog(owner, title);
}

}  // namespace fb::speech
