#pragma once
// English spoken by flite (Debian's libflite1) with one of its voices compiled into the library:
// slt (a woman's voice, the default), rms and awb (men's voices, awb with a Scottish accent) and
// kal (a man's voice, 8 kHz, the fastest). The text is made into what flite reads well first
// (englishSpokenForm), and the tuning of the voice dialog is mapped onto flite's features.
//
// flite is not made for threads: the reference counts of its values (which a voice shares with the
// utterances made from it) are plain integers, and its errors jump through one buffer for the whole
// process, which synthesize() points at its own stack for each call so that an error ends the
// call and not the program. So one synthesis at a time runs in a process, whichever synthesizer
// asks; a cancel is looked at before each sentence and at every piece of sound flite hands out
// while it makes one.

#include "speech/Synthesizer.h"

#include <QString>
#include <QStringList>

#include <memory>

struct cst_voice_struct;

namespace fb::announce {

class FliteSynthesizer final : public speech::Synthesizer {
public:
    // The voices there are, the default first.
    static QStringList voices();
    // A synthesizer speaking with voice (one of voices()); null with *why (Japanese) otherwise.
    static std::unique_ptr<FliteSynthesizer> create(const QString& voice, QString* why = nullptr);

    QString identity() const override;  // "flite:slt"
    QString language() const override { return QStringLiteral("en"); }
    speech::Synthesis synthesize(const QString& text, const speech::VoiceTuning& tuning,
                                 const std::atomic<bool>& cancel) const override;

private:
    FliteSynthesizer(QString voice, cst_voice_struct* v) : name_(std::move(voice)), voice_(v) {}

    QString name_;
    cst_voice_struct* voice_;  // registered once per process and never released
};

// The program's English voice (flite's slt unless voice names another); null with *why when it
// cannot be had.
std::unique_ptr<speech::Synthesizer> createEnglishSynthesizer(QString* why, const QString& voice = {});

// text as flite should be given it: letters with accents as the plain letters (Ōdōri as Odori),
// the abbreviations of stop names said in full ("Sta." as "Station"), anything flite cannot read
// (other scripts, control characters) as a space, blanks run together.
QString englishSpokenForm(const QString& text);

// Sentences of spoken text, each short enough to be made and cut in good time.
QStringList spokenSentences(const QString& spoken);

}  // namespace fb::announce
