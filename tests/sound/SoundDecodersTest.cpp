// Decoding of wave files in their many formats, MIDI rendering, and the generated sample sounds.

#include "SoundFiles.h"
#include "SoundGen.h"
#include "sound/MidiRenderer.h"
#include "sound/WaveDecoder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>

using fb::sound::Pcm;

namespace {

// Feeds files, raw bytes and MIDI tunes through the decoder and the renderer and judges the Pcm
// that comes back. Wave data is compared sample by sample with what was written, while MIDI output
// is judged by its length and by its loudness, which rms() measures over a stretch of it. Bad
// input is answered with an empty Pcm, so failures are tested with empty(). The renders that
// expect sound need this soundfont and a loadable module on the machine.
const QString kSoundFont = QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");

// from and to count interleaved samples, not frames, so one second of stereo spans 2 * rate. The
// end is clamped and an empty range gives 0, so a tune that stopped too early fails a loudness
// check instead of being read out of bounds.
double rms(const Pcm& p, std::size_t from, std::size_t to) {
    double sum = 0;
    to = std::min(to, p.samples.size());
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(p.samples[i]) * p.samples[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

struct FormatCase {
    int format;
    int rate;
    int channels;
    // Follows the step of the encoding: 8 bits step by 1/128 and 16 bits by 1/32768, and those
    // cases allow two steps. The steps of u-law grow with loudness, to about 1/32 near the peak of
    // 0.6, hence the much wider 0.03.
    double tolerance;
};

class WaveFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WaveFormat, DecodesToTheSameSignal) {
    const FormatCase c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("x.wav");
    std::vector<float> s;
    // Odd channels carry the inverted tone, so channels mixed together or shifted by one would not
    // match: with two channels, 0.3 is stored as 0.3, -0.3.
    for (float v : fbtest::tone(50, c.rate, 1000, 0.6))
        for (int ch = 0; ch < c.channels; ++ch) s.push_back(ch % 2 ? -v : v);
    ASSERT_TRUE(fbtest::writeSound(path, s, c.rate, c.channels, c.format));
    const Pcm p = fb::sound::decodeWaveFile(path);
    ASSERT_EQ(p.rate, c.rate);
    ASSERT_EQ(p.channels, c.channels);
    ASSERT_EQ(p.samples.size(), s.size());
    for (std::size_t i = 0; i < s.size(); ++i) ASSERT_NEAR(p.samples[i], s[i], c.tolerance) << i;
    EXPECT_EQ(p.durationMs(), 50);
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveFormat,
                         ::testing::Values(FormatCase{SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 11025, 1, 1.0 / 64},
                                           FormatCase{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 2, 1.0 / 16384},
                                           FormatCase{SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000, 1, 1e-6},
                                           FormatCase{SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, 1e-7},
                                           FormatCase{SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000, 1, 0.03},
                                           FormatCase{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 6, 1.0 / 16384}));

TEST(WaveDecoder, RejectsWhatIsNoSound) {
    // A bare tag, plain zeros and the header of another format have to be turned down like no
    // bytes at all. The MIDI header is given its length of 8, since a plain C string would end at
    // the first zero byte.
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("RIFF"), QByteArray(1000, '\0'), QByteArray("MThd\0\0\0\6", 8)}) {
        QBuffer b;
        // QBuffer takes new data only while it is closed, so this comes before open().
        b.setData(bytes);
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        EXPECT_TRUE(fb::sound::decodeWave(b).empty());
    }
    EXPECT_TRUE(fb::sound::decodeWaveFile(QStringLiteral("/nonexistent/x.wav")).empty());
}

TEST(MidiRenderer, RendersTheTuneAudiblyForItsLength) {
    fb::sound::MidiRenderer midi(kSoundFont);
    const Pcm p = midi.render(fb::sndgen::sampleTune(), 48000);
    ASSERT_EQ(p.rate, fb::sound::kMaxMidiRate);
    ASSERT_EQ(p.channels, 2);
    const double seconds = static_cast<double>(p.frames()) / p.rate;
    EXPECT_GE(seconds, 4.25);  // eight beats at 120 per minute, half a beat to the end of the track
    EXPECT_LE(seconds, 8.5);   // and at most four seconds of ring-out
    // One-second windows over two interleaved channels: sec = 3 covers samples 6 * rate to 8 *
    // rate. All four lie within the 4.25 s required above, so a quiet one is a gap in the tune and
    // not its end.
    for (int sec = 0; sec < 4; ++sec)
        EXPECT_GT(rms(p, static_cast<std::size_t>(sec * 2 * p.rate), static_cast<std::size_t>((sec + 1) * 2 * p.rate)),
                  0.005)
            << sec;

    // The synthesiser is reset between tunes: the same file renders the same again, at another rate too.
    const Pcm again = midi.render(fb::sndgen::sampleTune(), 48000);
    EXPECT_EQ(again.frames(), p.frames());
    const Pcm other = midi.render(fb::sndgen::sampleTune(), 22050);
    EXPECT_NEAR(static_cast<double>(other.frames()) / 22050, seconds, 0.05);
}

TEST(MidiRenderer, LongTuneIsRenderedWhole) {
    fb::sound::MidiRenderer midi(kSoundFont);
    const Pcm p = midi.render(fb::sndgen::longTune(12), 44100);
    EXPECT_GE(static_cast<double>(p.frames()) / p.rate, 12.0);
    // The eleventh second lies beyond the 8.5 s allowed to the sample tune; had rendering stopped
    // there, the range would be clamped to nothing and rms() would give 0.
    EXPECT_GT(rms(p, static_cast<std::size_t>(10 * 2 * p.rate), static_cast<std::size_t>(11 * 2 * p.rate)), 0.005);
}

TEST(MidiRenderer, NoSoundWithoutAFileOrSoundfont) {
    fb::sound::MidiRenderer midi(kSoundFont);
    EXPECT_TRUE(midi.render(QByteArray(), 48000).empty());
    // A header followed by a track chunk that breaks off inside its four-byte length.
    // QByteArrayLiteral keeps the zero bytes that a plain C string would stop at.
    EXPECT_TRUE(midi.render(QByteArrayLiteral("MThd\0\0\0\6\0\0\0\1\1\xE0MTrk\xFF\xFF"), 48000).empty());
    EXPECT_TRUE(midi.render(QByteArray("RIFF\0\0\0\0WAVEfmt ", 16), 48000).empty());
    fb::sound::MidiRenderer none(QStringLiteral("/nonexistent.sf2"));
    EXPECT_TRUE(none.render(fb::sndgen::sampleTune(), 48000).empty());
}

// FluidSynth is a module loaded at the first render; without it (or with a file that is no module)
// every tune is silent, and the renderer says which module it looked for.
TEST(MidiRenderer, WithoutTheModuleTunesAreSilentAndTheProblemIsSaid) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notModule = dir.filePath(QString::fromLatin1(fb::sound::kMidiModuleName));
    {
        // The block closes the file, so its bytes are written out before a renderer tries to load
        // it.
        QFile f(notModule);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The literal is split because E is a hex digit and would otherwise be read as part of the
        // escape before it.
        f.write(
            "\x7f"
            "ELF but not really");
    }
    const struct {
        const char* name;
        QStringList paths;
        // Words the message must contain: "not found" for the missing path, "cannot be loaded" for
        // the file that is no module.
        const char* says;
    } cases[] = {
        {"missing", {dir.filePath(QStringLiteral("none/fareboard-midi.so"))}, "見つからない"},
        {"no module", {notModule}, "読み込めない"},
    };
    for (const auto& c : cases) {
        fb::sound::MidiRenderer midi(kSoundFont, c.paths);
        EXPECT_TRUE(midi.problem().isEmpty()) << c.name << ": nothing is loaded before the first tune";
        EXPECT_TRUE(midi.render(fb::sndgen::sampleTune(), 48000).empty()) << c.name;
        EXPECT_FALSE(midi.moduleLoaded()) << c.name;
        EXPECT_TRUE(midi.problem().contains(c.paths.first())) << c.name << ": " << midi.problem().toStdString();
        EXPECT_TRUE(midi.problem().contains(QString::fromUtf8(c.says)))
            << c.name << ": " << midi.problem().toStdString();
        EXPECT_TRUE(midi.render(fb::sndgen::sampleTune(), 48000).empty()) << c.name << ": and again";
    }
    // A missing first place is passed over for the next.
    fb::sound::MidiRenderer found(
        kSoundFont, QStringList{dir.filePath(QStringLiteral("none.so"))} + fb::sound::midiModuleCandidates());
    EXPECT_FALSE(found.render(fb::sndgen::sampleTune(), 48000).empty());
    EXPECT_TRUE(found.moduleLoaded());
    // The miss at the first path must leave no message behind once a later candidate has loaded.
    EXPECT_TRUE(found.problem().isEmpty());
}

TEST(SampleSounds, AreWrittenAndAudible) {
    QTemporaryDir dir;
    const std::vector<QString> names = fb::sndgen::writeAll(dir.path());
    ASSERT_EQ(names.size(), 11u);
    fb::sound::MidiRenderer midi(kSoundFont);
    for (const QString& name : names) {
        const QString path = QDir(dir.path()).filePath(name);
        const Pcm p = name.endsWith(".mid") ? midi.renderFile(path, 48000) : fb::sound::decodeWaveFile(path);
        ASSERT_FALSE(p.empty()) << qPrintable(name);
        EXPECT_GT(rms(p, 0, p.samples.size()), 0.01) << qPrintable(name);
        float peak = 0;
        for (float s : p.samples) peak = std::max(peak, std::fabs(s));
        EXPECT_LT(peak, 0.9f) << qPrintable(name) << " leaves headroom for mixing";
        EXPECT_LE(p.durationMs(), 8000) << qPrintable(name);
    }
}

}  // namespace
