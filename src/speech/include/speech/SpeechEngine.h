#pragma once
// A voice that says utterances one after another, and what is asked of it: a queue, the end of
// each utterance, and ■, which ends what is said and everything waiting.
//
// Every call is made on the UI thread and returns at once; the signals come on the UI thread too.
// say() never emits a signal of the utterance it queues before it has returned, so that a caller
// has its id first; cut() emits finished() for every utterance it ends before it returns.

#include "speech/Utterance.h"

#include <QObject>
#include <QString>

#include <vector>

class QWidget;

namespace fb::speech {

class SpeechEngine : public QObject {
    Q_OBJECT
public:
    // Names an utterance from say() to its finished(); 0 is none.
    using Id = quint64;

    explicit SpeechEngine(QObject* parent = nullptr) : QObject(parent) {}
    ~SpeechEngine() override = default;

    // Puts u at the end of the queue, said at once when nothing else is. 0, and no signal at all,
    // when nothing would be said (a silent utterance, or no voice for its language).
    virtual Id say(const Utterance& u) = 0;
    // ■: what is being said stops now and the queue is emptied; finished() for each, then idle().
    virtual void cut() = 0;
    // Something is being said or waits to be.
    virtual bool speaking() const = 0;
    // The engine's own voice adjustment dialog, modal, owned by owner.
    virtual void showAdjustDialog(QWidget* owner, const QString& title) = 0;
    // The lines likely to be said soon, the likeliest first: an engine that makes its sound ahead
    // does so in this order, in place of what an earlier call asked for and is not yet made, so
    // that say() of one of them starts at once. Nothing is said and no signal comes of it.
    virtual void prepare(const std::vector<Utterance>& lines) { (void)lines; }

signals:
    // Once for every id say() gave: said to its end, cut off, or dropped from the queue by cut().
    void finished(fb::speech::SpeechEngine::Id id);
    // speaking() has turned false.
    void idle();
};

}  // namespace fb::speech
