// The sound system on SDL's dummy driver, which consumes audio in real time.

#include "SoundFiles.h"
#include "base/Wait.h"
#include "sound/SoundSystem.h"

#include <QElapsedTimer>
#include <QTest>

#include <sndfile.h>

#include <gtest/gtest.h>

using fb::sound::SoundSystem;

namespace {

// Plays real files through the audio device and measures the outcome in wall time, which is why
// the limits are loose. SetUp() writes a short and a long sound; the tests play them by channel
// and then ask isPlaying(), the mixer's frame count or deviceSuspended() how things stand. The
// suspension test builds a second system of its own, because it needs a much shorter quiet time
// than a test could otherwise count on.
class DeviceSound : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SoundSystem sys;
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    void SetUp() override {
        ASSERT_TRUE(fbtest::writeSound(file("100ms.wav"), fbtest::tone(100, 44100), 44100, 1,
                                       SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        ASSERT_TRUE(
            fbtest::writeSound(file("3s.wav"), fbtest::tone(3000, 8000), 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    }
};

TEST_F(DeviceSound, SynchronousPlayLastsTheSound) {
    QElapsedTimer t;
    t.start();
    // The timer also takes in whatever PlaySnd() does before the first frame, hence the wide upper
    // limit; the lower one gives the 100 ms sound 10 ms of slack.
    sys.PlaySnd(file("100ms.wav"), QStringLiteral("S1"), true);
    const qint64 ms = t.elapsed();
    ASSERT_TRUE(sys.hasDevice());
    EXPECT_GE(ms, 90);
    EXPECT_LT(ms, 1500);
    EXPECT_FALSE(sys.isPlaying(QStringLiteral("S1")));
    // The mixer knows a channel by its alias, not by S1 alone, and its count can still be read
    // after the sound has ended.
    EXPECT_GT(sys.mixer().framesPlayed(SoundSystem::alias(QStringLiteral("S1")).toStdString()), 0u);
}

TEST_F(DeviceSound, CutOffAndIndependentChannels) {
    sys.PlaySnd(file("3s.wav"), QStringLiteral("S1"), false);
    sys.PlaySnd(file("3s.wav"), QStringLiteral("S2"), false);
    EXPECT_TRUE(sys.isPlaying(QStringLiteral("S1")));
    sys.PlaySnd(file("100ms.wav"), QStringLiteral("S1"), false);
    QElapsedTimer t;
    t.start();
    // Uncut, the 3 s sound would outlast this wait and the 1.5 s limit below. S2 plays that same
    // file and is still within its 3 s when it is asked about next.
    fb::base::waitUntil([&] { return !sys.isPlaying(QStringLiteral("S1")); }, 2500);
    EXPECT_LT(t.elapsed(), 1500) << "the short sound replaced the long one";
    EXPECT_TRUE(sys.isPlaying(QStringLiteral("S2")));
    sys.CloseAllSnd();
    EXPECT_FALSE(sys.isPlaying(QStringLiteral("S2")));
}

// Nothing playing: the device is suspended; a sound opens it again at once and plays whole, and a
// stream still being made (speech) keeps it open however long it waits.
TEST_F(DeviceSound, SuspendedWhileQuietAndBackForTheNextSound) {
    SoundSystem::Options o;
    o.idleSuspendMs = 300;
    SoundSystem quiet(o);
    const std::string s1 = SoundSystem::alias(QStringLiteral("S1")).toStdString();
    quiet.PlaySnd(file("100ms.wav"), QStringLiteral("S1"), true);
    ASSERT_TRUE(quiet.hasDevice());
    EXPECT_FALSE(quiet.deviceSuspended()) << "not before the quiet time has passed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return quiet.deviceSuspended(); }, 5000));

    QElapsedTimer t;
    t.start();
    quiet.PlaySnd(file("100ms.wav"), QStringLiteral("S1"), false);
    // Asked straight after the call, with no waiting between: the device has to be back by the
    // time PlaySnd() returns.
    EXPECT_FALSE(quiet.deviceSuspended());
    EXPECT_TRUE(quiet.isPlaying(QStringLiteral("S1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return quiet.mixer().framesPlayed(s1) > 0; }, 1000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !quiet.isPlaying(QStringLiteral("S1")); }, 2000));
    EXPECT_GE(t.elapsed(), 90) << "the sound played whole, not cut by the suspension";

    ASSERT_TRUE(QTest::qWaitFor([&] { return quiet.deviceSuspended(); }, 5000));
    std::shared_ptr<fb::sound::PcmStream> speech = quiet.openStream(SoundSystem::speechChannel(), 22050, 1);
    EXPECT_FALSE(quiet.deviceSuspended());
    QTest::qWait(900);  // three quiet times with the stream open and starved
    EXPECT_FALSE(quiet.deviceSuspended()) << "an open stream is a sound still playing";
    // No samples were ever appended, so closing the stream is enough to end the sound and let the
    // quiet time run.
    speech->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return quiet.deviceSuspended(); }, 5000));
}

}  // namespace
