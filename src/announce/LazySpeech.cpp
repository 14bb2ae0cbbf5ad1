/*
 * Puts off making a speech engine until a line is to be said, the adjust dialog is asked for, or a
 * short delay after prepare() has passed. Once made, the engine gets the calls and its signals are
 * passed on.
 */
#include "announce/LazySpeech.h"

#include <QTimer>

#include <utility>

namespace fb::announce {

LazySpeech::LazySpeech(Factory make, std::function<void(const QString&)> failed)
    : factory_(std::move(make)), failed_(std::move(failed)) {
    delay_ = new QTimer(this);
    delay_->setSingleShot(true);
    delay_->setInterval(kPrepareDelayMs);
    connect(delay_, &QTimer::timeout, this, [this] { this->make(); });
}

LazySpeech::~LazySpeech() = default;

// The factory runs at most once: tried_ is set before the call, so a failure is final and is
// reported once.
bool LazySpeech::make() {
    if (engine_ || tried_) return engine_ != nullptr;
    tried_ = true;
    QString why;
    if (factory_) engine_ = factory_(&why);
    factory_ = nullptr;
    delay_->stop();
    if (engine_) {
        // Connected before the owed prepare(), so that no signal from it is lost.
        connect(engine_.get(), &speech::SpeechEngine::finished, this, &speech::SpeechEngine::finished);
        connect(engine_.get(), &speech::SpeechEngine::idle, this, &speech::SpeechEngine::idle);
        if (std::exchange(prepareOwed_, false)) engine_->prepare(std::exchange(pending_, {}));
    } else if (failed_) {
        failed_(why);
    }
    pending_.clear();
    return engine_ != nullptr;
}

speech::SpeechEngine::Id LazySpeech::say(const speech::Utterance& u) {
    if (u.silent() && !engine_) return 0;  // nothing to say needs no engine
    return make() ? engine_->say(u) : 0;
}

void LazySpeech::cut() {
    if (engine_) engine_->cut();
}

bool LazySpeech::speaking() const { return engine_ && engine_->speaking(); }

void LazySpeech::prepare(const std::vector<speech::Utterance>& lines) {
    if (engine_) {
        engine_->prepare(lines);
        return;
    }
    if (tried_) return;
    if (lines.empty()) {
        pending_.clear();
        prepareOwed_ = false;
        delay_->stop();
        return;
    }
    pending_ = lines;
    prepareOwed_ = true;
    // A running delay is not started anew, so frequent calls replace the lines without putting off
    // the engine.
    if (!delay_->isActive()) delay_->start();
}

void LazySpeech::showAdjustDialog(QWidget* owner, const QString& title) {
    if (make()) engine_->showAdjustDialog(owner, title);
}

}  // namespace fb::announce
