#include "announce/LazySpeech.h"

namespace fb {

LazySpeech::LazySpeech(Factory make, std::function<void(const QString&)> failed)
    : factory_(std::move(make)), failed_(std::move(failed)) {}

LazySpeech::~LazySpeech() = default;

bool LazySpeech::make() {
    if (engine_ || tried_) return engine_ != nullptr;
    tried_ = true;
    QString why;
    if (factory_) engine_ = factory_(&why);
    factory_ = nullptr;
    if (!engine_ && failed_) failed_(why);
    return engine_ != nullptr;
}

void LazySpeech::speak(const QString& text) {
    if (text.trimmed().isEmpty() && !engine_) return;  // nothing to say needs no engine
    if (make()) engine_->speak(text);
}

void LazySpeech::stop() {
    if (engine_) engine_->stop();
}

std::int32_t LazySpeech::state() const { return engine_ ? engine_->state() : kIdle; }

void LazySpeech::showAdjustDialog(QWidget* owner, const QString& title) {
    if (make()) engine_->showAdjustDialog(owner, title);
}

}  // namespace fb
