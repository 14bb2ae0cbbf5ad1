#pragma once
// The console's page 「声」 as the program wires it: the voices are looked for when the page is first
// shown (a start that never opens it costs nothing), on a worker thread (a folder full of files never
// holds the window up), the choice is kept per user (jtalk::keys::kVoice),
// and 試聴 says the sample sentence, through speech::spokenForm, with the highlighted voice: made
// on a worker thread and played by the program's sound (playPcm), stopped by 「止める」 or a new 試聴.
// voiceChanged tells whoever builds the program's Japanese engine (jtalk::createSynthesizer) to
// build it again.

#include "base/UserSettings.h"
#include "jtalk/VoiceChoice.h"
#include "speech/Synthesizer.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace fb::console {
class ConsoleWindow;
class VoicePage;
}  // namespace fb::console

namespace fb::app {

class VoiceWiring : public QObject {
    Q_OBJECT
public:
    struct Sound {
        std::function<void(speech::Pcm pcm)> play;
        std::function<void()> stop;
    };

    VoiceWiring(base::UserSettings& settings, console::ConsoleWindow& console, Sound sound, jtalk::Lookup lookup = {},
                QObject* parent = nullptr);
    ~VoiceWiring() override;

    console::VoicePage& page() { return *page_; }
    // The voices looked for again, and the page shown what it finds (scanned() then).
    void scan();
    const jtalk::EngineChoice& choice() const { return choice_; }
    // The tuning 試聴 uses (the 「調整」 dialog's); the voice's own when not set.
    std::function<speech::VoiceTuning()> tuning;

signals:
    void scanned();
    void voiceChanged(const QString& path);
    // The sample is being made (true) or was played or given up (false).
    void auditionRunning(bool running);

private:
    void show(jtalk::EngineChoice choice);
    void choose(const QString& path);
    void audition(const QString& path);
    void stopAudition();
    void reap(QThread* thread);

    base::UserSettings& settings_;
    Sound sound_;
    jtalk::Lookup lookup_;
    jtalk::EngineChoice choice_;
    console::VoicePage* page_;  // in the console, which shows it
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::vector<QThread*> threads_;
    int auditions_ = 0;  // the latest; a result of an earlier one is not played
    bool auditioning_ = false;
    bool scanning_ = false;
    bool scanAgain_ = false;  // asked for while one ran
};

}  // namespace fb::app
