// The speech engine made at its first use: nothing is made before an announcement needs it, it is
// made once, and an engine that cannot be made is said once and leaves every later call silent.

#include "announce/LazySpeech.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using fb::LazySpeech;
using fb::SpeechEngine;

struct FakeEngine final : SpeechEngine {
    QStringList* said;
    bool speaking = false;
    explicit FakeEngine(QStringList* s) : said(s) {}
    void speak(const QString& text) override {
        *said << text;
        speaking = true;
    }
    void stop() override {
        *said << QStringLiteral("<stop>");
        speaking = false;
    }
    std::int32_t state() const override { return speaking ? kSpeaking : kIdle; }
    void showAdjustDialog(QWidget*, const QString& title) override { *said << QStringLiteral("<dialog ") + title + QLatin1Char('>'); }
};

TEST(LazySpeech, IsMadeAtTheFirstAnnouncementAndOnlyOnce) {
    int made = 0;
    QStringList said;
    LazySpeech lazy([&](QString*) {
        ++made;
        return std::make_unique<FakeEngine>(&said);
    });
    // Before: idle, and neither stop nor an empty text makes the engine.
    EXPECT_EQ(lazy.state(), SpeechEngine::kIdle);
    lazy.stop();
    lazy.speak(QStringLiteral("  "));
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(lazy.made());

    lazy.speak(QStringLiteral("次は、市役所前です。"));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(lazy.state(), SpeechEngine::kSpeaking);
    lazy.stop();
    EXPECT_EQ(lazy.state(), SpeechEngine::kIdle);
    lazy.speak(QStringLiteral("終点です。"));
    lazy.showAdjustDialog(nullptr, QStringLiteral("声"));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(said, (QStringList{QStringLiteral("次は、市役所前です。"), QStringLiteral("<stop>"), QStringLiteral("終点です。"),
                                 QStringLiteral("<dialog 声>")}));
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
        lazy.speak(QStringLiteral("次は、市役所前です。"));
        lazy.stop();
        EXPECT_EQ(lazy.state(), SpeechEngine::kIdle);
    }
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(failures, QStringList{QStringLiteral("espeak-ng: no voice ja")});
    EXPECT_FALSE(lazy.made());
}

}  // namespace
