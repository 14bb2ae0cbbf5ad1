#pragma once
// A speech engine made at its first use. Starting the real engine (the speech library, its voice
// and the reading dictionary) costs a start of the program a good share of its time and memory;
// most starts say nothing for a while, or nothing at all, so it is made when the first utterance
// (or the voice dialog) needs it. Until then it is idle and cut() does nothing. The made engine's
// ids and signals are passed on as they are. When the engine cannot be made, every later call is
// silent (say() gives 0) and failed() is told why, once. Lines to prepare before the engine is made
// make it a little later (kPrepareDelayMs), so that a route set while the program starts does not
// load a voice into the start.

#include "speech/SpeechEngine.h"

#include <QString>

class QTimer;

#include <functional>
#include <memory>
#include <vector>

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
    void prepare(const std::vector<speech::Utterance>& lines) override;

    static constexpr int kPrepareDelayMs = 1500;

    bool made() const { return engine_ != nullptr; }
    // Makes the engine now; false when it cannot be made.
    bool make();

private:
    Factory factory_;
    std::function<void(const QString&)> failed_;
    std::unique_ptr<speech::SpeechEngine> engine_;
    bool tried_ = false;
    // Asked to prepare before the engine was made: given to it once it is.
    std::vector<speech::Utterance> pending_;
    bool prepareOwed_ = false;
    QTimer* delay_ = nullptr;
};

}  // namespace fb::announce
