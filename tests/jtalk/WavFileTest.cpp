/*
 * Feeds readWav with WAV bytes built in memory and checks the samples, rate, channels and error it
 * gives back. Good files come straight from wavBytes; bad ones are made by overwriting fields at
 * fixed offsets or by putting chunks together by hand. Whatever is refused must come back with an
 * error and without samples.
 */
#include "jtalk/WavFile.h"

#include "JtalkFixtures.h"

#include <gtest/gtest.h>

using namespace fb::jtalk;
using fbtest::le16;
using fbtest::le32;
using fbtest::wavBytes;

TEST(WavFile, ReadsSamplesRateAndChannels) {
    // Samples are divided by 32768, so 16384 becomes 0.5 and -32768 exactly -1. The largest
    // positive value falls just short of 1, hence the tolerance.
    const WavRead r = readWav(wavBytes({0, 16384, -32768, 32767}, 48000));
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.pcm.rate, 48000);
    EXPECT_EQ(r.pcm.channels, 1);
    ASSERT_EQ(r.pcm.samples.size(), 4u);
    EXPECT_FLOAT_EQ(r.pcm.samples[1], 0.5f);
    EXPECT_FLOAT_EQ(r.pcm.samples[2], -1.0f);
    EXPECT_NEAR(r.pcm.samples[3], 1.0f, 1e-4);

    const WavRead stereo = readWav(wavBytes({1, 2, 3, 4}, 22050, 2));
    ASSERT_TRUE(stereo.error.isEmpty());
    EXPECT_EQ(stereo.pcm.channels, 2);
    // Counts the samples of both channels, not the two frames they form.
    EXPECT_EQ(stereo.pcm.samples.size(), 4u);
}

TEST(WavFile, SkipsOtherChunksWithTheirPadding) {
    // The fmt chunk ends at byte 36. The length of the inserted chunk says 3 and leaves out the
    // padding byte, so a reader that does not round up to an even offset misses the data tag. The
    // size in the RIFF header is left as it was.
    QByteArray w = wavBytes({100, 200});
    // A LIST chunk of odd length (padded) between fmt and data.
    w.insert(12 + 8 + 16, "LIST" + le32(3) + QByteArray("abc") + '\0');
    const WavRead r = readWav(w);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.pcm.samples.size(), 2u);
}

TEST(WavFile, EmptyDataIsNoSoundAndNoError) {
    const WavRead r = readWav(wavBytes({}));
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_TRUE(r.pcm.samples.empty());
    // The header says 48000, but without samples the rate stays 0.
    EXPECT_EQ(r.pcm.rate, 0);
}

TEST(WavFile, RefusesWhatIsNotWholeSixteenBitPcm) {
    const QByteArray good = wavBytes({1, 2, 3, 4});
    QByteArray hugeData = good;
    // Offset 40 is the length of the data chunk. Added to its start at 44 in 32 bits, this value
    // would wrap round to 28 and seem to fit.
    hugeData.replace(40, 4, le32(0xfffffff0u));
    QByteArray hugeChunk = good;
    // Renaming the data chunk turns it into one to be skipped, so the length is tested on that
    // path too.
    hugeChunk.replace(36, 4, "junk");
    hugeChunk.replace(40, 4, le32(0x7fffffffu));
    QByteArray noFormat = "RIFF" + le32(20) + "WAVE" + "data" + le32(4) + le16(1) + le16(2);
    QByteArray badAlign = good;
    // Two bytes per frame is the right value for 16-bit mono.
    badAlign.replace(32, 2, le16(7));
    QByteArray shortFmt = "RIFF" + le32(20) + "WAVE" + "fmt " + le32(8) + QByteArray(8, '\1');
    QByteArray manyChunks = "RIFF" + le32(0) + "WAVE";
    // Empty chunks are 8 bytes each, so a small file can hold a great many of them.
    for (int i = 0; i < kMaxWavChunks + 2; ++i) manyChunks += "junk" + le32(0);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"not RIFF", "RIFX" + good.mid(4)},
        {"not WAVE", good.left(8) + "AVI " + good.mid(12)},
        {"cut in the header", good.left(30)},
        {"cut in the data", good.left(good.size() - 3)},
        {"data longer than the file", hugeData},
        {"chunk longer than the file", hugeChunk},
        {"no fmt before data", noFormat},
        {"fmt too short", shortFmt},
        {"8-bit", wavBytes({1, 2}, 48000, 1, 1, 8)},
        {"float", wavBytes({1, 2}, 48000, 1, 3, 16)},
        {"three channels", wavBytes({1, 2, 3}, 48000, 3)},
        {"rate too low", wavBytes({1, 2}, 1000)},
        {"rate too high", wavBytes({1, 2}, 400000)},
        {"block align wrong", badAlign},
        {"endless chunks", manyChunks},
        {"larger than the cap", QByteArray(kMaxWavBytes + 1, 'R')},
    };
    for (const auto& c : cases) {
        const WavRead r = readWav(c.bytes);
        EXPECT_FALSE(r.error.isEmpty()) << c.what;
        EXPECT_TRUE(r.pcm.samples.empty()) << c.what;
    }
}
