// The sound system on SDL's dummy driver, which consumes audio in real time.

#include "SoundFiles.h"
#include "base/Wait.h"
#include "sound/SoundSystem.h"

#include <QElapsedTimer>

#include <sndfile.h>

#include <gtest/gtest.h>

using fb::SoundSystem;

namespace {

class DeviceSound : public ::testing::Test {
protected:
    // Declared before the sound system and therefore destroyed after it, so the files outlive
    // whatever still plays from them.
    QTemporaryDir dir;
    SoundSystem sys;
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    void SetUp() override {
        ASSERT_TRUE(fbtest::writeSound(file("100ms.wav"), fbtest::tone(100, 44100), 44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        ASSERT_TRUE(fbtest::writeSound(file("3s.wav"), fbtest::tone(3000, 8000), 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    }
};

TEST_F(DeviceSound, SynchronousPlayLastsTheSound) {
    QElapsedTimer t;
    t.start();
    sys.PlaySnd(file("100ms.wav"), QStringLiteral("S1"), true);
    const qint64 ms = t.elapsed();
    // Without a device the timing below would say nothing about real playback.
    ASSERT_TRUE(sys.hasDevice());
    // The span covers the whole call, loading included, so the upper limit is wide; the lower one
    // allows 10 ms less than the sound's length.
    EXPECT_GE(ms, 90);
    EXPECT_LT(ms, 1500);
    EXPECT_FALSE(sys.isPlaying(QStringLiteral("S1")));
    // The mixer knows its voices by alias, not by the plain channel name.
    EXPECT_GT(sys.mixer().framesPlayed(SoundSystem::alias(QStringLiteral("S1")).toStdString()), 0u);
}

TEST_F(DeviceSound, CutOffAndIndependentChannels) {
    sys.PlaySnd(file("3s.wav"), QStringLiteral("S1"), false);
    sys.PlaySnd(file("3s.wav"), QStringLiteral("S2"), false);
    EXPECT_TRUE(sys.isPlaying(QStringLiteral("S1")));
    sys.PlaySnd(file("100ms.wav"), QStringLiteral("S1"), false);
    QElapsedTimer t;
    t.start();
    // The limit lies below the three seconds of the long sound, so S1 can fall silent in time only
    // if the short one took its place.
    fb::platform::waitUntil([&] { return !sys.isPlaying(QStringLiteral("S1")); }, 2500);
    EXPECT_LT(t.elapsed(), 1500) << "the short sound replaced the long one";
    EXPECT_TRUE(sys.isPlaying(QStringLiteral("S2")));
    sys.CloseAllSnd();
    EXPECT_FALSE(sys.isPlaying(QStringLiteral("S2")));
}

}  // namespace
