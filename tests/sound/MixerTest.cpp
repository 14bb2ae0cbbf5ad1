// The mixer core on small known signals: rate and channel conversion, cut-off, independence, clipping.

#include "sound/Mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using fb::sound::Mixer;
using fb::sound::Pcm;
using fb::sound::PcmStream;

namespace {

// Samples are interleaved, one per channel for each frame. Nothing is checked here, because some
// tests need sources whose rate, channel count or length doesn't fit.
std::shared_ptr<Pcm> pcmOf(std::vector<float> s, int rate, int channels) {
    auto p = std::make_shared<Pcm>();
    p->samples = std::move(s);
    p->rate = rate;
    p->channels = channels;
    return p;
}

// A mono ramp 0, 0.01, 0.02, ...
std::shared_ptr<Pcm> ramp(int frames, int rate) {
    std::vector<float> s(static_cast<std::size_t>(frames));
    // The value gives away the place it was read from: an output of 0.105 means source position
    // 10.5.
    for (int i = 0; i < frames; ++i) s[static_cast<std::size_t>(i)] = 0.01f * static_cast<float>(i);
    return pcmOf(std::move(s), rate, 1);
}

// The buffer starts at -9, which lies outside the clipped range of -1 to 1, so a sample the mixer
// fails to write can't be mistaken for silence or sound.
std::vector<float> pull(Mixer& m, std::size_t frames) {
    std::vector<float> out(frames * static_cast<std::size_t>(m.outChannels()), -9.0f);
    m.mix(out.data(), frames);
    return out;
}

struct RateCase {
    int inRate, outRate;
};

class MixerRate : public ::testing::TestWithParam<RateCase> {};

// The output is compared with a straight line between neighbouring source frames.
TEST_P(MixerRate, RampIsResampledLinearlyAndLastsItsLength) {
    const auto [inRate, outRate] = GetParam();
    const int frames = 50;
    Mixer m(outRate, 1);
    ASSERT_NE(m.play("v", ramp(frames, inRate)), 0u);
    // The sound lasts ceil(frames * outRate / inRate) output frames.
    const auto expected = static_cast<std::size_t>((static_cast<long long>(frames) * outRate + inRate - 1) / inRate);
    // Ten frames more than the sound lasts are pulled, to see that silence follows. From 300 to
    // 70, 50 frames last (3500 + 299) / 300 = 12 output frames.
    const std::vector<float> out = pull(m, expected + 10);
    for (std::size_t n = 0; n < expected; ++n) {
        const double pos = static_cast<double>(n) * inRate / outRate;
        // Past the last source frame there is nothing to interpolate towards, so its value is
        // held. From 100 to 200, output frame 99 lies at position 49.5 and still gives 0.49.
        const double want = 0.01 * std::min(pos, static_cast<double>(frames - 1));
        EXPECT_NEAR(out[n], want, 1e-5) << "frame " << n;
    }
    for (std::size_t n = expected; n < expected + 10; ++n) EXPECT_EQ(out[n], 0.0f) << "after the end, frame " << n;
    EXPECT_FALSE(m.isPlaying("v"));
    // The silence after the end isn't counted, and the count can still be read once the voice has
    // finished.
    EXPECT_EQ(m.framesPlayed("v"), expected);
}

TEST_P(MixerRate, AdvanceWithoutOutputKeepsTheSameTime) {
    const auto [inRate, outRate] = GetParam();
    Mixer a(outRate, 1), b(outRate, 1);
    a.play("v", ramp(50, inRate));
    b.play("v", ramp(50, inRate));
    // After each step both mixers play two frames, which differ if advance() loses the fraction of
    // a source frame. From 300 to 70 the sound is over after 12 output frames, so the third round
    // also covers a voice that has ended.
    for (std::size_t step : {1u, 7u, 3u}) {
        pull(a, step);
        b.advance(step);
        EXPECT_EQ(a.framesPlayed("v"), b.framesPlayed("v"));
        EXPECT_EQ(pull(a, 2), pull(b, 2));
    }
    a.advance(100000);
    b.advance(100000);
    EXPECT_FALSE(a.isPlaying("v"));
    EXPECT_FALSE(b.isPlaying("v"));
}

// A sound that never touches zero, so that silence in the output can only be a gap.
std::vector<float> signal(int frames, int channels) {
    // The values stay between 0.1 and 0.5, clear of zero and of clipping. The channel number
    // shifts the phase, so mixed-up channels would show.
    std::vector<float> s;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s.push_back(0.3f + 0.2f * std::sin(0.05f * static_cast<float>(i) + static_cast<float>(c)));
    return s;
}

// The bounds count samples, not frames, and are cut to the size of the signal, so a last piece may
// come out shorter or empty.
std::vector<float> slice(const std::vector<float>& s, std::size_t from, std::size_t to) {
    return {s.begin() + static_cast<std::ptrdiff_t>(std::min(from, s.size())),
            s.begin() + static_cast<std::ptrdiff_t>(std::min(to, s.size()))};
}

// A stream handed over in pieces of any size plays exactly as the whole sound would, across the
// joins too, as long as the pieces come before they are due.
TEST_P(MixerRate, AStreamPlaysAsTheWholeSound) {
    const auto [inRate, outRate] = GetParam();
    for (int channels : {1, 2}) {
        const int frames = 300;
        const std::vector<float> all = signal(frames, channels);
        Mixer whole(outRate, 2), streamed(outRate, 2);
        whole.play("v", pcmOf(all, inRate, channels));
        auto stream = std::make_shared<PcmStream>(inRate, channels);
        ASSERT_NE(streamed.play("v", stream), 0u);
        // The uneven sizes, used over and over, put joins at many different places, including
        // after single frames.
        const std::size_t pieces[] = {1, 7, 2, 50, 1, 1, 33, 100, 3};
        std::size_t at = 0;
        std::vector<float> a, b;
        for (std::size_t i = 0; at < static_cast<std::size_t>(frames); ++i) {
            const std::size_t n = pieces[i % std::size(pieces)] * static_cast<std::size_t>(channels);
            ASSERT_TRUE(stream->append(
                slice(all, at * static_cast<std::size_t>(channels), at * static_cast<std::size_t>(channels) + n)));
            // The full piece is counted even where slice() cut it short: the last round goes from
            // 293 to 393 although only 7 frames were left. The stream is closed in that same
            // round.
            at += n / static_cast<std::size_t>(channels);
            if (at >= static_cast<std::size_t>(frames)) stream->close();
            // Pull no further than what is surely there.
            // (the last frame of an open stream waits for the one after it).
            const std::size_t due = (at - 1) * static_cast<std::size_t>(outRate) / static_cast<std::size_t>(inRate);
            const std::size_t pulled = a.size() / 2;
            // One output frame is held back as a margin, and the comparison keeps the unsigned
            // subtraction from wrapping. From 100 to 200 with 8 frames handed over, due is 14 and
            // 13 frames are pulled.
            const std::size_t pull1 = due > pulled + 1 ? due - pulled - 1 : 0;
            for (float x : pull(whole, pull1)) a.push_back(x);
            for (float x : pull(streamed, pull1)) b.push_back(x);
        }
        // The longest case, 300 frames from 8000 to 48000, lasts 1800 output frames, so 2000 play
        // out the rest at every rate.
        for (float x : pull(whole, 2000)) a.push_back(x);
        for (float x : pull(streamed, 2000)) b.push_back(x);
        // Exact equality is meant: a stream has to give the same floats as the whole sound, not
        // merely close ones.
        ASSERT_EQ(a, b) << channels << " channels";
        EXPECT_FALSE(streamed.isPlaying("v"));
        EXPECT_EQ(streamed.framesPlayed("v"), whole.framesPlayed("v"));
    }
}

TEST_P(MixerRate, AStreamAdvancesWithoutOutputAsItPlays) {
    const auto [inRate, outRate] = GetParam();
    Mixer a(outRate, 1), b(outRate, 1);
    // Each mixer gets its own stream with the same content, so neither can affect what the other
    // finds.
    auto sa = std::make_shared<PcmStream>(inRate, 1), sb = std::make_shared<PcmStream>(inRate, 1);
    a.play("v", sa);
    b.play("v", sb);
    const std::vector<float> all = signal(60, 1);
    for (int part = 0; part < 3; ++part) {
        for (auto& s : {sa, sb}) s->append(slice(all, std::size_t(part) * 20, std::size_t(part) * 20 + 20));
        if (part == 2)
            for (auto& s : {sa, sb}) s->close();
        // At equal rates the step of 100 runs past the 20 frames handed over, so the counts must
        // also agree while a voice waits for more.
        for (std::size_t step : {1u, 5u, 100u}) {
            pull(a, step);
            b.advance(step);
            EXPECT_EQ(a.framesPlayed("v"), b.framesPlayed("v")) << part << "/" << step;
        }
    }
    pull(a, 1000);
    b.advance(1000);
    EXPECT_EQ(a.framesPlayed("v"), b.framesPlayed("v"));
    EXPECT_FALSE(a.isPlaying("v"));
    EXPECT_FALSE(b.isPlaying("v"));
}

// The pairs cover equal rates, whole ratios up and down, ratios that leave fractions, and a step
// of more than four source frames for each output frame.
INSTANTIATE_TEST_SUITE_P(Rates, MixerRate,
                         ::testing::Values(RateCase{100, 100}, RateCase{100, 200}, RateCase{200, 100},
                                           RateCase{44100, 48000}, RateCase{48000, 44100}, RateCase{8000, 48000},
                                           RateCase{300, 70}));

struct ChannelCase {
    int inChannels, outChannels;
    std::vector<float> in;   // one frame
    std::vector<float> out;  // the frame it becomes
};

class MixerChannels : public ::testing::TestWithParam<ChannelCase> {};

// Source and mixer run at the same rate, so no interpolation takes part and only the channel
// mapping is seen.
TEST_P(MixerChannels, FrameIsMapped) {
    const ChannelCase& c = GetParam();
    Mixer m(1000, c.outChannels);
    m.play("v", pcmOf(c.in, 1000, c.inChannels));
    const std::vector<float> out = pull(m, 1);
    ASSERT_EQ(out.size(), c.out.size());
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], c.out[i]) << "channel " << i;
}

// Mono goes to both sides, and stereo to mono is the average, (0.2 + 0.6) / 2 = 0.4. With more
// outputs than inputs the rest stay silent; six channels to two keep the first two.
INSTANTIATE_TEST_SUITE_P(Layouts, MixerChannels,
                         ::testing::Values(ChannelCase{1, 2, {0.5f}, {0.5f, 0.5f}},
                                           ChannelCase{2, 1, {0.2f, 0.6f}, {0.4f}},
                                           ChannelCase{2, 2, {0.2f, -0.6f}, {0.2f, -0.6f}},
                                           ChannelCase{2, 6, {0.2f, -0.6f}, {0.2f, -0.6f, 0, 0, 0, 0}},
                                           ChannelCase{6, 2, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}, {0.1f, 0.2f}},
                                           ChannelCase{1, 1, {-0.25f}, {-0.25f}}));

// play() returns a number for the one sound, while the voice name goes on to the next. That is how
// the first sound can be inactive while its voice still plays.
TEST(Mixer, NewSoundOnAVoiceCutsTheOldOneOffFromItsStart) {
    Mixer m(100, 1);
    const auto first = m.play("S1", pcmOf(std::vector<float>(100, 0.5f), 100, 1));
    pull(m, 10);
    const auto second = m.play("S1", pcmOf({0.1f, 0.2f, 0.3f}, 100, 1));
    EXPECT_FALSE(m.isActive(first));
    EXPECT_TRUE(m.isActive(second));
    EXPECT_EQ(pull(m, 5), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.0f, 0.0f}));
    EXPECT_FALSE(m.isActive(second));
}

TEST(Mixer, VoicesAreIndependentAndClipped) {
    Mixer m(100, 1);
    m.play("S1", pcmOf(std::vector<float>(10, 0.7f), 100, 1));
    m.play("S2", pcmOf(std::vector<float>(4, 0.2f), 100, 1));
    m.play("SP", pcmOf(std::vector<float>(10, 0.6f), 100, 1));
    std::vector<float> out = pull(m, 2);
    EXPECT_FLOAT_EQ(out[0], 1.0f);  // 1.5 clipped
    m.stop("SP");
    // S2 has two of its four frames left, so frames 0 and 1 hold 0.7 + 0.2 and frame 2 is S1
    // alone.
    out = pull(m, 4);
    EXPECT_FLOAT_EQ(out[0], 0.9f);
    EXPECT_FLOAT_EQ(out[2], 0.7f);  // S2 ended, S1 goes on
    EXPECT_TRUE(m.isPlaying("S1"));
    EXPECT_FALSE(m.isPlaying("S2"));
    m.play("S2", pcmOf({-1.0f, -1.0f}, 100, 1));
    m.play("SP", pcmOf({-1.0f}, 100, 1));
    out = pull(m, 1);
    EXPECT_FLOAT_EQ(out[0], -1.0f);  // -1.3 clipped
    EXPECT_TRUE(m.isPlaying("S1"));
}

TEST(Mixer, MalformedSourcesOnlyStopTheVoice) {
    Mixer m(100, 2);
    // In turn: no source, no samples, rate 0, three samples that don't fill two-channel frames,
    // and no channels. A good sound is started before each, so that the refused one is seen to cut
    // it off.
    for (auto bad : {std::shared_ptr<Pcm>{}, pcmOf({}, 100, 1), pcmOf({0.1f}, 0, 1), pcmOf({0.1f, 0.2f, 0.3f}, 100, 2),
                     pcmOf({0.1f}, 100, 0)}) {
        m.play("S1", pcmOf({0.5f}, 100, 1));
        EXPECT_EQ(m.play("S1", bad), 0u);
        EXPECT_FALSE(m.isPlaying("S1"));
        EXPECT_EQ(pull(m, 1), (std::vector<float>{0.0f, 0.0f}));
    }
}

TEST(Mixer, FormatChangeKeepsThePlacesInTheSources) {
    Mixer m(100, 1);
    m.play("v", ramp(50, 100));
    pull(m, 10);
    // Ten frames at equal rates leave the voice at source position 10. At 200 each output frame
    // moves half a source frame, so the second one reads 10.5, and both channels carry the mono
    // value.
    m.setFormat(200, 2);
    const std::vector<float> out = pull(m, 2);
    EXPECT_NEAR(out[0], 0.10f, 1e-6);
    EXPECT_NEAR(out[1], 0.10f, 1e-6);
    EXPECT_NEAR(out[2], 0.105f, 1e-6);
}

// The voice catches up with an open stream: silence, still playing, and on from the same place
// once more comes; it ends only when the stream is closed and played out.
TEST(MixerStream, WaitsForMoreAndEndsWhenClosed) {
    Mixer m(100, 1);
    auto s = std::make_shared<PcmStream>(100, 1);
    m.play("SP", s);
    EXPECT_EQ(pull(m, 3), (std::vector<float>{0, 0, 0}));
    EXPECT_TRUE(m.isPlaying("SP"));
    s->append({0.1f, 0.2f, 0.3f});
    // The last frame waits for the one after it.
    EXPECT_EQ(pull(m, 4), (std::vector<float>{0.1f, 0.2f, 0, 0}));
    EXPECT_TRUE(m.isPlaying("SP"));
    s->append({0.4f});
    s->close();
    EXPECT_EQ(pull(m, 3), (std::vector<float>{0.3f, 0.4f, 0}));
    EXPECT_FALSE(m.isPlaying("SP"));
    // Only the frames taken from the stream count; the six silent ones pulled while waiting and
    // after the end don't.
    EXPECT_EQ(m.framesPlayed("SP"), 4u);
    EXPECT_FALSE(s->append({0.5f})) << "a closed stream takes nothing more";

    // A stream closed without any samples has to end as well, and not wait forever.
    auto empty = std::make_shared<PcmStream>(100, 1);
    m.play("SP", empty);
    empty->close();
    pull(m, 1);
    EXPECT_FALSE(m.isPlaying("SP"));
}

TEST(MixerStream, ACutOffStreamTellsItsProducer) {
    Mixer m(100, 1);
    auto replaced = std::make_shared<PcmStream>(100, 1);
    m.play("SP", replaced);
    // append() returns true while the stream still has its voice. After a cut-off it returns
    // false, which is how a producer learns that it can stop.
    EXPECT_TRUE(replaced->append({0.1f}));
    m.play("SP", pcmOf({0.5f}, 100, 1));
    EXPECT_TRUE(replaced->cutOff());
    EXPECT_FALSE(replaced->append({0.1f}));

    auto stopped = std::make_shared<PcmStream>(100, 1);
    m.play("SP", stopped);
    m.stop("SP");
    EXPECT_FALSE(stopped->append({0.1f}));
    auto all = std::make_shared<PcmStream>(100, 1);
    m.play("SP", all);
    m.stopAll();
    EXPECT_FALSE(all->append({0.1f}));

    // Another voice's sound leaves it alone; an unusable format plays nothing.
    auto kept = std::make_shared<PcmStream>(100, 1);
    m.play("SP", kept);
    m.play("S1", pcmOf({0.5f}, 100, 1));
    EXPECT_TRUE(kept->append({0.1f}));
    // Rate 0 is turned down by play(), whereas a stream without channels already refuses samples
    // before any mixer has it.
    EXPECT_EQ(m.play("S2", std::make_shared<PcmStream>(0, 1)), 0u);
    EXPECT_FALSE(std::make_shared<PcmStream>(100, 0)->append({0.1f}));
}

// A producer on its own thread and the mixer on another: gaps of silence while the producer is
// behind, but no sample lost, repeated or torn.
TEST(MixerStream, AProducerThreadAndTheMixerShareTheStream) {
    const std::vector<float> all = signal(20000, 1);
    Mixer m(100, 1);
    auto s = std::make_shared<PcmStream>(100, 1);
    m.play("SP", s);
    std::thread producer([&] {
        // Pieces of 37 against pulls of 64 keep the joins from lining up with the mixer's blocks.
        for (std::size_t at = 0; at < all.size(); at += 37) s->append(slice(all, at, at + 37));
        s->close();
    });
    std::vector<float> heard;
    // The signal holds no zeros, so dropping them removes just the gaps. Equal rates pass samples
    // through unchanged, which allows the exact comparison below. The loop relies on the producer
    // closing the stream, since an open one keeps its voice playing.
    while (m.isPlaying("SP"))
        for (float x : pull(m, 64))
            if (x != 0.0f) heard.push_back(x);
    producer.join();
    EXPECT_EQ(heard, all);
}

}  // namespace
