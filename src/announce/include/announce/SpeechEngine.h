#pragma once
// What the announcement tape asks of a text-to-speech engine.

#include <QString>

#include <cstdint>

class QWidget;

namespace fb {

class SpeechEngine {
public:
    // state() while nothing is being said; any other value means an announcement is under way.
    static constexpr std::int32_t kIdle = -1;
    static constexpr std::int32_t kSpeaking = 0;

    virtual ~SpeechEngine() = default;

    // Starts saying text and returns at once; the engine is speaking from then until the sound
    // has ended or stop() is called. Empty text says nothing.
    virtual void speak(const QString& text) = 0;
    // Cuts off whatever is being said.
    virtual void stop() = 0;
    virtual std::int32_t state() const = 0;
    // The engine's own voice adjustment dialog, modal, owned by owner.
    virtual void showAdjustDialog(QWidget* owner, const QString& title) = 0;
};

}  // namespace fb
