#pragma once
// A speech engine made at its first use. Starting the real engine (the speech library, its voice
// and the reading dictionary) costs a start of the program a good share of its time and memory;
// most starts say nothing for a while, or nothing at all, so it is made when the first
// announcement (or the voice dialog) needs it. Until then it is idle, and stop() does nothing.
// When the engine cannot be made, every later call is silent and failed() is told why, once.

#include "announce/SpeechEngine.h"

#include <QString>

#include <functional>
#include <memory>

namespace fb {

class LazySpeech final : public SpeechEngine {
public:
    // make: the real engine, or null with the reason in *error.
    using Factory = std::function<std::unique_ptr<SpeechEngine>(QString* error)>;
    LazySpeech(Factory make, std::function<void(const QString&)> failed = {});
    ~LazySpeech() override;

    void speak(const QString& text) override;
    void stop() override;
    std::int32_t state() const override;
    void showAdjustDialog(QWidget* owner, const QString& title) override;

    bool made() const { return engine_ != nullptr; }
    // Makes the engine now; false when it cannot be made.
    bool make();

private:
    Factory factory_;
    std::function<void(const QString&)> failed_;
    std::unique_ptr<SpeechEngine> engine_;
    bool tried_ = false;
};

}  // namespace fb
