/*
 * Speaks English text with flite's built-in voices. create registers a voice once and shares it
 * between synthesizers; synthesize rewrites the text as plain ASCII, splits it into sentences and
 * runs them through flite one by one, joining their waves. Cancelling is noticed between sentences
 * and, through the streaming callback, within one. The calls into flite share one lock, and its
 * errors are caught by a jump so that they end the sentence and not the process.
 */
#include "announce/FliteSynthesizer.h"

#include <QRegularExpression>

// flite's own headers declare C functions without saying so; flite.h says it for the ones it includes.
extern "C" {
#include <flite/cst_audio.h>
#include <flite/flite.h>
}

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <map>
#include <mutex>

extern "C" {
cst_voice* register_cmu_us_slt(const char* voxdir);
cst_voice* register_cmu_us_rms(const char* voxdir);
cst_voice* register_cmu_us_awb(const char* voxdir);
cst_voice* register_cmu_us_kal(const char* voxdir);
}

namespace fb::announce {
namespace {

// A sentence is made whole before its sound comes out; a shorter one can be cut sooner.
constexpr qsizetype kMaxSentenceChars = 240;
// The dialog's natural speed, and how far its pitch scale reaches: half an octave either way.
constexpr double kNaturalRate = 175.0;
constexpr double kPitchOctaves = 0.5;

using Register = cst_voice* (*)(const char*);
struct VoiceEntry {
    const char* name;
    Register make;
};
// The first entry is the default: createEnglishSynthesizer takes voices().front() when no name is
// given.
constexpr VoiceEntry kVoices[] = {
    {"slt", register_cmu_us_slt},
    {"rms", register_cmu_us_rms},
    {"awb", register_cmu_us_awb},
    {"kal", register_cmu_us_kal},
};

// Every call into flite holds this (see the header for why).
std::mutex& fliteLock() {
    static std::mutex m;
    return m;
}

// Held under fliteLock.
std::map<QString, cst_voice*>& registered() {
    // The map keeps each registered voice for the life of the process; synthesizers only borrow
    // the pointer.
    static std::map<QString, cst_voice*> voices;
    return voices;
}

// Carries the cancel flag into the callback and the outcome back: a stopped synthesis still
// returns an utterance, so only stopped tells it from a finished one.
struct Stream {
    const std::atomic<bool>* cancel;
    bool stopped = false;
};

// The samples are ignored here, since the whole wave is read from the utterance afterwards;
// streaming serves only to look at the cancel flag.
int onPiece(const cst_wave*, int, int, int, cst_audio_streaming_info* asi) {
    auto* s = static_cast<Stream*>(asi->userdata);
    if (s->cancel->load()) {
        s->stopped = true;
        return CST_AUDIO_STREAM_STOP;
    }
    return CST_AUDIO_STREAM_CONT;
}

// Both are factors, 1 leaving the voice as it is: a durationStretch of 2 makes the speech twice as
// long.
struct Features {
    float durationStretch = 1.0f;
    float pitchFactor = 1.0f;
};

// One sentence through flite; the utterance, or null when flite gave up with an error (its own
// error path would end the process otherwise). Plain C data only below the setjmp.
cst_utterance* synthesizeGuarded(const char* text, cst_voice* voice, const Features* f, Stream* stream) {
    // The jump target lives in this stack frame, so the former one must be restored on both ways
    // out; otherwise a later flite error would jump into a frame that has gone.
    jmp_buf* before = cst_errjmp;
    jmp_buf here;
    cst_errjmp = &here;
    if (setjmp(here) != 0) {
        cst_errjmp = before;
        return nullptr;  // what flite had made is lost with its state: a leak, not a crash
    }
    cst_utterance* u = new_utterance();
    utt_set_input_text(u, text);
    utt_init(u, voice);
    feat_set_float(u->features, "duration_stretch", f->durationStretch);
    // Mean and spread are scaled alike, so the melody keeps its proportions: a factor of 1.41
    // turns a mean of 100 into about 141 and a spread of 10 into about 14.
    if (feat_present(voice->features, "int_f0_target_mean")) {
        // Diphone voices follow a target pitch.
        feat_set_float(u->features, "int_f0_target_mean",
                       get_param_float(voice->features, "int_f0_target_mean", 100.0f) * f->pitchFactor);
        feat_set_float(u->features, "int_f0_target_stddev",
                       get_param_float(voice->features, "int_f0_target_stddev", 10.0f) * f->pitchFactor);
    } else {
        feat_set_float(u->features, "f0_shift", f->pitchFactor);
    }
    cst_audio_streaming_info* asi = new_audio_streaming_info();
    asi->asc = onPiece;
    asi->userdata = stream;
    // Must be set before utt_synth, which calls onPiece while it makes the sound.
    feat_set(u->features, "streaming_info", audio_streaming_info_val(asi));
    utt_synth(u);
    cst_errjmp = before;
    return u;
}

}  // namespace

QStringList FliteSynthesizer::voices() {
    QStringList out;
    for (const VoiceEntry& v : kVoices) out << QString::fromLatin1(v.name);
    return out;
}

// Returns null for a name that is not in kVoices, which must match exactly, or when registering
// fails; why may be null.
std::unique_ptr<FliteSynthesizer> FliteSynthesizer::create(const QString& voice, QString* why) {
    const VoiceEntry* entry = nullptr;
    for (const VoiceEntry& v : kVoices)
        if (voice == QLatin1String(v.name)) entry = &v;
    if (!entry) {
        if (why)
            *why = QStringLiteral("flite に声「%1」はありません(%2)。").arg(voice, voices().join(QLatin1Char(',')));
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(fliteLock());
    // A static inside the locked region: flite_init runs once, before the first voice is made.
    static const bool initialised = [] {
        flite_init();
        return true;
    }();
    (void)initialised;
    // A reference into the map, so a new voice is stored by the assignment. After a failure the
    // entry stays null and the next create tries again.
    cst_voice*& v = registered()[voice];
    if (!v) v = entry->make(nullptr);
    if (!v) {
        if (why) *why = QStringLiteral("flite の声「%1」を用意できませんでした。").arg(voice);
        return nullptr;
    }
    return std::unique_ptr<FliteSynthesizer>(new FliteSynthesizer(voice, v));
}

QString FliteSynthesizer::identity() const { return QStringLiteral("flite:") + name_; }

speech::Synthesis FliteSynthesizer::synthesize(const QString& text, const speech::VoiceTuning& tuning,
                                               const std::atomic<bool>& cancel) const {
    speech::Synthesis out;
    // A text with no letter or digit left after the rewriting, such as one wholly in Japanese
    // script, gives an empty result and no error.
    const QStringList sentences = spokenSentences(englishSpokenForm(text));
    if (sentences.isEmpty()) return out;

    Features f;
    // Stretch runs against speed: a rate of 350 gives 175 / 350 = 0.5, half the length. The clamp
    // also keeps the divisor away from 0.
    f.durationStretch = static_cast<float>(kNaturalRate / std::clamp(tuning.rate, 80, 450));
    // Pitch 50 gives 2^0 = 1, 100 gives 2^0.5, about 1.41, and 0 gives about 0.71.
    f.pitchFactor = static_cast<float>(std::exp2((std::clamp(tuning.pitch, 0, 100) - 50) / 50.0 * kPitchOctaves));
    // Volume 100 is a gain of 1 and 200 doubles the samples; the clamp at the copy below then
    // limits peaks to -1..1.
    const float gain = static_cast<float>(std::clamp(tuning.volume, 0, 200)) / 100.0f;

    for (const QString& sentence : sentences) {
        if (cancel.load()) {
            out.cancelled = true;
            break;
        }
        // Nothing is lost here, since englishSpokenForm leaves only printable ASCII. The array
        // must outlive the call that reads its data.
        const QByteArray bytes = sentence.toLatin1();
        Stream stream{&cancel};
        // Taken anew for each sentence, so another synthesizer can get its turn in a long text. It
        // is held until the wave has been copied and the utterance deleted.
        std::lock_guard<std::mutex> lock(fliteLock());
        cst_utterance* u = synthesizeGuarded(bytes.constData(), voice_, &f, &stream);
        if (!u) {
            out.error = QStringLiteral("flite が英語の文を声にできませんでした。");
            break;
        }
        if (stream.stopped) {
            delete_utterance(u);
            out.cancelled = true;
            break;
        }
        const cst_wave* w = utt_wave(u);
        if (w && w->num_samples > 0) {
            // The rate and channel count come from the first sentence that has sound.
            if (out.pcm.rate == 0) {
                out.pcm.rate = w->sample_rate;
                out.pcm.channels = std::max(1, w->num_channels);
            }
            const std::size_t n = static_cast<std::size_t>(w->num_samples) * static_cast<std::size_t>(out.pcm.channels);
            out.pcm.samples.reserve(out.pcm.samples.size() + n);
            for (std::size_t i = 0; i < n; ++i)
                out.pcm.samples.push_back(std::clamp(static_cast<float>(w->samples[i]) / 32768.0f * gain, -1.0f, 1.0f));
        }
        // The wave belongs to the utterance, so this comes only after its samples are copied.
        delete_utterance(u);
    }
    // All or nothing: sentences already made are thrown away when a later one fails or is
    // cancelled.
    if (out.cancelled || !out.error.isEmpty()) out.pcm = speech::Pcm{};
    return out;
}

std::unique_ptr<speech::Synthesizer> createEnglishSynthesizer(QString* why, const QString& voice) {
    return FliteSynthesizer::create(voice.isEmpty() ? FliteSynthesizer::voices().front() : voice, why);
}

// Compatibility decomposition splits Ō into O and a combining mark, which is dropped, and turns
// full-width letters into ASCII. Typographic quotes and dashes get their plain forms; what is
// still not printable ASCII becomes a space, and simplified() closes the gaps at the end.
QString englishSpokenForm(const QString& text) {
    QString s;
    for (QChar c : text.normalized(QString::NormalizationForm_KD)) {
        if (c.category() == QChar::Mark_NonSpacing) continue;  // the accents of Ō, é, …
        switch (c.unicode()) {
        case 0x2018:
        case 0x2019: s.append(QLatin1Char('\'')); continue;
        case 0x201C:
        case 0x201D: s.append(QLatin1Char('"')); continue;
        case 0x2010:
        case 0x2011:
        case 0x2013:
        case 0x2014: s.append(QLatin1Char('-')); continue;
        default: break;
        }
        s.append(c.unicode() >= 0x20 && c.unicode() < 0x7F ? c : QLatin1Char(' '));
    }
    // What the signs abbreviate, said in full; at the very end the sentence keeps its full stop.
    static const std::pair<QRegularExpression, QString> kAbbreviations[] = {
        {QRegularExpression(QStringLiteral("\\bSta\\.")), QStringLiteral("Station")},
        {QRegularExpression(QStringLiteral("\\bUniv\\.")), QStringLiteral("University")},
        {QRegularExpression(QStringLiteral("\\bHosp\\.")), QStringLiteral("Hospital")},
        {QRegularExpression(QStringLiteral("\\bMt\\.")), QStringLiteral("Mount")},
    };
    // Dropping the abbreviation's full stop keeps spokenSentences from splitting there: "Kyoto
    // Sta. North" becomes "Kyoto Station North". "Kyoto Sta." becomes "Kyoto Station.", because
    // nothing follows the match. Each pattern works on the result of the one before.
    for (const auto& [re, full] : kAbbreviations) {
        QString done;
        qsizetype from = 0;
        for (QRegularExpressionMatchIterator it = re.globalMatch(s); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            done += s.mid(from, m.capturedStart() - from) + full;
            from = m.capturedEnd();
            const QString rest = s.mid(from).trimmed();
            if (rest.isEmpty()) done += QLatin1Char('.');
        }
        s = done + s.mid(from);
    }
    return s.simplified();
}

QStringList spokenSentences(const QString& spoken) {
    QStringList out;
    // Splits at white space after a closing mark; the lookbehind leaves the mark with its
    // sentence, and "3.5" stays whole.
    static const QRegularExpression kEnd(QStringLiteral("(?<=[.!?])\\s+"));
    for (QString piece : spoken.split(kEnd, Qt::SkipEmptyParts)) {
        piece = piece.trimmed();
        while (piece.size() > kMaxSentenceChars) {
            // Cuts at the last space at or before index 240, so a piece holds at most 240
            // characters.
            qsizetype cut = piece.lastIndexOf(QLatin1Char(' '), kMaxSentenceChars);
            // Without a usable space the word itself is cut. A cut of 0 would leave the piece
            // unchanged and the loop would not end.
            if (cut <= 0) cut = kMaxSentenceChars;
            out << piece.left(cut).trimmed();
            piece = piece.mid(cut).trimmed();
        }
        // Punctuation alone says nothing.
        if (piece.contains(QRegularExpression(QStringLiteral("[A-Za-z0-9]")))) out << piece;
    }
    return out;
}

}  // namespace fb::announce
