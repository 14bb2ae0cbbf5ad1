// The channel rules of the sound system, timed by an injected clock and wait (no audio device).

#include "SoundFiles.h"
#include "SoundGen.h"
#include "base/Paths.h"
#include "sound/SoundSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sndfile.h>

#include <gtest/gtest.h>

using fb::sound::SoundSystem;

namespace {

// Runs the channel rules without a device, on a clock that moves only when a test or the injected
// wait moves it, so the end of a sound can be checked to the millisecond. SetUp() writes playable
// and broken files, and playTone() puts a one-second tone on a channel for a test to replace, stop
// or outlast; isPlaying() and openFile() then tell the outcome. Synchronous plays go through the
// wait, which notes its limit in waits, so an empty waits shows that nothing blocked. The test of
// the missing MIDI module builds its own system with other options.
class ClockedSound : public ::testing::Test {
protected:
    // Stands before sys because the clock handed to sys reads it, and members are set up in the
    // order they are declared.
    std::int64_t now = 5000;
    std::vector<int> waits;  // the longest time of each wait asked for
    SoundSystem sys{options()};
    QTemporaryDir dir;

    SoundSystem::Options options() {
        SoundSystem::Options o;
        o.useDevice = false;
        o.clock = [this] { return now; };
        // A wait that lets the clock run in 5 ms steps until the condition holds.
        o.wait = [this](const std::function<bool()>& done, int maxMs) {
            waits.push_back(maxMs);
            // The condition is asked before each step, so one that already holds costs no time. If
            // it never holds the loop still ends: a limit of 1000 gives 201 steps, 1005 ms.
            for (int spent = 0; !done() && spent <= maxMs; spent += 5) now += 5;
        };
        return o;
    }

    QString file(const QString& name) const { return dir.filePath(name); }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(
            fbtest::writeSound(file("tone.wav"), fbtest::tone(1000, 8000), 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        std::vector<float> stereo;
        for (float s : fbtest::tone(200, 22050)) stereo.insert(stereo.end(), {s, -s});
        ASSERT_TRUE(fbtest::writeSound(file("short.wav"), stereo, 22050, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        ASSERT_TRUE(fbtest::writeSound(file("noframes.wav"), {}, 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        ASSERT_TRUE(fbtest::writeBytes(file("tune.mid"), fb::sndgen::sampleTune()));
        QFile wav(file("tone.wav"));
        ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
        const QByteArray bytes = wav.readAll();
        // Twenty bytes keep the RIFF header and the id and size of the first chunk, so the file
        // starts like a wave and goes wrong in the fields after that.
        ASSERT_TRUE(fbtest::writeBytes(file("damaged.wav"), bytes.left(20) + QByteArray(300, '\xA5')));
        ASSERT_TRUE(fbtest::writeBytes(file("empty.wav"), {}));
        ASSERT_TRUE(
            fbtest::writeBytes(file("bad.mid"), QByteArrayLiteral("MThd\0\0\0\6\0\0\0\1\1\xE0MTrk\xFF\xFF\xFF\xFF")));
    }

    void playTone(const QString& channel = QStringLiteral("S1")) {
        sys.PlaySnd(file("tone.wav"), channel, false);
        // A failed ASSERT leaves only this helper, not the test that called it; the caller goes on
        // to its own checks.
        ASSERT_TRUE(sys.isPlaying(channel));
    }
};

TEST(SoundType, ChosenByTheLastThreeCharactersInAnyCase) {
    using T = SoundSystem::SoundType;
    // No dot is needed, so a bare WAV counts, while a.midi ends in idi and a.wave in ave, and both
    // are None. Fewer than three characters cannot match.
    const struct {
        const char* path;
        T type;
    } cases[] = {{"a.wav", T::Wave},  {"a.Wav", T::Wave}, {"C:\\x\\A.WAV", T::Wave},
                 {"a.wAV", T::Wave},  {"a.mid", T::Midi}, {"b.MiD", T::Midi},
                 {"a.midi", T::None}, {"a.mp3", T::None}, {"a.wave", T::None},
                 {"WAV", T::Wave},    {"", T::None},      {"a.wa", T::None}};
    for (const auto& c : cases) EXPECT_EQ(SoundSystem::soundType(QString::fromLatin1(c.path)), c.type) << c.path;
}

TEST(SoundType, AliasIsTheExecutableNameAndChannel) {
    EXPECT_EQ(SoundSystem::alias(QStringLiteral("S2")), fb::base::executableBaseName() + QStringLiteral("S2"));
    EXPECT_NE(SoundSystem::alias(QStringLiteral("S1")), SoundSystem::alias(QStringLiteral("S2")));
}

struct ExtensionCase {
    const char* name;
    const char* content;  // which test file the bytes come from
    bool plays;
};

// GoogleTest finds this through the namespace of the type and shows the name in its output instead
// of the raw bytes of the struct.
void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << c.name; }

// ClockedSound already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class Extension : public ClockedSound, public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(Extension, PlaysOrClosesTheChannel) {
    const ExtensionCase& c = GetParam();
    // The copied bytes are good in every case, so the name alone decides.
    ASSERT_TRUE(QFile::copy(file(c.content), file(c.name)));
    // With the tone running first, a refused name must be seen to close the channel, not to leave
    // it as it was.
    playTone();
    sys.PlaySnd(file(c.name), QStringLiteral("S1"), false);
    EXPECT_EQ(sys.isPlaying(QStringLiteral("S1")), c.plays);
    EXPECT_EQ(sys.openFile(QStringLiteral("S1")), c.plays ? file(c.name) : QString());
    EXPECT_TRUE(waits.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, Extension,
    ::testing::Values(ExtensionCase{"a.Wav", "tone.wav", true}, ExtensionCase{"b.wAV", "tone.wav", true},
                      ExtensionCase{"C.WAV", "tone.wav", true}, ExtensionCase{"d.MID", "tune.mid", true},
                      ExtensionCase{"e.midi", "tune.mid", false}, ExtensionCase{"f.mp3", "tone.wav", false},
                      ExtensionCase{"g.wave", "tone.wav", false}));

TEST_F(ClockedSound, NoPathOrNoFileLeavesThePlayingSoundAlone) {
    playTone();
    // A path that is null, missing or a folder changes nothing, unlike a damaged file, which
    // closes the channel. The play is synchronous, so waiting for the tone that is still running
    // would show in waits.
    for (const QString& path : {QString(), file("missing.wav"), file("missing.mid"), dir.path()}) {
        sys.PlaySnd(path, QStringLiteral("S1"), true);
        EXPECT_TRUE(sys.isPlaying(QStringLiteral("S1"))) << qPrintable(path);
        EXPECT_EQ(sys.openFile(QStringLiteral("S1")), file("tone.wav"));
    }
    EXPECT_TRUE(waits.empty());
}

TEST_F(ClockedSound, DamagedFilesAreSilentAndLeaveTheChannelClosed) {
    for (const char* name : {"damaged.wav", "empty.wav", "noframes.wav", "bad.mid"}) {
        // Started anew for each file, so the closing seen below is the work of that file.
        playTone();
        const std::int64_t before = now;
        sys.PlaySnd(file(name), QStringLiteral("S1"), true);
        EXPECT_FALSE(sys.isPlaying(QStringLiteral("S1"))) << name;
        EXPECT_TRUE(sys.openFile(QStringLiteral("S1")).isEmpty()) << name;
        EXPECT_EQ(now, before) << name << ": a synchronous play of nothing returns at once";
    }
}

TEST_F(ClockedSound, NewSoundCutsOffTheOldOneAndOtherChannelsGoOn) {
    playTone(QStringLiteral("S1"));
    playTone(QStringLiteral("S2"));
    // The tones start at 5000 and would end at 6000; the short sound starts at 5100 and ends at
    // 5300. The checks fall at 5299, 5301, 5999 and 6001, just beside each end.
    now += 100;
    sys.PlaySnd(file("short.wav"), QStringLiteral("S1"), false);
    EXPECT_EQ(sys.openFile(QStringLiteral("S1")), file("short.wav"));
    EXPECT_EQ(sys.openFile(QStringLiteral("S2")), file("tone.wav"));
    now += 199;
    EXPECT_TRUE(sys.isPlaying(QStringLiteral("S1")));
    now += 2;  // the short sound has ended; the cut-off tone would still play
    EXPECT_FALSE(sys.isPlaying(QStringLiteral("S1")));
    EXPECT_TRUE(sys.isPlaying(QStringLiteral("S2")));
    now += 698;
    EXPECT_TRUE(sys.isPlaying(QStringLiteral("S2")));
    now += 2;
    EXPECT_FALSE(sys.isPlaying(QStringLiteral("S2")));
    EXPECT_EQ(sys.openFile(QStringLiteral("S2")), file("tone.wav")) << "an ended sound stays open";
}

TEST_F(ClockedSound, SynchronousPlayReturnsWhenTheSoundHasEnded) {
    const std::int64_t before = now;
    sys.PlaySnd(file("tone.wav"), QStringLiteral("S2"), true);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_GE(waits[0], 1000);
    EXPECT_GE(now - before, 1000);
    // The wait steps by 5 ms, so the return may come one step after the end but no later.
    EXPECT_LE(now - before, 1005);
    EXPECT_FALSE(sys.isPlaying(QStringLiteral("S2")));

    sys.PlaySnd(file("tone.wav"), QStringLiteral("S3"), false);
    EXPECT_EQ(waits.size(), 1u) << "an asynchronous play does not wait";
    EXPECT_TRUE(sys.isPlaying(QStringLiteral("S3")));
}

TEST_F(ClockedSound, SynchronousMidiLastsTheTune) {
    const std::int64_t before = now;
    sys.PlaySnd(file("tune.mid"), QStringLiteral("S3"), true);
    ASSERT_EQ(waits.size(), 1u);
    // Eight beats at 120 per minute and half a beat to the end of the track, then the ring-out.
    EXPECT_GE(now - before, 4250);
    EXPECT_LE(now - before, 8500);
}

// Without the MIDI module a MIDI file is silent and closes its channel, at once even when synchronous;
// why is said once, not at every chime.
TEST(MidiModule, MissingIsSilentAndSaidOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tune = dir.filePath(QStringLiteral("tune.mid"));
    ASSERT_TRUE(fbtest::writeBytes(tune, fb::sndgen::sampleTune()));
    std::int64_t now = 0;
    QStringList told;
    SoundSystem::Options o;
    o.useDevice = false;
    o.clock = [&] { return now; };
    o.wait = [&](const std::function<bool()>& done, int maxMs) {
        for (int spent = 0; !done() && spent <= maxMs; spent += 5) now += 5;
    };
    // The only place given, so an installed module is not among the paths to try.
    o.midiModules = {dir.filePath(QStringLiteral("lib/fareboard-midi.so"))};
    o.notice = [&](const QString& text) { told << text; };
    SoundSystem sys(o);
    for (int i = 0; i < 3; ++i) {
        sys.PlaySnd(tune, QStringLiteral("S3"), true);
        // Time starts at 0 and moves only in the wait, so 0 here means that the synchronous play
        // did not wait a single step.
        EXPECT_EQ(now, 0);
        EXPECT_FALSE(sys.isPlaying(QStringLiteral("S3")));
        EXPECT_TRUE(sys.openFile(QStringLiteral("S3")).isEmpty());
    }
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(QStringLiteral("lib/fareboard-midi.so"))) << told.first().toStdString();
}

TEST_F(ClockedSound, CloseAllSndStopsTheFourSoundChannelsButNotSpeech) {
    sys.CloseAllSnd();  // never opened: nothing happens
    for (const char* ch : {"S1", "S2", "S3", "S4"}) playTone(QString::fromLatin1(ch));
    // The clock stands still throughout this test, so a channel that falls silent was closed and
    // did not run out.
    sys.playPcm(SoundSystem::speechChannel(), fbtest::tone(500, 16000), 16000, 1);
    sys.CloseAllSnd();
    for (const char* ch : {"S1", "S2", "S3", "S4"}) {
        EXPECT_FALSE(sys.isPlaying(QString::fromLatin1(ch))) << ch;
        EXPECT_TRUE(sys.openFile(QString::fromLatin1(ch)).isEmpty()) << ch;
    }
    EXPECT_TRUE(sys.isPlaying(SoundSystem::speechChannel()));
}

TEST_F(ClockedSound, PcmChannelPlaysForItsLengthBesideTheSounds) {
    playTone(QStringLiteral("S1"));
    // 16000 mono samples at 16000 are 1000 ms: still playing at 999, over at 1001.
    sys.playPcm(SoundSystem::speechChannel(), std::vector<float>(16000, 0.1f), 16000, 1);
    now += 999;
    EXPECT_TRUE(sys.isPlaying(SoundSystem::speechChannel()));
    EXPECT_TRUE(sys.isPlaying(QStringLiteral("S1")));
    now += 2;
    EXPECT_FALSE(sys.isPlaying(SoundSystem::speechChannel()));

    // Samples are counted over both channels: 16000 / 2 = 8000 frames at a rate of 8000.
    sys.playPcm(SoundSystem::speechChannel(), std::vector<float>(16000, 0.1f), 8000, 2);  // 1 s of stereo
    now += 990;
    EXPECT_TRUE(sys.isPlaying(SoundSystem::speechChannel()));
    sys.stopChannel(SoundSystem::speechChannel());
    EXPECT_FALSE(sys.isPlaying(SoundSystem::speechChannel()));

    // Puts 6.25 ms of good sound in place first; as the clock does not move, it is the rate of 0
    // in the next call that ends it.
    sys.playPcm(SoundSystem::speechChannel(), std::vector<float>(100, 0.1f), 16000, 1);
    sys.playPcm(SoundSystem::speechChannel(), std::vector<float>(100, 0.1f), 0, 1);
    EXPECT_FALSE(sys.isPlaying(SoundSystem::speechChannel())) << "a bad format stops the channel";
}

// Speech comes as a stream: the channel plays from its opening, goes on while more is to come, and
// ends when the stream is closed and its sound has had its time. Stopping the channel cuts the
// stream off; the sound channels leave it alone.
TEST_F(ClockedSound, AStreamPlaysWhileItIsMade) {
    const QString sp = SoundSystem::speechChannel();
    // Measured from here, half a second of sound comes at 500 and another at 900, so the channel
    // is busy until 1500: playing at 1400, over at 1600. Were the second of sound counted from the
    // opening, it would have ended at 1000.
    auto stream = sys.openStream(sp, 16000, 1);
    now += 500;
    EXPECT_TRUE(sys.isPlaying(sp)) << "waiting for its first samples";
    ASSERT_TRUE(stream->append(std::vector<float>(8000, 0.1f)));  // half a second
    now += 400;
    ASSERT_TRUE(stream->append(std::vector<float>(8000, 0.1f)));
    stream->close();
    now += 500;
    EXPECT_TRUE(sys.isPlaying(sp));
    sys.CloseAllSnd();
    EXPECT_TRUE(sys.isPlaying(sp));
    now += 200;  // a second of sound played from its first sample on
    EXPECT_FALSE(sys.isPlaying(sp));

    auto cut = sys.openStream(sp, 16000, 1);
    EXPECT_TRUE(cut->append(std::vector<float>(100, 0.1f)));
    sys.stopChannel(sp);
    EXPECT_FALSE(sys.isPlaying(sp));
    EXPECT_FALSE(cut->append(std::vector<float>(100, 0.1f))) << "the producer learns it was cut off";

    auto replaced = sys.openStream(sp, 16000, 1);
    sys.playPcm(sp, std::vector<float>(100, 0.1f), 16000, 1);
    EXPECT_FALSE(replaced->append(std::vector<float>(100, 0.1f)));

    // A refused format still gives a stream object, so append() can be called on the result
    // directly, and it takes no samples.
    EXPECT_FALSE(sys.openStream(sp, 0, 1)->append(std::vector<float>(100, 0.1f)));
    EXPECT_FALSE(sys.isPlaying(sp)) << "a bad format stops the channel";
    EXPECT_TRUE(waits.empty());
}

TEST_F(ClockedSound, OutputIsTheFileInTheOutputFormat) {
    // Constant channels make the conversion visible: left 0.25, right -0.5 at 24 kHz into 48 kHz.
    std::vector<float> s;
    // 240 frames at 24000 are 10 ms, which become 480 frames at 48000.
    for (int i = 0; i < 240; ++i) s.insert(s.end(), {0.25f, -0.5f});
    ASSERT_TRUE(fbtest::writeSound(file("lr.wav"), s, 24000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    sys.PlaySnd(file("lr.wav"), QStringLiteral("S1"), false);
    ASSERT_EQ(sys.outputRate(), 48000);
    ASSERT_EQ(sys.outputChannels(), 2);
    std::vector<float> out(2 * 500);
    // No device pulls the sound, so the test draws it from the mixer itself, 20 frames more than
    // the sound has.
    sys.mixer().mix(out.data(), 500);
    for (int i = 0; i < 480; ++i) {
        ASSERT_NEAR(out[2 * i], 0.25f, 1e-4) << i;
        ASSERT_NEAR(out[2 * i + 1], -0.5f, 1e-4) << i;
    }
    EXPECT_EQ(out[2 * 480], 0.0f);
    // The clock has not moved since the start: the mixer goes by the frames taken from it.
    EXPECT_FALSE(sys.mixer().isPlaying(SoundSystem::alias(QStringLiteral("S1")).toStdString()));
}

}  // namespace
