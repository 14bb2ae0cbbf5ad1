#pragma once
// The voices of the program: one engine per language, and one queue across them, so that lines in
// several languages are said one after another in the order they were asked for, whichever engine
// says each, and ■ cuts them all.
//
// An utterance goes to the engine of its language, compared without regard to case. Without one,
// its tag loses its last subtag until one is found ("zh-Hant-TW", then "zh-Hant", then "zh"); an
// empty language is the first language added. Without any, the utterance is not said (say() gives
// 0). Each engine is given one utterance at a time, the next only once the one before has finished.

#include "speech/SpeechEngine.h"

#include <QStringList>

#include <deque>
#include <memory>
#include <vector>

namespace fb::speech {

class SpeechVoices final : public SpeechEngine {
    Q_OBJECT
public:
    explicit SpeechVoices(QObject* parent = nullptr);
    ~SpeechVoices() override;

    // Takes engine as the voice of language, in place of any it had; null removes the language.
    // What is being said or queued is cut first.
    void add(const QString& language, std::unique_ptr<SpeechEngine> engine);
    // The engine that says an utterance in language, after the fallback above; null: none.
    SpeechEngine* engineFor(const QString& language) const;
    // The languages with a voice, the first added first.
    QStringList languages() const;

    Id say(const Utterance& u) override;
    void cut() override;
    bool speaking() const override { return current_ != 0 || !queue_.empty(); }
    // The dialog of the first language's engine.
    void showAdjustDialog(QWidget* owner, const QString& title) override;
    // Each engine is given its languages' lines, in the order given (an engine with none, none).
    void prepare(const std::vector<Utterance>& lines) override;

private:
    struct Voice {
        QString language;
        std::unique_ptr<SpeechEngine> engine;
    };
    struct Queued {
        Id id = 0;
        Utterance utterance;
        SpeechEngine* engine = nullptr;
    };

    // Hands the head of the queue to its engine when nothing is being said; idle() once all is said.
    void advance();
    // Gives q to its engine; false when the engine could not say it.
    bool begin(const Queued& q);
    void engineFinished(SpeechEngine* engine, Id inner);

    std::vector<Voice> voices_;
    std::deque<Queued> queue_;
    Id lastId_ = 0;
    Id current_ = 0;  // being said by currentEngine_ as its currentInner_
    SpeechEngine* currentEngine_ = nullptr;
    Id currentInner_ = 0;
    bool busy_ = false;  // idle() is owed once nothing is being said
};

}  // namespace fb::speech
