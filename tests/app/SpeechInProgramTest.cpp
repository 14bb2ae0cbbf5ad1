// The program's Japanese voice: once a route is set its tape's lines are made ahead into the
// synthesis cache, and the tape's 「送り」 then plays its line from the cache.

#include "announce/AnnouncementTape.h"
#include "announce/EspeakSynthesizer.h"
#include "app/ReadingsWiring.h"
#include "jtalk/OpenJTalkSynthesizer.h"
#include "jtalk/VoiceChoice.h"
#include "panel/PanelControl.h"
#include "panel/PanelDoor.h"
#include "sound/SoundSystem.h"
#include "speech/SpeechPieces.h"
#include "speech/SpeechVoices.h"
#include "speech/SpokenText.h"
#include "speech/SynthesisCache.h"
#include "speech/UserWords.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include "support/ProgramFixture.h"

namespace fb::app {
namespace {

using SpeechInProgram = fbtest::ProgramTest;

// The voice the program speaks Japanese with here: Open JTalk's first voice, else espeak-ng's.
std::shared_ptr<const speech::Synthesizer> programsJapaneseVoice(QString* why) {
    const jtalk::EngineChoice choice = jtalk::chooseEngine(QString());
    if (choice.voice) return std::make_shared<jtalk::OpenJTalkSynthesizer>(choice.installation, *choice.voice);
    return announce::EspeakSynthesizer::japanese(why);
}

TEST_F(SpeechInProgram, ACachedForwardPlaysItsLineFromTheCache) {
    QString why;
    const std::shared_ptr<const speech::Synthesizer> voice = programsJapaneseVoice(&why);
    if (!voice) GTEST_SKIP() << why.toStdString();
    QDir(speech::SynthesisCache::defaultFolder()).removeRecursively();
    AppRoot root;
    start(root);
    ASSERT_TRUE(root.tape().engine());
    root.settings().FareDataDir = QStringLiteral(FB_BINARY_DIR "/samples");
    root.settings().AnnounceDataDir = root.settings().FareDataDir;
    ASSERT_TRUE(root.door().enterRoute(QStringLiteral("35"), QStringLiteral("1")));
    ASSERT_GT(root.tape().GetTapeCount(), 2);

    // Every line is made ahead, without a press.
    speech::SynthesisCache cache;
    // A line's entries: one for each of its pieces (a short line is one piece).
    const auto keysOf = [&](int row) {
        std::vector<QByteArray> keys;
        for (const QString& piece : speech::speechPieces(speech::spokenForm(root.tape().GetTapeText(row))))
            keys.push_back(speech::SynthesisCache::keyOf(voice->identity(), speech::VoiceTuning{}, piece));
        return keys;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (int r = 1; r <= root.tape().GetTapeCount(); ++r)
                for (const QByteArray& k : keysOf(r))
                    if (!cache.contains(k)) return false;
            return true;
        },
        60000));

    // The first line's entry becomes a short tone: what the press plays is the cache's, not made anew.
    speech::Pcm tone;
    tone.rate = 22050;
    tone.samples.resize(2205);  // 0.1 s
    for (size_t i = 0; i < tone.samples.size(); ++i) tone.samples[i] = (i % 50 < 25) ? 0.3f : -0.3f;
    const std::vector<QByteArray> first = keysOf(1);
    for (const QByteArray& k : first) ASSERT_TRUE(cache.store(k, tone));

    sound::Mixer& mixer = root.sound().mixer();
    // The mixer knows the channel by its device name.
    const std::string channel = sound::SoundSystem::alias(sound::SoundSystem::speechChannel()).toStdString();
    ASSERT_TRUE(root.door().press(panel::PanelControl::TapeNext));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mixer.isPlaying(channel); }, 5000));
    std::uint64_t played = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            played = std::max(played, mixer.framesPlayed(channel));
            return !mixer.isPlaying(channel);
        },
        10000));
    // The tone at the output's rate; the voice's own line lasts seconds.
    EXPECT_GT(played, 0u);
    EXPECT_LE(played, static_cast<std::uint64_t>(root.sound().outputRate()) / 5 * first.size());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !root.tape().announcing(); }, 2000));
    quit(root);
}

// With Open JTalk and a voice installed, the tape's lines are made by that voice (its entries are
// the ones the cache holds), and a press of 「送り」 speaks one.
TEST_F(SpeechInProgram, TheJapaneseVoiceIsOpenJTalksWhenItIsThere) {
    const jtalk::EngineChoice choice = jtalk::chooseEngine(QString());
    if (!choice.voice) GTEST_SKIP() << choice.note.toStdString();
    const jtalk::OpenJTalkSynthesizer voice(choice.installation, *choice.voice);
    QDir(speech::SynthesisCache::defaultFolder()).removeRecursively();
    AppRoot root;
    start(root);
    root.settings().FareDataDir = QStringLiteral(FB_BINARY_DIR "/samples");
    root.settings().AnnounceDataDir = root.settings().FareDataDir;
    ASSERT_TRUE(root.door().enterRoute(QStringLiteral("35"), QStringLiteral("1")));
    speech::SynthesisCache cache;
    const QByteArray first = speech::SynthesisCache::keyOf(voice.identity(), speech::VoiceTuning{},
                                                           speech::spokenForm(root.tape().GetTapeText(1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.contains(first); }, 60000));
    sound::Mixer& mixer = root.sound().mixer();
    const std::string channel = sound::SoundSystem::alias(sound::SoundSystem::speechChannel()).toStdString();
    ASSERT_TRUE(root.door().press(panel::PanelControl::TapeNext));
    EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.isPlaying(channel); }, 5000));
    root.door().press(panel::PanelControl::TapeStop);
    quit(root);
}

// A word of the user's list 「ことば」 is heard in every line that has it: the lines made ahead are
// made from the text with the user's reading.
TEST_F(SpeechInProgram, TheUsersWordsReachTheVoice) {
    QString why;
    const std::shared_ptr<const speech::Synthesizer> voice = programsJapaneseVoice(&why);
    if (!voice) GTEST_SKIP() << why.toStdString();
    QDir(speech::SynthesisCache::defaultFolder()).removeRecursively();
    AppRoot root;
    start(root);
    ASSERT_EQ(root.readings().words().add(QStringLiteral("本町"), QStringLiteral("もとまち")), QString());
    root.settings().FareDataDir = QStringLiteral(FB_BINARY_DIR "/samples");
    root.settings().AnnounceDataDir = root.settings().FareDataDir;
    ASSERT_TRUE(root.door().enterRoute(QStringLiteral("35"), QStringLiteral("1")));
    int row = 0;
    for (int r = 1; r <= root.tape().GetTapeCount() && !row; ++r)
        if (root.tape().GetTapeText(r).contains(QStringLiteral("本町"))) row = r;
    ASSERT_GT(row, 0);
    const QString text = root.tape().GetTapeText(row);
    const std::vector<speech::Phrase> words{{QStringLiteral("本町"), QStringLiteral("もとまち")}};
    ASSERT_NE(speech::spokenForm(text, words), speech::spokenForm(text));
    speech::SynthesisCache cache;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return cache.contains(speech::SynthesisCache::keyOf(voice->identity(), speech::VoiceTuning{},
                                                                speech::spokenForm(text, words)));
        },
        60000));
    EXPECT_FALSE(cache.contains(
        speech::SynthesisCache::keyOf(voice->identity(), speech::VoiceTuning{}, speech::spokenForm(text))));
    quit(root);
}

// The tape's lines in other languages have voices of their own: each is heard on the speech channel
// and ends, and a language the program has no voice for is not said.
TEST_F(SpeechInProgram, EveryLanguageOfTheTapeHasAVoice) {
    QString why;
    if (!announce::EspeakSynthesizer::japanesePresent(&why)) GTEST_SKIP() << why.toStdString();
    QDir(speech::SynthesisCache::defaultFolder()).removeRecursively();
    AppRoot root;
    start(root);
    auto* voices = dynamic_cast<speech::SpeechVoices*>(root.tape().engine());
    ASSERT_NE(voices, nullptr);
    EXPECT_EQ(voices->languages(), (QStringList{QStringLiteral("ja"), QStringLiteral("en"), QStringLiteral("ko"),
                                                QStringLiteral("zh-Hans"), QStringLiteral("zh-Hant")}));
    sound::Mixer& mixer = root.sound().mixer();
    const std::string channel = sound::SoundSystem::alias(sound::SoundSystem::speechChannel()).toStdString();
    const struct {
        const char* language;
        const char* text;
    } lines[] = {
        {"en", "The next stop is Obihiro Station."},
        {"ko", "다음 정류장은 오비히로역입니다."},
        {"zh-Hans", "下一站是带广站。"},
        {"zh-Hant", "下一站是帶廣站。"},
    };
    for (const auto& line : lines) {
        QSignalSpy ended(voices, &speech::SpeechEngine::finished);
        const speech::SpeechEngine::Id id =
            voices->say(speech::Utterance{QString::fromUtf8(line.text), QString::fromLatin1(line.language), {}});
        ASSERT_NE(id, 0u) << line.language;
        std::uint64_t played = 0;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                played = std::max(played, mixer.framesPlayed(channel));
                return !ended.isEmpty();
            },
            20000))
            << line.language;
        EXPECT_EQ(ended.front().front().value<speech::SpeechEngine::Id>(), id);
        // Heard: at least half a second of speech.
        EXPECT_GT(played, static_cast<std::uint64_t>(root.sound().outputRate()) / 2) << line.language;
    }
    EXPECT_EQ(voices->say(speech::Utterance{QStringLiteral("Bonjour"), QStringLiteral("fr"), {}}), 0u);
    quit(root);
}

}  // namespace
}  // namespace fb::app
