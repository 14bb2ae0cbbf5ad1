#pragma once
// A speech engine made at its first use. Starting the real engine (the speech library, its voice
// and the reading dictionary) costs a start of the program a good share of its time and memory;
// most starts say nothing for a while, or nothing at all, so it is made when the first utterance
// (or the voice dialog) needs it. Until then it is idle and cut() does nothing. The made engine's
// ids and signals are passed on as they are. When the engine cannot be made, every later call is
// silent (say() gives 0) and failed() is told why, once.

#include "speech/SpeechEngine.h"

#include <QString>

#include <functional>
#include <memory>

namespace fb::announce {

class LazySpeech final : public speech::SpeechEngine {
    Q_OBJECT
public:
    // make: the real engine, or null with the reason in *error.
    using Factory = std::function<std::unique_ptr<speech::SpeechEngine>(QString* error)>;
    LazySpeech(Factory make, std::function<void(const QString&)> failed = {});
    ~LazySpeech() override;

    Id say(const speech::Utterance& u) override;
    void cut() override;
    bool speaking() const override;
    void showAdjustDialog(QWidget* owner, const QString& title) override;

    bool made() const { return engine_ != nullptr; }
    // Makes the engine now; false when it cannot be made.
    bool make();

private:
    Factory factory_;
    std::function<void(const QString&)> failed_;
    std::unique_ptr<speech::SpeechEngine> engine_;
    bool tried_ = false;
};

}  // namespace fb::announce
