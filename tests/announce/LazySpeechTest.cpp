// The speech engine made at its first use: nothing is made before an utterance needs it, it is
// made once, its ids and signals come through, and an engine that cannot be made is said once and
// leaves every later call silent.

#include "announce/LazySpeech.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>
#include <QTest>

#include "support/FakeSpeech.h"

namespace {

using fb::announce::LazySpeech;
using fb::speech::SpeechEngine;
using fb::speech::Utterance;

Utterance ja(const char* text) { return Utterance{QString::fromUtf8(text), QStringLiteral("ja"), {}}; }

TEST(LazySpeech, IsMadeAtTheFirstAnnouncementAndOnlyOnce) {
    int made = 0;
    QStringList log;
    fbtest::FakeSpeech* real = nullptr;
    LazySpeech lazy([&](QString*) {
        ++made;
        auto e = std::make_unique<fbtest::FakeSpeech>(QStringLiteral("ja"), log);
        real = e.get();
        return e;
    });
    std::vector<SpeechEngine::Id> finished;
    int idles = 0;
    QObject::connect(&lazy, &SpeechEngine::finished, [&](SpeechEngine::Id id) { finished.push_back(id); });
    QObject::connect(&lazy, &SpeechEngine::idle, [&] { ++idles; });

    // Before: idle, and neither ■ nor a blank text makes the engine.
    EXPECT_FALSE(lazy.speaking());
    lazy.cut();
    EXPECT_EQ(lazy.say(ja("  ")), 0u);
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(lazy.made());

    const SpeechEngine::Id first = lazy.say(ja("次は、市役所前です。"));
    EXPECT_NE(first, 0u);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(lazy.speaking());
    ASSERT_NE(real, nullptr);
    real->endCurrent();
    EXPECT_EQ(finished, std::vector<SpeechEngine::Id>{first});
    EXPECT_EQ(idles, 1);
    EXPECT_FALSE(lazy.speaking());

    const SpeechEngine::Id second = lazy.say(ja("終点です。"));
    lazy.cut();
    EXPECT_EQ(finished, (std::vector<SpeechEngine::Id>{first, second}));
    lazy.showAdjustDialog(nullptr, QStringLiteral("声"));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(log, (QStringList{QStringLiteral("ja: 次は、市役所前です。"), QStringLiteral("ja: 終点です。"),
                                QStringLiteral("ja: cut"), QStringLiteral("ja: dialog 声")}));
}

TEST(LazySpeech, AnEngineThatCannotBeMadeIsSaidOnceAndStaysSilent) {
    int tries = 0;
    QStringList failures;
    LazySpeech lazy(
        [&](QString* why) -> std::unique_ptr<SpeechEngine> {
            ++tries;
            *why = QStringLiteral("espeak-ng: no voice ja");
            return nullptr;
        },
        [&](const QString& why) { failures << why; });
    // The voice dialog is a first use too.
    lazy.showAdjustDialog(nullptr, QStringLiteral("声"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lazy.say(ja("次は、市役所前です。")), 0u);
        lazy.cut();
        EXPECT_FALSE(lazy.speaking());
    }
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(failures, QStringList{QStringLiteral("espeak-ng: no voice ja")});
    EXPECT_FALSE(lazy.made());
}

// Lines to prepare before the engine is made make it a little later, not at once; a line said
// before then makes it at once, and either way the engine is given the lines last asked for.
TEST(LazySpeech, LinesToPrepareMakeTheEngineALittleLater) {
    for (const bool sayFirst : {false, true}) {
        SCOPED_TRACE(sayFirst ? "said before" : "left alone");
        QStringList log;
        fbtest::FakeSpeech* real = nullptr;
        LazySpeech lazy([&](QString*) {
            auto e = std::make_unique<fbtest::FakeSpeech>(QStringLiteral("ja"), log);
            real = e.get();
            return e;
        });
        lazy.prepare({ja("一"), ja("二")});
        lazy.prepare({ja("二"), ja("三")});
        EXPECT_FALSE(lazy.made());
        if (sayFirst) {
            lazy.say(ja("二"));
            ASSERT_TRUE(lazy.made());
        } else {
            QElapsedTimer t;
            t.start();
            ASSERT_TRUE(QTest::qWaitFor([&] { return lazy.made(); }, 10000));
            // Later, not at once (a coarse timer may fire up to 5 % early).
            EXPECT_GE(t.elapsed(), LazySpeech::kPrepareDelayMs * 9 / 10);
        }
        ASSERT_NE(real, nullptr);
        ASSERT_EQ(real->prepared.size(), 1u);
        ASSERT_EQ(real->prepared[0].size(), 2u);
        EXPECT_EQ(real->prepared[0][0].text, QStringLiteral("二"));
        EXPECT_EQ(real->prepared[0][1].text, QStringLiteral("三"));
        // Made: passed on at once.
        lazy.prepare({ja("四")});
        ASSERT_EQ(real->prepared.size(), 2u);
        EXPECT_EQ(real->prepared[1][0].text, QStringLiteral("四"));
    }
}

}  // namespace
