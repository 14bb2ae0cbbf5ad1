/*
 * Connects the console's voice page to the search for voices and to trial playback. Searching and
 * synthesis each run on a low-priority worker thread, and their results come back as queued calls,
 * so the page, choice_ and the flags are touched only on this object's own thread. A scan fills
 * choice_, which an audition then reads to find its voice and engine. Each worker stays in
 * threads_ until reap() or the destructor joins it.
 */
#include "app/VoiceWiring.h"

#include "console/ConsoleWindow.h"
#include "console/VoicePage.h"
#include "speech/SpokenText.h"

#include <QThread>

#include <algorithm>

namespace fb::app {

VoiceWiring::VoiceWiring(base::UserSettings& settings, console::ConsoleWindow& console, Sound sound,
                         jtalk::Lookup lookup, QObject* parent)
    : QObject(parent), settings_(settings), sound_(std::move(sound)), lookup_(std::move(lookup)),
      page_(new console::VoicePage), cancel_(std::make_shared<std::atomic<bool>>(false)) {
    console.addPage(page_, QStringLiteral("声"));
    page_->showUserFolder(jtalk::userVoiceFolder());
    connect(page_, &console::VoicePage::needed, this, &VoiceWiring::scan);
    connect(page_, &console::VoicePage::rescanRequested, this, &VoiceWiring::scan);
    connect(page_, &console::VoicePage::voiceChosen, this, &VoiceWiring::choose);
    connect(page_, &console::VoicePage::auditionRequested, this, &VoiceWiring::audition);
    connect(page_, &console::VoicePage::auditionStopRequested, this, &VoiceWiring::stopAudition);
}

// Raises the cancel flag first so that a synthesis under way can end early, then joins every
// worker, since their lambdas hold this. Results still queued are dropped by Qt along with the
// object.
VoiceWiring::~VoiceWiring() {
    cancel_->store(true);
    for (QThread* t : threads_) {
        t->wait();
        delete t;
    }
}

void VoiceWiring::scan() {
    // One scan runs at a time; any number of requests during it fold into a single further scan,
    // started by show().
    if (scanning_) {
        scanAgain_ = true;
        return;
    }
    scanning_ = true;
    // The setting is read and the lookup copied here, before the thread starts, so the worker
    // touches neither member.
    QThread* t = QThread::create([this, chosen = settings_.get(jtalk::keys::kVoice), lookup = lookup_] {
        jtalk::EngineChoice c = jtalk::chooseEngine(chosen, lookup);
        QMetaObject::invokeMethod(
            this, [this, c = std::move(c)]() mutable { show(std::move(c)); }, Qt::QueuedConnection);
    });
    threads_.push_back(t);
    connect(t, &QThread::finished, this, [this, t] { reap(t); });
    t->start(QThread::LowPriority);
}

void VoiceWiring::show(jtalk::EngineChoice choice) {
    // Cleared before the rescan below, or scan() would only set scanAgain_ again and never start.
    scanning_ = false;
    if (scanAgain_) {
        // The choice or the folders changed meanwhile: what was found is already old.
        scanAgain_ = false;
        scan();
        return;
    }
    choice_ = std::move(choice);
    QList<console::VoicePage::Voice> voices;
    for (const jtalk::Voice& v : choice_.catalog.voices)
        voices.push_back({v.path, v.name, v.folder, jtalk::sizeText(v.size), v.label});
    page_->showVoices(voices, choice_.voice ? choice_.voice->path : QString());
    QList<console::VoicePage::LeftOut> leftOut;
    for (const jtalk::RejectedVoice& r : choice_.catalog.rejected) leftOut.push_back({r.path, r.reason});
    page_->showLeftOut(leftOut, choice_.catalog.notes);
    // Keeps only the part before the first ": ", so "A: B" shows as "A".
    page_->showEngine(jtalk::describeEngine(choice_).section(QStringLiteral(": "), 0, 0), choice_.note);
    emit scanned();
}

void VoiceWiring::choose(const QString& path) {
    if (!settings_.set(jtalk::keys::kVoice, path)) return;
    scan();
    emit voiceChanged(path);
}

void VoiceWiring::audition(const QString& path) {
    stopAudition();
    const jtalk::Voice* voice = choice_.catalog.find(path);
    if (!voice || choice_.installation.program.isEmpty()) {
        page_->showAudition(false, choice_.installation.program.isEmpty()
                                       ? choice_.note
                                       : QStringLiteral("その声はもうありません。「探し直す」を押してください。"));
        return;
    }
    // A fresh flag for each audition: the previous worker still holds the old one, which must stay
    // true.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    const int id = ++auditions_;
    const auto synth = std::make_shared<jtalk::OpenJTalkSynthesizer>(choice_.installation, *voice, lookup_.timeoutMs);
    const QString text = speech::spokenForm(jtalk::sampleSentence());
    const speech::VoiceTuning tune = tuning ? tuning() : speech::VoiceTuning{};
    page_->showAudition(true);
    auditioning_ = true;
    emit auditionRunning(true);
    QThread* t = QThread::create([this, id, synth, text, tune, cancel = cancel_] {
        speech::Synthesis s = synth->synthesize(text, tune, *cancel);
        if (cancel->load()) return;  // stopped, or the wiring is going
        QMetaObject::invokeMethod(
            this,
            [this, id, s = std::move(s)]() mutable {
                // Catches a stop that came after the result was queued. From auditions_ 4,
                // stopAudition() makes 5 and this audition takes 6; a later stop makes 7, so
                // result 6 is dropped.
                if (id != auditions_) return;
                auditioning_ = false;
                page_->showAudition(false, s.error);
                emit auditionRunning(false);
                if (s.error.isEmpty() && !s.pcm.samples.empty() && sound_.play) sound_.play(std::move(s.pcm));
            },
            Qt::QueuedConnection);
    });
    threads_.push_back(t);
    connect(t, &QThread::finished, this, [this, t] { reap(t); });
    t->start(QThread::LowPriority);
}

void VoiceWiring::stopAudition() {
    // Remembered before clearing, so that auditionRunning(false) is emitted only if an audition
    // was under way.
    const bool running = auditioning_;
    auditioning_ = false;
    cancel_->store(true);
    ++auditions_;
    if (sound_.stop) sound_.stop();
    page_->showAudition(false);
    if (running) emit auditionRunning(false);
}

void VoiceWiring::reap(QThread* thread) {
    const auto it = std::find(threads_.begin(), threads_.end(), thread);
    if (it == threads_.end()) return;
    threads_.erase(it);
    // finished is emitted shortly before the thread has really ended, and deleting a running
    // QThread aborts the program.
    thread->wait();
    delete thread;
}

}  // namespace fb::app
