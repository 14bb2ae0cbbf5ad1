#include "announce/LazySpeech.h"

namespace fb::announce {

LazySpeech::LazySpeech(Factory make, std::function<void(const QString&)> failed)
    : factory_(std::move(make)), failed_(std::move(failed)) {}

LazySpeech::~LazySpeech() = default;

bool LazySpeech::make() {
    if (engine_ || tried_) return engine_ != nullptr;
    tried_ = true;
    QString why;
    if (factory_) engine_ = factory_(&why);
    factory_ = nullptr;
    if (engine_) {
        connect(engine_.get(), &speech::SpeechEngine::finished, this, &speech::SpeechEngine::finished);
        connect(engine_.get(), &speech::SpeechEngine::idle, this, &speech::SpeechEngine::idle);
    } else if (failed_) {
        failed_(why);
    }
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

void LazySpeech::showAdjustDialog(QWidget* owner, const QString& title) {
    if (make()) engine_->showAdjustDialog(owner, title);
}

}  // namespace fb::announce
