// espeak-ng as a synthesizer: the Japanese voice read through MeCab, other voices by name, the
// tuning heard, cancel, and several threads on the one synthesiser of the process at once.

#include "announce/EspeakSynthesizer.h"
#include "announce/KanaReading.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <thread>

namespace fb::announce {
namespace {

using speech::VoiceTuning;

double seconds(const speech::Synthesis& s) {
    return s.pcm.rate > 0 ? static_cast<double>(s.pcm.samples.size()) / s.pcm.channels / s.pcm.rate : 0.0;
}

speech::Synthesis make(const speech::Synthesizer& synth, const QString& text, VoiceTuning tuning = {}) {
    const std::atomic<bool> never{false};
    return synth.synthesize(text, tuning, never);
}

class Espeak : public ::testing::Test {
protected:
    void SetUp() override {
        QString why;
        ja = EspeakSynthesizer::japanese(&why);
        ASSERT_TRUE(ja) << why.toStdString();
    }
    std::shared_ptr<EspeakSynthesizer> ja;
};

TEST_F(Espeak, TheJapaneseVoiceReadsKanjiThroughItsKanaReading) {
    EXPECT_EQ(ja->identity(), QStringLiteral("espeak-ng:ja+mecab"));
    EXPECT_EQ(ja->language(), QStringLiteral("ja"));
    const speech::Synthesis kanji = make(*ja, QStringLiteral("次は、県立美術館前です。お降りの方はお知らせください。"));
    const speech::Synthesis kana =
        make(*ja, QStringLiteral("つぎは、けんりつびじゅつかんまえです。おおりのかたはおしらせください。"));
    ASSERT_TRUE(kanji.error.isEmpty()) << kanji.error.toStdString();
    EXPECT_EQ(kanji.pcm.rate, ja->sampleRate());
    EXPECT_EQ(kanji.pcm.channels, 1);
    ASSERT_GT(seconds(kana), 2.0);
    EXPECT_NEAR(seconds(kanji) / seconds(kana), 1.0, 0.25);
    // The voice's silent lead-in is left out: the first sample is already heard.
    EXPECT_GT(std::fabs(kanji.pcm.samples.front()), 0.001f);
    // Nothing to say is no sound and no error.
    const speech::Synthesis blank = make(*ja, QStringLiteral("  "));
    EXPECT_TRUE(blank.pcm.samples.empty());
    EXPECT_TRUE(blank.error.isEmpty());
}

TEST_F(Espeak, TheTuningIsHeard) {
    const QString text = QStringLiteral("次は、市役所前です。");
    const double normal = seconds(make(*ja, text));
    EXPECT_LT(seconds(make(*ja, text, VoiceTuning{350, 50, 100})), normal * 0.8);
    EXPECT_GT(seconds(make(*ja, text, VoiceTuning{100, 50, 100})), normal * 1.3);
    const auto peak = [](const speech::Synthesis& s) {
        float p = 0;
        for (float v : s.pcm.samples) p = std::max(p, std::fabs(v));
        return p;
    };
    EXPECT_LT(peak(make(*ja, text, VoiceTuning{175, 50, 40})), peak(make(*ja, text)) * 0.7);
}

// Other voices by name, each its own identity; a voice that is not there is no synthesizer.
TEST_F(Espeak, AnyVoiceByItsName) {
    const struct {
        const char* voice;
        const char* language;
        const char* text;
    } voices[] = {
        {"ko", "ko", "다음 정류장은 시청입니다."},
        {"cmn", "zh-Hans", "下一站是市政府。"},
        {"en", "en", "The next stop is City Hall."},
    };
    for (const auto& v : voices) {
        QString why;
        const auto s =
            EspeakSynthesizer::create(QString::fromUtf8(v.voice), QString::fromUtf8(v.language), nullptr, &why);
        ASSERT_TRUE(s) << v.voice << ": " << why.toStdString();
        EXPECT_EQ(s->identity(), QStringLiteral("espeak-ng:") + QString::fromUtf8(v.voice));
        EXPECT_EQ(s->language(), QString::fromUtf8(v.language));
        EXPECT_GT(seconds(make(*s, QString::fromUtf8(v.text))), 1.0) << v.voice;
    }
    QString why;
    EXPECT_FALSE(EspeakSynthesizer::create(QStringLiteral("no-such-voice"), QStringLiteral("xx"), nullptr, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("no-such-voice"))) << why.toStdString();
}

TEST_F(Espeak, CancelEndsItSoon) {
    std::atomic<bool> cancel{true};
    const speech::Synthesis before = ja->synthesize(QStringLiteral("次は、市役所前です。"), {}, cancel);
    EXPECT_TRUE(before.cancelled);
    EXPECT_TRUE(before.pcm.samples.empty());

    QString longText;
    while (longText.size() < 3000)
        longText += QStringLiteral("次は、市役所前です。お降りの方は、ボタンでお知らせください。");
    cancel = false;
    QElapsedTimer whole;
    whole.start();
    const double full = seconds(make(*ja, longText));
    const qint64 wholeMs = whole.elapsed();
    ASSERT_GT(full, 60.0);
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(wholeMs / 10));
        cancel = true;
    });
    QElapsedTimer t;
    t.start();
    const speech::Synthesis cut = ja->synthesize(longText, {}, cancel);
    stopper.join();
    EXPECT_TRUE(cut.cancelled);
    EXPECT_TRUE(cut.pcm.samples.empty());
    EXPECT_LT(t.elapsed(), wholeMs / 2);
}

// The library has one synthesiser: threads with different voices and tunings at once each get
// what they would get alone (the voice varies by a few hundredths from one run to the next; another
// thread's speed or voice would change it by far more).
TEST_F(Espeak, ThreadsAtOnceEachGetTheirOwnSound) {
    const auto ko = EspeakSynthesizer::create(QStringLiteral("ko"), QStringLiteral("ko"), nullptr);
    ASSERT_TRUE(ko);
    const QString jaText = QStringLiteral("次は、港町駅前です。");
    const QString koText = QStringLiteral("다음 정류장은 시청입니다.");
    const std::vector<float> jaAlone = make(*ja, jaText).pcm.samples;
    const std::vector<float> koAlone = make(*ko, koText, VoiceTuning{300, 80, 100}).pcm.samples;
    const auto near = [](size_t got, size_t alone) {
        return got > 0 && std::fabs(static_cast<double>(got) - static_cast<double>(alone)) < 0.05 * alone;
    };
    std::vector<int> same(8, 0);  // one element a thread
    std::vector<std::thread> threads;
    for (size_t i = 0; i < same.size(); ++i)
        threads.emplace_back([&, i] {
            if (i % 2 == 0) {
                const auto s = make(*ja, jaText);
                same[i] = near(s.pcm.samples.size(), jaAlone.size());
            } else {
                const auto s = make(*ko, koText, VoiceTuning{300, 80, 100});
                same[i] = near(s.pcm.samples.size(), koAlone.size());
            }
        });
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < same.size(); ++i) EXPECT_TRUE(same[i]) << i;
}

}  // namespace
}  // namespace fb::announce
