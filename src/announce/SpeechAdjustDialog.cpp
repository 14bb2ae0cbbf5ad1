/*
 * Lets the user set rate, pitch and volume of an AdjustableVoice with three sliders and hear them
 * before deciding. The sliders are the only place where the new values live: a test passes them
 * along with its text, and they reach the engine's settings only through accept().
 */
#include "announce/SpeechAdjustDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <espeak-ng/speak_lib.h>

namespace fb::announce {
namespace {

// Gives back the slider and, through shown, the label with its number. The label follows
// valueChanged, so moves by hand and by setValues() both reach it.
QSlider* makeSlider(QWidget* parent, const char* name, int lo, int hi, QLabel** shown) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(lo, hi);
    s->setMinimumWidth(220);
    auto* label = new QLabel(parent);
    label->setMinimumWidth(36);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QObject::connect(s, &QSlider::valueChanged, label, [label](int v) { label->setNum(v); });
    *shown = label;
    return s;
}

// The slider takes all spare width; the label keeps its own, so the three sliders line up.
QWidget* row(QWidget* parent, QSlider* s, QLabel* value) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(s, 1);
    h->addWidget(value);
    return w;
}

}  // namespace

SpeechAdjustDialog::SpeechAdjustDialog(AdjustableVoice& engine, QWidget* parent) : QDialog(parent), engine_(engine) {
    setObjectName(QStringLiteral("SpeechAdjustDialog"));
    setWindowTitle(QStringLiteral("音声の調節"));
    QLabel* rateValue = nullptr;
    QLabel* pitchValue = nullptr;
    QLabel* volumeValue = nullptr;
    // The limits are espeak's own constants for the speaking rate.
    rate_ = makeSlider(this, "sldRate", espeakRATE_MINIMUM, espeakRATE_MAXIMUM, &rateValue);
    pitch_ = makeSlider(this, "sldPitch", 0, 100, &pitchValue);
    volume_ = makeSlider(this, "sldVolume", 0, 200, &volumeValue);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("速さ"), row(this, rate_, rateValue));
    form->addRow(QStringLiteral("高さ"), row(this, pitch_, pitchValue));
    form->addRow(QStringLiteral("音量"), row(this, volume_, volumeValue));

    auto* testButton = new QPushButton(QStringLiteral("試聴"), this);
    testButton->setObjectName(QStringLiteral("cmdTest"));
    connect(testButton, &QPushButton::clicked, this, &SpeechAdjustDialog::test);
    auto* defaults = new QPushButton(QStringLiteral("標準に戻す"), this);
    defaults->setObjectName(QStringLiteral("cmdDefault"));
    // Only moves the sliders; the stored settings stay until OK is pressed.
    connect(defaults, &QPushButton::clicked, this, [this] { setValues(VoiceSettings()); });

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("cmdOK"));
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* tests = new QHBoxLayout;
    tests->addWidget(testButton);
    tests->addWidget(defaults);
    tests->addStretch(1);

    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(tests);
    v->addWidget(buttons);

    // Comes last, as it needs the sliders and their connected labels.
    setValues(engine_.voiceSettings());
}

SpeechAdjustDialog::~SpeechAdjustDialog() = default;

VoiceSettings SpeechAdjustDialog::values() const {
    VoiceSettings v;
    v.rate = rate_->value();
    v.pitch = pitch_->value();
    v.volume = volume_->value();
    return v;
}

// Clamped first, so the sliders never get values outside the allowed voice settings.
void SpeechAdjustDialog::setValues(const VoiceSettings& voice) {
    const VoiceSettings v = clamped(voice);
    rate_->setValue(v.rate);
    pitch_->setValue(v.pitch);
    volume_->setValue(v.volume);
}

// Uses the values as they stand, unsaved. In the engines sayWith() cuts what is being said, so
// repeated presses do not queue up.
void SpeechAdjustDialog::test() { engine_.sayWith(testText(), values()); }

// Stops the test sound, then stores the values. With SynthesizedSpeech a changed voice also has
// the prepared lines made again.
void SpeechAdjustDialog::accept() {
    engine_.silence();
    engine_.setVoiceSettings(values());
    QDialog::accept();
}

// Escape and the window's close button come here as well, so the test sound is stopped and nothing
// is stored.
void SpeechAdjustDialog::reject() {
    engine_.silence();
    QDialog::reject();
}

}  // namespace fb::announce
