// The real speech engine: kana readings, synthesis, the asynchronous say, its queue and cut, the
// voice settings and the adjustment dialog. Sound goes to a fake sink.

#include "announce/AnnouncementTape.h"
#include "announce/JapaneseSpeech.h"
#include "announce/KanaReading.h"
#include "announce/SpeechAdjustDialog.h"
#include "base/Cp932.h"
#include "base/SoundPlayer.h"
#include "speech/SpeechVoices.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "support/FakeSpeech.h"

#include <cmath>
#include <mutex>

namespace fb::announce {
namespace {

speech::Utterance japanese(const QString& text) { return speech::Utterance{text, QStringLiteral("ja"), {}}; }

// The tape's chimes are not what these tests hear.
struct NoSound final : base::SoundPlayer {
    void PlaySnd(const QString&, const QString&, bool) override {}
};

struct FakeSink {
    int plays = 0;
    int stops = 0;
    size_t samples = 0;
    int rate = 0;
    QString channel;
    bool playing = false;

    announce::PcmSink sink() {
        announce::PcmSink s;
        s.playPcm = [this](const QString& ch, std::vector<float> pcm, int r, int channels) {
            ++plays;
            channel = ch;
            samples = pcm.size() / static_cast<size_t>(channels);
            rate = r;
            playing = true;
        };
        s.stopChannel = [this](const QString&) {
            ++stops;
            playing = false;
        };
        s.isPlaying = [this](const QString&) { return playing; };
        return s;
    }
};

// A sink that takes each announcement as a stream, as the program's sound channels do. The
// stream's writer runs on the synthesis thread.
struct FakeStreamSink {
    std::mutex mutex;
    int opened = 0;
    int stops = 0;
    int pieces = 0;
    int piecesWhenClosed = -1;
    size_t samples = 0;
    int rate = 0;
    QString channel;
    bool open = false;
    bool cut = false;
    bool playing = false;
    float firstSample = 0;

    announce::PcmSink sink() {
        announce::PcmSink s;
        s.playPcm = [](const QString&, std::vector<float>, int, int) { ADD_FAILURE() << "whole sound handed over"; };
        s.stopChannel = [this](const QString&) {
            const std::lock_guard lock(mutex);
            ++stops;
            cut = true;
            playing = false;
        };
        s.isPlaying = [this](const QString&) {
            const std::lock_guard lock(mutex);
            return playing;
        };
        s.openStream = [this](const QString& ch, int r, int) {
            const std::lock_guard lock(mutex);
            ++opened;
            channel = ch;
            rate = r;
            samples = 0;
            pieces = 0;
            piecesWhenClosed = -1;
            open = true;
            cut = false;
            playing = true;
            announce::PcmStreamWriter w;
            const int mine = opened;
            w.append = [this, mine](std::vector<float> v) {
                const std::lock_guard streamLock(mutex);
                if (mine != opened || cut || !open) return false;
                if (samples == 0 && !v.empty()) firstSample = v.front();
                samples += v.size();
                ++pieces;
                return true;
            };
            w.close = [this, mine] {
                const std::lock_guard streamLock(mutex);
                if (mine != opened) return;
                open = false;
                piecesWhenClosed = pieces;
            };
            return w;
        };
        return s;
    }
    template <class F>
    auto with(F f) {
        const std::lock_guard lock(mutex);
        return f();
    }
};

template <class F>
bool waitFor(F done, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

class SpeechTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The voice store lives in a folder of the test's own: the home folder may be unwritable.
        ASSERT_TRUE(home.isValid());
        options.settingsFile = home.filePath(QStringLiteral("speech.ini"));
        QString error;
        engine = announce::JapaneseSpeech::create(fake.sink(), options, &error);
        ASSERT_TRUE(engine) << error.toStdString();
    }
    void TearDown() override { engine.reset(); }

    QTemporaryDir home;
    FakeSink fake;
    announce::JapaneseSpeech::Options options;
    std::unique_ptr<announce::JapaneseSpeech> engine;
};

TEST_F(SpeechTest, ReadsKanjiAsKana) {
    EXPECT_EQ(engine->reading(QStringLiteral("次は、市役所前です。")), QStringLiteral("ツギワ、シヤクショマエデス。"));
    // Words the dictionary does not know pass through as written.
    EXPECT_EQ(engine->reading(QStringLiteral("ABC前")), QStringLiteral("ABCマエ"));
    EXPECT_EQ(engine->reading(QString()), QString());
}

TEST_F(SpeechTest, KanjiSpeechIsAsLongAsItsKanaReading) {
    const QString kanji = QStringLiteral("次は、県立美術館前です。お降りの方はお知らせください。");
    const QString kana = QStringLiteral("つぎは、けんりつびじゅつかんまえです。おおりのかたはおしらせください。");
    const double a = static_cast<double>(engine->synthesize(kanji).size());
    const double b = static_cast<double>(engine->synthesize(kana).size());
    ASSERT_GT(b, engine->sampleRate() * 2.0);  // several seconds of speech
    EXPECT_GT(a / b, 0.8);
    EXPECT_LT(a / b, 1.25);
}

TEST_F(SpeechTest, SpeakReturnsAtOnceAndPlaysOnItsOwnChannel) {
    QSignalSpy finished(engine.get(), &announce::JapaneseSpeech::finished);
    engine->say(japanese(QStringLiteral("次は、市役所前です。")));
    EXPECT_TRUE(engine->speaking());
    ASSERT_TRUE(waitFor([&] { return fake.plays == 1; }));
    EXPECT_EQ(fake.channel, QStringLiteral("TTS"));
    EXPECT_EQ(fake.rate, engine->sampleRate());
    EXPECT_GT(fake.samples, static_cast<size_t>(fake.rate));
    EXPECT_TRUE(engine->speaking());

    // The end of the sound ends the announcement.
    fake.playing = false;
    ASSERT_TRUE(waitFor([&] { return !engine->speaking(); }));
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(SpeechTest, StopCutsItOff) {
    engine->say(japanese(QStringLiteral("ご乗車ありがとうございます。")));
    ASSERT_TRUE(waitFor([&] { return fake.plays == 1; }));
    engine->cut();
    EXPECT_FALSE(engine->speaking());
    EXPECT_FALSE(fake.playing);
    EXPECT_EQ(fake.stops, 1);

    // Stopped before the synthesis is back: nothing is played later.
    engine->say(japanese(QStringLiteral("次は、駅前です。")));
    engine->cut();
    EXPECT_FALSE(engine->speaking());
    waitFor([] { return false; }, 300);
    EXPECT_EQ(fake.plays, 1);
}

// The tape cuts before it says a row: the new announcement replaces the running one.
TEST_F(SpeechTest, ANewAnnouncementReplacesTheRunningOne) {
    engine->say(japanese(QStringLiteral("一つ目です。")));
    engine->cut();
    engine->say(japanese(QStringLiteral("二つ目の、少し長いお知らせです。")));
    ASSERT_TRUE(waitFor([&] { return fake.plays >= 1; }));
    waitFor([] { return false; }, 200);
    EXPECT_EQ(fake.plays, 1);
    // The played sound is the second text's, well longer than the first's.
    EXPECT_GT(static_cast<double>(fake.samples),
              1.5 * static_cast<double>(engine->synthesize(QStringLiteral("一つ目です。")).size()));
}

// Said one after another: the second waits until the first has played out, and each tells its end.
TEST_F(SpeechTest, ItsQueueIsSaidInOrderAndCutEmptiesIt) {
    QSignalSpy finished(engine.get(), &announce::JapaneseSpeech::finished);
    QSignalSpy idle(engine.get(), &announce::JapaneseSpeech::idle);
    const QString first = QStringLiteral("一つ目です。");
    const QString second = QStringLiteral("二つ目の、少し長いお知らせです。");
    const auto a = engine->say(japanese(first));
    const auto b = engine->say(japanese(second));
    // The voice varies by a few samples from one run to the next; the second text is twice as long.
    const auto near = [](std::size_t played, std::size_t whole) {
        return std::fabs(static_cast<double>(played) - static_cast<double>(whole)) < 0.05 * static_cast<double>(whole);
    };
    ASSERT_TRUE(waitFor([&] { return fake.plays == 1; }));
    waitFor([] { return false; }, 200);
    EXPECT_EQ(fake.plays, 1) << "the second waits for the first";
    EXPECT_TRUE(near(fake.samples, engine->synthesize(first).size())) << fake.samples;
    fake.playing = false;
    ASSERT_TRUE(waitFor([&] { return fake.plays == 2; }));
    EXPECT_TRUE(near(fake.samples, engine->synthesize(second).size())) << fake.samples;
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).value<speech::SpeechEngine::Id>(), a);
    EXPECT_EQ(idle.count(), 0);
    fake.playing = false;
    ASSERT_TRUE(waitFor([&] { return !engine->speaking(); }));
    ASSERT_EQ(finished.count(), 2);
    EXPECT_EQ(finished.at(1).at(0).value<speech::SpeechEngine::Id>(), b);
    EXPECT_EQ(idle.count(), 1);

    // ■ with one said and one waiting: both end at once, and the waiting one is never played.
    engine->say(japanese(first));
    engine->say(japanese(second));
    ASSERT_TRUE(waitFor([&] { return fake.plays == 3; }));
    engine->cut();
    EXPECT_FALSE(engine->speaking());
    EXPECT_EQ(finished.count(), 4);
    EXPECT_EQ(idle.count(), 2);
    waitFor([] { return false; }, 300);
    EXPECT_EQ(fake.plays, 3);
}

// An utterance that brings its reading is said as that reading, not as its text.
TEST_F(SpeechTest, AReadingGivenIsWhatIsSaid) {
    const QString reading = QStringLiteral("ツギワ、ミナトマチエキマエデス。");
    engine->say(speech::Utterance{QStringLiteral("次は、港町駅前です。お降りの方はお知らせください。"),
                                  QStringLiteral("ja"), reading});
    ASSERT_TRUE(waitFor([&] { return fake.plays == 1; }));
    const double said = static_cast<double>(engine->synthesize(reading).size());
    EXPECT_NEAR(static_cast<double>(fake.samples), said, 0.05 * said);
}

// The Japanese engine on the program's voices beside a second engine for English: one queue, and
// ■ cuts both.
TEST_F(SpeechTest, OnTheVoicesAnEnglishLineFollowsTheJapaneseOne) {
    QStringList log;
    speech::SpeechVoices voices;
    announce::JapaneseSpeech* ja = engine.get();
    voices.add(QStringLiteral("ja"), std::move(engine));
    auto english = std::make_unique<fbtest::FakeSpeech>(QStringLiteral("en"), log);
    fbtest::FakeSpeech* en = english.get();
    voices.add(QStringLiteral("en"), std::move(english));

    voices.say(japanese(QStringLiteral("次は、市役所前です。")));
    voices.say(speech::Utterance{QStringLiteral("Next, City Hall."), QStringLiteral("en"), {}});
    ASSERT_TRUE(waitFor([&] { return fake.plays == 1; }));
    EXPECT_TRUE(log.isEmpty()) << "English waits while Japanese plays";
    fake.playing = false;
    ASSERT_TRUE(waitFor([&] { return en->speaking(); }));
    EXPECT_FALSE(ja->speaking());
    EXPECT_EQ(log, QStringList{"en: Next, City Hall."});

    voices.say(japanese(QStringLiteral("お降りの方はお知らせください。")));
    voices.cut();
    EXPECT_FALSE(voices.speaking());
    EXPECT_EQ(log.last(), QStringLiteral("en: cut"));
    waitFor([] { return false; }, 300);
    EXPECT_EQ(fake.plays, 1) << "the Japanese line after the English one was cut with it";
}

TEST_F(SpeechTest, NothingToSayStaysIdle) {
    engine->say(japanese(QStringLiteral("  ")));
    EXPECT_FALSE(engine->speaking());
}

TEST_F(SpeechTest, TheTapeKeepsWhatItJustAskedFor) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QFile f(QDir(dir.path()).filePath(QStringLiteral("35tp.csv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(base::cp932::encode(QStringLiteral("次は、市役所前です。,0,0\r\n")).bytes);
    }
    settings::SettingsRecord settings;
    settings.select(settings::OptionButton::PreAnnounceByFlag);
    NoSound sound;
    announce::AnnouncementTape tape(settings, sound);
    tape.InitTape(std::unique_ptr<speech::SpeechEngine>(engine.release()));
    ASSERT_TRUE(tape.TapeAvailable());
    tape.LoadTapeData(dir.path(), QStringLiteral("35"));
    // SpeakTapeRow stops again when the state reads idle right after speaking: it must not.
    tape.cmdTapeNextClick();
    EXPECT_TRUE(tape.engine()->speaking());
    ASSERT_TRUE(waitFor([&] { return fake.plays == 1; }));
    EXPECT_EQ(fake.stops, 0);
    tape.StopTape();
    EXPECT_EQ(fake.stops, 1);
    EXPECT_FALSE(tape.engine()->speaking());
}

TEST_F(SpeechTest, VoiceSettingsAreKeptPerUser) {
    EXPECT_EQ(engine->voiceSettings(), announce::VoiceSettings());
    engine->setVoiceSettings(announce::VoiceSettings{300, 70, 500});
    EXPECT_EQ(engine->voiceSettings(), (announce::VoiceSettings{300, 70, 200}));
    // A faster voice gives shorter speech.
    const size_t fast = engine->synthesize(QStringLiteral("次は、市役所前です。")).size();
    const size_t normal = engine->synthesize(QStringLiteral("次は、市役所前です。"), announce::VoiceSettings()).size();
    EXPECT_LT(fast, normal);

    // A second engine on the same store starts with the stored voice.
    engine.reset();
    engine = announce::JapaneseSpeech::create(fake.sink(), options);
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->voiceSettings(), (announce::VoiceSettings{300, 70, 200}));
}

TEST_F(SpeechTest, AVoiceThatCannotBeStoredStillHoldsForTheRun) {
    QFile blocker(home.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    engine.reset();
    options.settingsFile = home.filePath(QStringLiteral("file/speech.ini"));
    engine = announce::JapaneseSpeech::create(fake.sink(), options);
    ASSERT_TRUE(engine);
    engine->setVoiceSettings(announce::VoiceSettings{250, 40, 80});
    EXPECT_EQ(engine->voiceSettings(), (announce::VoiceSettings{250, 40, 80}));
}

TEST_F(SpeechTest, AdjustDialogStoresOnOkOnly) {
    {
        announce::SpeechAdjustDialog dialog(*engine);
        EXPECT_EQ(dialog.values(), announce::VoiceSettings());
        dialog.setValues(announce::VoiceSettings{250, 40, 80});
        dialog.reject();
    }
    EXPECT_EQ(engine->voiceSettings(), announce::VoiceSettings());
    {
        announce::SpeechAdjustDialog dialog(*engine);
        dialog.setValues(announce::VoiceSettings{250, 40, 80});
        dialog.accept();
    }
    EXPECT_EQ(engine->voiceSettings(), (announce::VoiceSettings{250, 40, 80}));
}

TEST_F(SpeechTest, AdjustDialogTestButtonSpeaks) {
    announce::SpeechAdjustDialog dialog(*engine);
    auto* test = dialog.findChild<QPushButton*>(QStringLiteral("cmdTest"));
    ASSERT_TRUE(test);
    test->click();
    EXPECT_TRUE(engine->speaking());
    ASSERT_TRUE(waitFor([&] { return fake.plays == 1; }));
    dialog.reject();
    EXPECT_FALSE(engine->speaking());
}

class StreamedSpeech : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        options.settingsFile = home.filePath(QStringLiteral("speech.ini"));
        engine = announce::JapaneseSpeech::create(fake.sink(), options);
        ASSERT_TRUE(engine);
    }
    static QString longText() {
        QString t;
        while (t.size() < 400) t += QStringLiteral("次は、市役所前です。お降りの方は、ボタンでお知らせください。");
        return t;
    }
    QTemporaryDir home;
    FakeStreamSink fake;
    announce::JapaneseSpeech::Options options;
    std::unique_ptr<announce::JapaneseSpeech> engine;
};

// The sound goes to the channel piece by piece while it is made: a long announcement starts as
// soon as a short one, and what is played is the whole announcement.
TEST_F(StreamedSpeech, PlaysWhileItIsMade) {
    QSignalSpy finished(engine.get(), &announce::JapaneseSpeech::finished);
    engine->say(japanese(longText()));
    EXPECT_TRUE(engine->speaking());
    EXPECT_EQ(fake.with([&] { return fake.opened; }), 1) << "the channel is opened at the press";
    EXPECT_EQ(fake.with([&] { return fake.channel; }), QStringLiteral("TTS"));
    ASSERT_TRUE(waitFor([&] { return fake.with([&] { return !fake.open; }); }, 20000));
    EXPECT_GT(fake.with([&] { return fake.piecesWhenClosed; }), 10);
    // The voice varies by a few samples from one run to the next.
    EXPECT_NEAR(static_cast<double>(fake.with([&] { return fake.samples; })),
                static_cast<double>(engine->synthesize(longText()).size()),
                0.01 * fake.with([&] { return fake.samples; }));
    EXPECT_EQ(fake.with([&] { return fake.rate; }), engine->sampleRate());
    EXPECT_TRUE(engine->speaking()) << "until the channel has played it out";

    fake.with([&] { return fake.playing = false; });
    ASSERT_TRUE(waitFor([&] { return !engine->speaking(); }));
    EXPECT_EQ(finished.count(), 1);
}

// The voice's silent lead-in is left out: the first sample played is already heard.
TEST_F(StreamedSpeech, StartsWithSoundNotSilence) {
    for (const QString& t : {QStringLiteral("次は、市役所前です。"), QStringLiteral("このバスは、港町駅ゆきです。")}) {
        const std::vector<float> whole = engine->synthesize(t);
        ASSERT_FALSE(whole.empty());
        EXPECT_GT(std::fabs(whole.front()), 0.001f) << t.toStdString();
    }
    engine->say(japanese(QStringLiteral("このバスは、港町駅ゆきです。")));
    ASSERT_TRUE(waitFor([&] { return fake.with([&] { return fake.samples > 0; }); }));
    EXPECT_GT(std::fabs(fake.with([&] { return fake.firstSample; })), 0.001f);
}

// ■ while a long announcement is still being made: the channel stops at once and no more of it
// is made or played.
TEST_F(StreamedSpeech, StopCutsTheStreamOff) {
    const size_t whole = engine->synthesize(longText()).size();
    engine->say(japanese(longText()));
    ASSERT_TRUE(waitFor([&] { return fake.with([&] { return fake.pieces > 0; }); }));
    engine->cut();
    EXPECT_FALSE(engine->speaking());
    EXPECT_EQ(fake.with([&] { return fake.stops; }), 1);
    const size_t atStop = fake.with([&] { return fake.samples; });
    waitFor([] { return false; }, 300);
    EXPECT_EQ(fake.with([&] { return fake.samples; }), atStop);
    EXPECT_LT(atStop, whole);

    // The next press speaks from its start on a stream of its own.
    engine->say(japanese(QStringLiteral("次は、駅前です。")));
    EXPECT_EQ(fake.with([&] { return fake.opened; }), 2);
    ASSERT_TRUE(waitFor([&] { return fake.with([&] { return !fake.open; }); }));
    EXPECT_NEAR(static_cast<double>(fake.with([&] { return fake.samples; })),
                static_cast<double>(engine->synthesize(QStringLiteral("次は、駅前です。")).size()), 200.0);
}

// Without a way to ask the channel, the announcement ends when its sound has had time to play.
TEST_F(StreamedSpeech, WithoutAskingTheChannelItEndsByItsLength) {
    announce::PcmSink sink = fake.sink();
    sink.isPlaying = nullptr;
    engine.reset();
    engine = announce::JapaneseSpeech::create(std::move(sink), options);
    ASSERT_TRUE(engine);
    QElapsedTimer t;
    t.start();
    engine->say(japanese(QStringLiteral("次は、駅前です。")));
    const double seconds =
        static_cast<double>(engine->synthesize(QStringLiteral("次は、駅前です。")).size()) / engine->sampleRate();
    ASSERT_TRUE(waitFor([&] { return !engine->speaking(); }, 10000));
    EXPECT_GE(t.elapsed(), static_cast<qint64>(seconds * 1000) - 50);
    EXPECT_LT(t.elapsed(), static_cast<qint64>(seconds * 1000) + 2000);
}

TEST(SpeechCreate, FailsCleanlyWithoutVoiceOrDictionary) {
    FakeSink fake;
    QString error;
    announce::JapaneseSpeech::Options noVoice;
    noVoice.voice = QStringLiteral("no-such-voice");
    EXPECT_FALSE(announce::JapaneseSpeech::create(fake.sink(), noVoice, &error));
    EXPECT_FALSE(error.isEmpty());

    error.clear();
    announce::JapaneseSpeech::Options noDictionary;
    noDictionary.dictionaryDir = QStringLiteral("/nonexistent/ipadic");
    EXPECT_FALSE(announce::JapaneseSpeech::create(fake.sink(), noDictionary, &error));
    EXPECT_FALSE(error.isEmpty());

    // The tape then reads unavailable.
    settings::SettingsRecord settings;
    NoSound sound;
    announce::AnnouncementTape tape(settings, sound);
    tape.InitTape(announce::JapaneseSpeech::create(fake.sink(), noDictionary));
    EXPECT_FALSE(tape.TapeAvailable());
    EXPECT_EQ(tape.groupState().caption, QStringLiteral("音合使用不可"));
    EXPECT_FALSE(tape.groupState().groupEnabled);

    // And a good engine can still be made afterwards.
    EXPECT_TRUE(announce::JapaneseSpeech::create(fake.sink()));
}

// The cheap look at start: true here, where the engine can be made, and false without a dictionary,
// without starting the speech library.
TEST(SpeechCreate, PresentTellsWhetherAnEngineCanBeMade) {
    QString error;
    EXPECT_TRUE(announce::JapaneseSpeech::present(announce::JapaneseSpeech::Options{}, &error)) << error.toStdString();
    announce::JapaneseSpeech::Options noDictionary;
    noDictionary.dictionaryDir = QStringLiteral("/nonexistent/ipadic");
    EXPECT_FALSE(announce::JapaneseSpeech::present(noDictionary, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("dictionary"))) << error.toStdString();
}

TEST(KanaReadingOpen, DictionaryInAFolderWithBlanks) {
    // Such folders are common on Windows ("C:\\Program Files\\..."); the path must reach MeCab whole.
    const QString real = announce::KanaReading::findDictionary();
    ASSERT_FALSE(real.isEmpty());
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString dir = tmp.filePath(QStringLiteral("mecab dic/ipadic utf8"));
    ASSERT_TRUE(QDir().mkpath(dir));
    for (const QString& f : QDir(real).entryList(QDir::Files))
        ASSERT_TRUE(QFile::link(QDir(real).filePath(f), QDir(dir).filePath(f))) << f.toStdString();
    QString error;
    const auto reading = announce::KanaReading::open(dir, &error);
    ASSERT_TRUE(reading) << error.toStdString();
    EXPECT_EQ(reading->toKana(QString::fromUtf8("東京")), QString::fromUtf8("トーキョー"));
}

}  // namespace
}  // namespace fb::announce
