#pragma once
// 音声の調節: speed, pitch and volume of the announcement voice, with a test button. The values
// are the engine's own and are kept per user; OK stores them, キャンセル leaves them as they were.

#include "announce/VoiceSettings.h"

#include <QDialog>

class QSlider;

namespace fb::announce {

class SpeechAdjustDialog final : public QDialog {
    Q_OBJECT
public:
    SpeechAdjustDialog(AdjustableVoice& engine, QWidget* parent = nullptr);
    ~SpeechAdjustDialog() override;

    VoiceSettings values() const;
    void setValues(const VoiceSettings& v);

    static QString testText() { return QStringLiteral("次は、市役所前です。次で降りる方は、お知らせください。"); }

    void accept() override;
    void reject() override;

private:
    void test();

    AdjustableVoice& engine_;
    QSlider* rate_;
    QSlider* pitch_;
    QSlider* volume_;
};

}  // namespace fb::announce
