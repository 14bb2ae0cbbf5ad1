// The voices of several languages in one program: each utterance goes to the engine of its
// language, one queue across them keeps the order, and ■ cuts them all.

#include "speech/SpeechVoices.h"

#include <QSignalSpy>

#include <utility>

#include <gtest/gtest.h>

#include "support/FakeSpeech.h"
#include "support/QtPrint.h"

namespace fb::speech {
namespace {

using fbtest::FakeSpeech;
using Id = SpeechEngine::Id;

Utterance in(const QString& language, const QString& text) { return Utterance{text, language, {}}; }

std::vector<Id> ids(const QSignalSpy& spy) {
    std::vector<Id> out;
    for (const QList<QVariant>& args : spy) out.push_back(args.at(0).value<Id>());
    return out;
}

class Voices : public ::testing::Test {
protected:
    Voices() {
        auto j = std::make_unique<FakeSpeech>(QStringLiteral("ja"), log);
        auto e = std::make_unique<FakeSpeech>(QStringLiteral("en"), log);
        ja = j.get();
        en = e.get();
        voices.add(QStringLiteral("ja"), std::move(j));
        voices.add(QStringLiteral("en"), std::move(e));
    }
    QStringList log;
    SpeechVoices voices;
    FakeSpeech* ja = nullptr;
    FakeSpeech* en = nullptr;
    QSignalSpy finished{&voices, &SpeechEngine::finished};
    QSignalSpy idle{&voices, &SpeechEngine::idle};
};

// A Japanese line, then an English one, then Japanese again: each waits for the one before,
// whichever engine says it.
TEST_F(Voices, LinesInTwoLanguagesAreSaidInTheOrderAsked) {
    const Id a = voices.say(in(QStringLiteral("ja"), QStringLiteral("次は、市役所前です。")));
    const Id b = voices.say(in(QStringLiteral("en"), QStringLiteral("Next, City Hall.")));
    const Id c = voices.say(in(QStringLiteral("ja"), QStringLiteral("お降りの方はお知らせください。")));
    ASSERT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_TRUE(voices.speaking());
    EXPECT_EQ(log, QStringList{"ja: 次は、市役所前です。"});
    EXPECT_FALSE(en->speaking()) << "the English line waits for the Japanese one";

    ja->endCurrent();
    EXPECT_EQ(log, (QStringList{"ja: 次は、市役所前です。", "en: Next, City Hall."}));
    EXPECT_EQ(ids(finished), std::vector<Id>{a});
    EXPECT_FALSE(ja->speaking()) << "the next Japanese line waits for the English one";
    en->endCurrent();
    EXPECT_EQ(log.last(), QStringLiteral("ja: お降りの方はお知らせください。"));
    EXPECT_EQ(idle.count(), 0);
    ja->endCurrent();
    EXPECT_EQ(ids(finished), (std::vector<Id>{a, b, c}));
    EXPECT_EQ(idle.count(), 1);
    EXPECT_FALSE(voices.speaking());
}

// ■ while the Japanese line is said and the English one waits: both end at once, the English one
// is never begun, and the voices take new lines afterwards.
TEST_F(Voices, CutEndsWhatIsSaidAndEmptiesTheQueueAcrossLanguages) {
    const Id a = voices.say(in(QStringLiteral("ja"), QStringLiteral("次は、駅前です。")));
    const Id b = voices.say(in(QStringLiteral("en"), QStringLiteral("Next, Station.")));
    voices.cut();
    EXPECT_FALSE(voices.speaking());
    EXPECT_FALSE(ja->speaking());
    EXPECT_FALSE(en->speaking());
    EXPECT_EQ(ids(finished), (std::vector<Id>{a, b}));
    EXPECT_EQ(idle.count(), 1);
    EXPECT_EQ(log, (QStringList{"ja: 次は、駅前です。", "ja: cut"}));

    // Its engine's own late word on a cut line changes nothing.
    ja->endCurrent();
    EXPECT_EQ(finished.count(), 2);

    const Id c = voices.say(in(QStringLiteral("en"), QStringLiteral("Thank you.")));
    EXPECT_EQ(log.last(), QStringLiteral("en: Thank you."));
    en->endCurrent();
    EXPECT_EQ(ids(finished).back(), c);
    EXPECT_EQ(idle.count(), 2);
}

// A cut while nothing is said tells nothing; a silent line is not queued.
TEST_F(Voices, NothingToSayOrToCut) {
    voices.cut();
    EXPECT_EQ(voices.say(in(QStringLiteral("ja"), QStringLiteral("  "))), 0u);
    EXPECT_EQ(voices.say(Utterance{QStringLiteral(" "), QStringLiteral("ja"), QStringLiteral(" ")}), 0u);
    EXPECT_NE(voices.say(Utterance{QStringLiteral("x"), QStringLiteral("ja"), QStringLiteral(" ")}), 0u)
        << "a blank reading: read from the text";
    EXPECT_NE(voices.say(Utterance{QStringLiteral(" "), QStringLiteral("ja"), QStringLiteral("エキマエ")}), 0u)
        << "a reading without a text is said";
    voices.cut();
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(idle.count(), 1);
}

// Which engine says a language: its own, else the tag without its last subtags, else the first
// language for an empty one; none at all is not said.
TEST(SpeechVoicesLanguages, FallBackByTheTagsSubtags) {
    QStringList log;
    SpeechVoices voices;
    auto add = [&](const char* language) {
        auto e = std::make_unique<FakeSpeech>(QString::fromLatin1(language), log);
        FakeSpeech* raw = e.get();
        voices.add(QString::fromLatin1(language), std::move(e));
        return raw;
    };
    FakeSpeech* ja = add("ja");
    FakeSpeech* zh = add("zh");
    FakeSpeech* hant = add("zh-Hant");
    EXPECT_EQ(voices.languages(), (QStringList{"ja", "zh", "zh-Hant"}));
    const struct {
        const char* language;
        SpeechEngine* engine;
    } cases[] = {
        {"ja", ja},        {"JA", ja},           {"ja-JP", ja},   {"", ja},           {"zh", zh},       {"zh-Hans", zh},
        {"zh-Hant", hant}, {"zh-hant-TW", hant}, {"ko", nullptr}, {"en-GB", nullptr}, {"jap", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(voices.engineFor(QString::fromLatin1(c.language)), c.engine) << c.language;

    // A language without a voice is not said and tells nothing.
    QSignalSpy finished(&voices, &SpeechEngine::finished);
    EXPECT_EQ(voices.say(in(QStringLiteral("ko"), QStringLiteral("다음은 시청입니다"))), 0u);
    EXPECT_FALSE(voices.speaking());
    EXPECT_TRUE(log.isEmpty());
    voices.say(in(QStringLiteral("zh-Hant-TW"), QStringLiteral("下一站")));
    EXPECT_EQ(log, QStringList{"zh-Hant: 下一站"});
    EXPECT_EQ(hant->saying()->language, QStringLiteral("zh-Hant-TW")) << "the utterance goes as it was given";

    // A language given again takes the new engine; one given no engine is gone.
    voices.add(QStringLiteral("ZH-HANT"), nullptr);
    EXPECT_EQ(log.last(), QStringLiteral("zh-Hant: cut"));
    EXPECT_EQ(voices.engineFor(QStringLiteral("zh-Hant")), zh);
    voices.add(QStringLiteral("zh"), std::make_unique<FakeSpeech>(QStringLiteral("zh2"), log));
    EXPECT_NE(voices.engineFor(QStringLiteral("zh")), zh);
    EXPECT_EQ(voices.languages(), (QStringList{"ja", "zh"}));
}

// A finished() handler that says the next line at once keeps it after the lines already waiting.
TEST_F(Voices, ALineSaidWhenOneFinishesWaitsBehindTheQueue) {
    voices.say(in(QStringLiteral("ja"), QStringLiteral("一")));
    voices.say(in(QStringLiteral("en"), QStringLiteral("two")));
    bool once = false;
    QObject::connect(&voices, &SpeechEngine::finished, [&] {
        if (std::exchange(once, true)) return;
        voices.say(in(QStringLiteral("ja"), QStringLiteral("三")));
    });
    ja->endCurrent();
    en->endCurrent();
    EXPECT_EQ(log, (QStringList{"ja: 一", "en: two", "ja: 三"}));
}

// The adjustment dialog is the first language's.
TEST_F(Voices, TheDialogIsTheFirstLanguages) {
    voices.showAdjustDialog(nullptr, QStringLiteral("音声の調節"));
    EXPECT_EQ(log, QStringList{"ja: dialog 音声の調節"});
}

// Lines to prepare go to the engine of their language, in the order given; an engine with none is
// told so, so that it drops what it was asked before.
TEST_F(Voices, LinesToPrepareGoToTheEngineOfTheirLanguage) {
    en->prepared.clear();
    ja->prepared.clear();
    voices.prepare({in(QStringLiteral("ja"), QStringLiteral("一")), in(QStringLiteral("en-GB"), QStringLiteral("one")),
                    in(QStringLiteral("ja"), QStringLiteral("二")), in(QStringLiteral("ko"), QStringLiteral("하나")),
                    in(QString(), QStringLiteral("三")), in(QStringLiteral("ja"), QStringLiteral("  "))});
    const auto texts = [](const std::vector<Utterance>& v) {
        QStringList out;
        for (const Utterance& u : v) out << u.text;
        return out;
    };
    ASSERT_EQ(ja->prepared.size(), 1u);
    ASSERT_EQ(en->prepared.size(), 1u);
    EXPECT_EQ(texts(ja->prepared[0]), (QStringList{"一", "二", "三"}));
    EXPECT_EQ(texts(en->prepared[0]), QStringList{"one"});
    voices.prepare({in(QStringLiteral("ja"), QStringLiteral("四"))});
    EXPECT_EQ(texts(ja->prepared[1]), QStringList{"四"});
    EXPECT_TRUE(en->prepared[1].empty());
    EXPECT_TRUE(log.isEmpty()) << "nothing is said";
}

}  // namespace
}  // namespace fb::speech
