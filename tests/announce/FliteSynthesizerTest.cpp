// English through the real flite: sound of the expected length for a tape's line, silence for
// nothing to say, the dialog's tuning, cancel, several threads at once, every voice, and the text
// as flite is given it.

#include "announce/FliteSynthesizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <numeric>

namespace fb::announce {
namespace {

// Most checks here speak this one sentence and compare measurements of the sound, such as length,
// level and pitch, instead of samples. The limits on seconds further down are set for these words,
// so changing the line means setting them anew.
const QString kLine = QStringLiteral("The next stop is Kashiwa-machi 1-chome.");

// What the tests compare of a sound. All zeros stand for no sound, which is also what measure
// gives for an empty one.
struct Sound {
    double seconds = 0;
    double rms = 0;
    float peak = 0;
};

// Length counts samples per channel: 32000 mono samples at 16000 Hz are 2.0 seconds. The early
// return keeps an empty sound, which comes with rate 0, from dividing by zero. Level and peak are
// taken over all samples, pauses included.
Sound measure(const speech::Pcm& pcm) {
    Sound s;
    if (pcm.samples.empty() || pcm.rate <= 0) return s;
    s.seconds = static_cast<double>(pcm.samples.size()) / pcm.channels / pcm.rate;
    double sum = 0;
    for (float v : pcm.samples) {
        sum += double(v) * v;
        s.peak = std::max(s.peak, std::abs(v));
    }
    s.rms = std::sqrt(sum / pcm.samples.size());
    return s;
}

// The median pitch of the voiced 40 ms frames, by autocorrelation over 60..400 Hz.
double medianPitch(const speech::Pcm& pcm) {
    // A frame is a 25th of a second: 640 samples at 16000 Hz, 320 at 8000 Hz.
    const int frame = pcm.rate / 25;
    std::vector<double> pitches;
    // Two frames must remain, because the inner loop reads past the frame by up to the longest
    // lag. At 16000 Hz that is index 639 + 266 = 905, within the 1280 samples left.
    for (std::size_t at = 0; at + frame * 2 < pcm.samples.size(); at += frame) {
        const float* x = pcm.samples.data() + at;
        double energy = 0;
        for (int i = 0; i < frame; ++i) energy += double(x[i]) * x[i];
        if (energy / frame < 1e-3) continue;  // silence or a soft consonant
        int best = 0;
        double bestR = 0;
        // A lag is one period in samples, so the shortest belongs to the highest pitch: at 16000
        // Hz the lags run from 40 (400 Hz) to 266 (about 60 Hz).
        for (int lag = pcm.rate / 400; lag <= pcm.rate / 60; ++lag) {
            double r = 0;
            for (int i = 0; i < frame; ++i) r += double(x[i]) * x[i + lag];
            if (r > bestR) {
                bestR = r;
                best = lag;
            }
        }
        // A frame counts as voiced only if its best match keeps over half of the frame's own
        // energy; noise does not repeat that well. A best lag of 80 at 16000 Hz gives 200 Hz.
        if (best > 0 && bestR > 0.5 * energy) pitches.push_back(double(pcm.rate) / best);
    }
    // No voiced frame gives 0, which fails the lower pitch limit in the tests.
    if (pitches.empty()) return 0;
    // Only the middle element has to be in its sorted place. The median keeps a few frames
    // measured an octave off from moving the result.
    std::nth_element(pitches.begin(), pitches.begin() + pitches.size() / 2, pitches.end());
    return pitches[pitches.size() / 2];
}

class Flite : public ::testing::Test {
protected:
    void SetUp() override {
        QString why;
        // Made anew for each test. If it fails, the ASSERT in SetUp keeps the test body from
        // running on a null pointer.
        flite = FliteSynthesizer::create(QStringLiteral("slt"), &why);
        ASSERT_TRUE(flite) << why.toStdString();
    }
    speech::Synthesis say(const QString& text, const speech::VoiceTuning& t = {}) const {
        return flite->synthesize(text, t, never);
    }

    std::unique_ptr<FliteSynthesizer> flite;
    // The cancel flag for syntheses that are to run to their end. It is atomic since several
    // threads read it at once, and nothing here sets it.
    std::atomic<bool> never{false};
};

TEST_F(Flite, ALineOfTheTapeIsAudibleEnglishOfItsLength) {
    const speech::Synthesis s = say(kLine);
    EXPECT_TRUE(s.error.isEmpty()) << s.error.toStdString();
    EXPECT_FALSE(s.cancelled);
    EXPECT_EQ(s.pcm.rate, 16000);
    EXPECT_EQ(s.pcm.channels, 1);
    const Sound m = measure(s.pcm);
    // Eleven syllables or so at an announcer's pace, with the voice's pauses at both ends.
    EXPECT_GT(m.seconds, 1.8);
    EXPECT_LT(m.seconds, 4.5);
    EXPECT_GT(m.peak, 0.2f);
    EXPECT_GT(m.rms, 0.02);
    // A voice, not a tone: its pitch lies where a woman's voice does.
    const double f0 = medianPitch(s.pcm);
    EXPECT_GT(f0, 120);
    EXPECT_LT(f0, 300);
    // More words, more sound.
    const Sound longer = measure(say(kLine + QStringLiteral(" This bus is bound for Obihiro Station.")).pcm);
    // Compared with the first length and not with fixed seconds, so it holds whatever the voice's
    // pace.
    EXPECT_GT(longer.seconds, m.seconds * 1.6);
}

TEST_F(Flite, NothingToSayIsSilence) {
    // A null string, blanks only, letters that the spoken form drops, and punctuation without a
    // word.
    for (const QString& text : {QString(), QStringLiteral("   "), QStringLiteral("帯広駅"), QStringLiteral(". , !")}) {
        SCOPED_TRACE(text.toStdString());
        const speech::Synthesis s = say(text);
        EXPECT_TRUE(s.pcm.samples.empty());
        // Rate 0 tells "no sound was made" from a sound that is merely silent, as at volume 0.
        EXPECT_EQ(s.pcm.rate, 0);
        EXPECT_TRUE(s.error.isEmpty());
        EXPECT_FALSE(s.cancelled);
    }
}

TEST_F(Flite, TheTuningOfTheDialogIsFollowed) {
    const speech::Pcm natural = say(kLine).pcm;
    const Sound n = measure(natural);
    struct Case {
        speech::VoiceTuning tuning;
        double lengthRatioMin, lengthRatioMax;
    };
    // Length goes inversely with rate, and 175 is the natural one: 350 gives about 0.5 and 90
    // about 1.94. The rate 9999 must be held to a limit, since unlimited it would give about 0.02,
    // far below 0.3.
    const Case rates[] = {{{350, 50, 100}, 0.4, 0.65}, {{90, 50, 100}, 1.6, 2.3}, {{9999, 50, 100}, 0.3, 0.5}};
    for (const Case& c : rates) {
        SCOPED_TRACE(c.tuning.rate);
        const double ratio = measure(say(kLine, c.tuning).pcm).seconds / n.seconds;
        EXPECT_GT(ratio, c.lengthRatioMin);
        EXPECT_LT(ratio, c.lengthRatioMax);
    }
    // Volume scales the sound (flite's voiced sound has a little noise of its own in it, so no two
    // syntheses are the same to the sample).
    const speech::Pcm half = say(kLine, {175, 50, 50}).pcm;
    // The noise changes sample values but not their number, so the length is compared exactly and
    // the level with a tolerance.
    ASSERT_EQ(half.samples.size(), natural.samples.size());
    EXPECT_NEAR(measure(half).rms / n.rms, 0.5, 0.05);
    const Sound mute = measure(say(kLine, {175, 50, 0}).pcm);
    EXPECT_EQ(mute.peak, 0.0f);
    EXPECT_GT(mute.seconds, 1.0) << "silent, but as long";
    // Twice the volume must still stay within full scale.
    for (float v : say(kLine, {175, 50, 200}).pcm.samples) ASSERT_LE(std::abs(v), 1.0f);
    // Pitch up and down.
    const double low = medianPitch(say(kLine, {175, 0, 100}).pcm);
    const double mid = medianPitch(natural);
    const double high = medianPitch(say(kLine, {175, 100, 100}).pcm);
    EXPECT_LT(low, mid * 0.9);
    EXPECT_GT(high, mid * 1.1);
}

TEST_F(Flite, ACancelStopsTheSynthesisAndKeepsNothing) {
    // Set before the call, so not even the first piece may be returned.
    std::atomic<bool> cancel{true};
    speech::Synthesis s = flite->synthesize(kLine, {}, cancel);
    EXPECT_TRUE(s.cancelled);
    EXPECT_TRUE(s.pcm.samples.empty());

    // Cut while it is being made: many sentences, the cancel turned on as soon as it has begun.
    QString text;
    for (int i = 0; i < 40; ++i) text += kLine + QLatin1Char(' ');
    std::atomic<bool> later{false};
    // The async policy forces a thread of its own; a deferred run would start only at get(). The
    // lambda refers to locals, so get() has to come before they go out of scope.
    auto running = std::async(std::launch::async, [&] { return flite->synthesize(text, {}, later); });
    // The flag may be set before the thread has started or in the middle of its work; the expected
    // result is the same, and a cancel is not an error.
    later = true;
    s = running.get();
    EXPECT_TRUE(s.cancelled);
    EXPECT_TRUE(s.pcm.samples.empty());
    EXPECT_TRUE(s.error.isEmpty());

    // And the next synthesis is whole again.
    EXPECT_GT(measure(say(kLine).pcm).seconds, 1.8);
}

TEST_F(Flite, SeveralThreadsAtOnceGetWhatOneAtATimeGets) {
    const QString texts[] = {kLine, QStringLiteral("This bus is bound for Obihiro Sta.")};
    // Made one at a time before any thread starts, as the measure for the parallel runs.
    const speech::Pcm alone[] = {say(texts[0]).pcm, say(texts[1]).pcm};
    std::vector<std::future<speech::Synthesis>> runs;
    // Even runs say the first text and odd ones the second, so different texts are in work
    // together. The index is captured by value because the loop goes on changing it.
    for (int i = 0; i < 6; ++i) runs.push_back(std::async(std::launch::async, [&, i] { return say(texts[i % 2]); }));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const speech::Synthesis s = runs[static_cast<std::size_t>(i)].get();
        EXPECT_TRUE(s.error.isEmpty());
        EXPECT_EQ(s.pcm.samples.size(), alone[i % 2].samples.size());
        EXPECT_NEAR(measure(s.pcm).rms / measure(alone[i % 2]).rms, 1.0, 0.1);
    }
}

TEST(FliteVoices, EveryVoiceSpeaksAndNamesItself) {
    struct Case {
        const char* voice;
        int rate;
    };
    // The order matters: the identities gathered in the loop and the list from voices() are both
    // compared in it.
    const Case cases[] = {{"slt", 16000}, {"rms", 16000}, {"awb", 16000}, {"kal", 8000}};
    std::atomic<bool> never{false};
    QStringList identities;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voice);
        QString why;
        auto f = FliteSynthesizer::create(QString::fromLatin1(c.voice), &why);
        ASSERT_TRUE(f) << why.toStdString();
        EXPECT_EQ(f->language(), QStringLiteral("en"));
        identities << f->identity();
        const speech::Synthesis s = f->synthesize(kLine, {}, never);
        EXPECT_EQ(s.pcm.rate, c.rate);
        const Sound m = measure(s.pcm);
        EXPECT_GT(m.seconds, 1.5);
        EXPECT_GT(m.peak, 0.1f);
    }
    EXPECT_EQ(identities, (QStringList{"flite:slt", "flite:rms", "flite:awb", "flite:kal"}));
    EXPECT_EQ(FliteSynthesizer::voices(), (QStringList{"slt", "rms", "awb", "kal"}));

    QString why;
    // A name outside the list gives no synthesizer, and the message names a voice that does exist.
    EXPECT_FALSE(FliteSynthesizer::create(QStringLiteral("kal; rm -rf"), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("slt"))) << why.toStdString();
    auto english = createEnglishSynthesizer(&why);
    ASSERT_TRUE(english);
    EXPECT_EQ(english->identity(), QStringLiteral("flite:slt"));
    EXPECT_EQ(english->language(), QStringLiteral("en"));
}

TEST(FliteText, IsWhatFliteReadsWell) {
    struct Case {
        const char* text;
        const char* spoken;
    };
    // The dot of "Sta." stays where it ends the text but goes before a comma or a further word.
    // Only whole words are expanded, so "Costa" and "Stan" stay, and so does "St.". Dropped
    // letters and runs of white space leave one blank, and control characters alone leave nothing.
    const Case cases[] = {
        {"The next stop is Ōdōri.", "The next stop is Odori."},
        {"This bus is bound for Obihiro Sta.", "This bus is bound for Obihiro Station."},
        {"The next stop is Obihiro Sta., the last stop.", "The next stop is Obihiro Station, the last stop."},
        {"Obihiro Sta. Bus Terminal", "Obihiro Station Bus Terminal"},
        {"Kitami Univ. and Kushiro Hosp. via Mt. Moiwa", "Kitami University and Kushiro Hospital via Mount Moiwa"},
        {"Costa Sta. Stan St.", "Costa Station Stan St."},
        {"Kashiwa\u2011machi 1\u2013chome \u2018A\u2019", "Kashiwa-machi 1-chome 'A'"},
        {"Next: 帯広駅 (Obihiro)\t\r\n now", "Next: (Obihiro) now"},
        {"ＦＵＬＬ width", "FULL width"},
        {"\x01\x7f", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(englishSpokenForm(QString::fromUtf8(c.text)).toStdString(), c.spoken);
    }
}

TEST(FliteText, SentencesAreShortEnoughToCutInGoodTime) {
    EXPECT_EQ(spokenSentences(QStringLiteral("One. Two! Three? Four")),
              (QStringList{"One.", "Two!", "Three?", "Four"}));
    // A dot ends a sentence only with a blank after it, so "1.5" stays whole.
    EXPECT_EQ(spokenSentences(QStringLiteral("1.5 km. - ok")), (QStringList{"1.5 km.", "- ok"}));
    // The run of 1000 letters has no blank to break at and must be cut inside the word.
    QString text = QString(1000, QLatin1Char('a')) + QStringLiteral(" word ") + QStringLiteral("more ").repeated(100);
    const QStringList pieces = spokenSentences(text);
    // Follows from the limit of 240: the text has 1404 characters without its blanks, which need
    // at least six pieces.
    EXPECT_GT(pieces.size(), 5);
    for (const QString& p : pieces) EXPECT_LE(p.size(), 240);
    // Blanks are left out of the comparison, since a cut may drop the one it falls on.
    EXPECT_EQ(pieces.join(QString()).remove(QLatin1Char(' ')), text.remove(QLatin1Char(' '))) << "nothing lost";
}

}  // namespace
}  // namespace fb::announce
