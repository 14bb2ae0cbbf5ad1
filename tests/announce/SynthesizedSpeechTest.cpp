// The voice made of a synthesizer, with a fake synthesizer that logs and can be held, and a fake
// sound channel: the engine's contract (order, ids, ■ while a line is made and while it plays,
// idle), the cache (a line said again, after a restart, a damaged entry), lines made ahead in the
// order asked and again after a move, a said line before the lines ahead, and the text given to
// the synthesizer.

#include "announce/SpeechAdjustDialog.h"
#include "announce/SynthesizedSpeech.h"
#include "speech/SpeechPieces.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>

#include "support/QtPrint.h"

namespace fb::announce {
namespace {

using speech::SpeechEngine;
using speech::Utterance;
using Id = SpeechEngine::Id;

constexpr int kRate = 8000;
constexpr int kFramesPerChar = 100;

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

// Makes kFramesPerChar frames a character, so that the length played tells which text it was. A
// text in held is not finished until it is let go (or cancelled); every text begun is logged.
class FakeSynthesizer final : public speech::Synthesizer {
public:
    explicit FakeSynthesizer(QString language = QStringLiteral("ja")) : language_(std::move(language)) {}
    QString identity() const override { return QStringLiteral("fake:voice"); }
    QString language() const override { return language_; }
    speech::Synthesis synthesize(const QString& text, const speech::VoiceTuning& tuning,
                                 const std::atomic<bool>& cancel) const override {
        std::unique_lock lock(mutex_);
        begun_ << text;
        tunings_.push_back(tuning);
        changed_.notify_all();
        while (held_.count(text) && !cancel.load()) changed_.wait_for(lock, std::chrono::milliseconds(1));
        speech::Synthesis s;
        if (cancel.load()) {
            s.cancelled = true;
            cancelled_ << text;
            return s;
        }
        if (text.contains(QStringLiteral("失敗"))) {
            s.error = QStringLiteral("作れません");
            return s;
        }
        s.pcm.rate = kRate;
        s.pcm.samples.assign(static_cast<size_t>(text.size() * kFramesPerChar), 0.1f);
        made_ << text;
        return s;
    }

    void hold(const QString& text) {
        const std::lock_guard lock(mutex_);
        held_.insert(text);
    }
    void letGo(const QString& text) {
        const std::lock_guard lock(mutex_);
        held_.erase(text);
        changed_.notify_all();
    }
    QStringList begun() const {
        const std::lock_guard lock(mutex_);
        return begun_;
    }
    QStringList made() const {
        const std::lock_guard lock(mutex_);
        return made_;
    }
    QStringList cancelled() const {
        const std::lock_guard lock(mutex_);
        return cancelled_;
    }
    std::vector<speech::VoiceTuning> tunings() const {
        const std::lock_guard lock(mutex_);
        return tunings_;
    }

private:
    QString language_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::set<QString> held_;
    mutable QStringList begun_;
    mutable QStringList made_;
    mutable QStringList cancelled_;
    mutable std::vector<speech::VoiceTuning> tunings_;
};

// The sound channel: what was played (by its length in characters), what was stopped; a sound
// plays until the test ends it.
struct FakeSink {
    QStringList log;  // "play N" (N characters' worth), "stop"
    bool playing = false;
    QString channel;

    // With streams: what each stream was given, from any thread.
    bool streams = false;
    std::mutex streamMutex;
    QStringList streamLog;  // "open", "piece N", "close"
    std::vector<float> heard;
    bool cutOff = false;

    QStringList streamed() {
        const std::lock_guard lock(streamMutex);
        return streamLog;
    }

    PcmSink sink() {
        PcmSink s;
        if (streams)
            s.openStream = [this](const QString& ch, int rate, int channels) {
                EXPECT_EQ(rate, kRate);
                EXPECT_EQ(channels, 1);
                channel = ch;
                playing = true;
                {
                    const std::lock_guard lock(streamMutex);
                    streamLog << QStringLiteral("open");
                    heard.clear();
                    cutOff = false;
                }
                PcmStreamWriter w;
                w.append = [this](std::vector<float> v) {
                    const std::lock_guard lock(streamMutex);
                    if (cutOff) return false;
                    streamLog << QStringLiteral("piece %1").arg(v.size() / kFramesPerChar);
                    heard.insert(heard.end(), v.begin(), v.end());
                    return true;
                };
                w.close = [this] {
                    const std::lock_guard lock(streamMutex);
                    streamLog << QStringLiteral("close");
                };
                return w;
            };
        s.playPcm = [this](const QString& ch, std::vector<float> pcm, int rate, int channels) {
            EXPECT_EQ(rate, kRate);
            EXPECT_EQ(channels, 1);
            channel = ch;
            log << QStringLiteral("play %1").arg(pcm.size() / kFramesPerChar);
            playing = true;
        };
        s.stopChannel = [this](const QString&) {
            {
                const std::lock_guard lock(streamMutex);
                cutOff = true;
            }
            log << QStringLiteral("stop");
            playing = false;
        };
        s.isPlaying = [this](const QString&) { return playing; };
        return s;
    }
};

// What the voice is given for a Japanese text, and so what the fake synthesizer sees and makes.
QString spoken(const QString& text) { return speech::spokenForm(text); }
QString play(const QString& text) { return QStringLiteral("play %1").arg(spoken(text).size()); }

Utterance ja(const QString& text) { return Utterance{text, QStringLiteral("ja"), {}}; }

std::vector<Id> ids(const QSignalSpy& spy) {
    std::vector<Id> out;
    for (const QList<QVariant>& args : spy) out.push_back(args.at(0).value<Id>());
    return out;
}

class Synthesized : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        make();
    }
    void make(bool withCache = true) {
        engine.reset();
        SynthesizedSpeech::Options o;
        o.voiceStore.file = dir.filePath(QStringLiteral("speech.ini"));
        if (withCache) o.cache = std::make_shared<speech::SynthesisCache>(dir.filePath(QStringLiteral("cache")));
        o.userWords = [this] { return words; };
        cache = o.cache;
        engine = std::make_unique<SynthesizedSpeech>(fake.sink(), synth, o);
    }
    // The sound being played has been heard to its end.
    void endPlay() { fake.playing = false; }

    QTemporaryDir dir;
    std::shared_ptr<FakeSynthesizer> synth = std::make_shared<FakeSynthesizer>();
    FakeSink fake;
    std::vector<speech::Phrase> words;
    std::shared_ptr<speech::SynthesisCache> cache;
    std::unique_ptr<SynthesizedSpeech> engine;
};

const QString kA = QStringLiteral("次は、市役所前です。");
const QString kB = QStringLiteral("次は、港町駅前です。お降りの方はお知らせください。");
const QString kC = QStringLiteral("終点です。");

TEST_F(Synthesized, SaysItsQueueInOrderAndTellsTheEndOfEach) {
    QSignalSpy finished(engine.get(), &SpeechEngine::finished);
    QSignalSpy idle(engine.get(), &SpeechEngine::idle);
    const Id a = engine->say(ja(kA));
    const Id b = engine->say(ja(kB));
    const Id c = engine->say(ja(kC));
    EXPECT_TRUE(a != 0 && a < b && b < c);
    EXPECT_TRUE(engine->speaking());
    EXPECT_EQ(finished.count(), 0) << "nothing is told before say() returns";
    ASSERT_TRUE(waitFor([&] { return fake.log.size() == 1; }));
    EXPECT_EQ(fake.channel, QStringLiteral("TTS"));
    EXPECT_EQ(fake.log, QStringList{play(kA)}) << "the second waits for the first to be heard";
    endPlay();
    ASSERT_TRUE(waitFor([&] { return fake.log.size() == 2; }));
    endPlay();
    ASSERT_TRUE(waitFor([&] { return fake.log.size() == 3; }));
    EXPECT_EQ(ids(finished), (std::vector<Id>{a, b}));
    EXPECT_EQ(idle.count(), 0);
    endPlay();
    ASSERT_TRUE(waitFor([&] { return !engine->speaking(); }));
    EXPECT_EQ(fake.log, (QStringList{play(kA), play(kB), play(kC)}));
    EXPECT_EQ(ids(finished), (std::vector<Id>{a, b, c}));
    EXPECT_EQ(idle.count(), 1);
    EXPECT_EQ(engine->say(ja(QStringLiteral("  "))), 0u) << "nothing to say";
}

// ■ while the line is being made, and while it plays: it ends at once with every line waiting, the
// synthesis is called off, and nothing of it is played later.
TEST_F(Synthesized, CutEndsEverythingAtOnceWhileMadeOrPlayed) {
    QSignalSpy finished(engine.get(), &SpeechEngine::finished);
    QSignalSpy idle(engine.get(), &SpeechEngine::idle);
    synth->hold(spoken(kA));
    const Id a = engine->say(ja(kA));
    const Id b = engine->say(ja(kB));
    ASSERT_TRUE(waitFor([&] { return synth->begun().contains(spoken(kA)); }));
    engine->cut();
    EXPECT_FALSE(engine->speaking());
    EXPECT_EQ(ids(finished), (std::vector<Id>{a, b}));
    EXPECT_EQ(idle.count(), 1);
    ASSERT_TRUE(waitFor([&] { return synth->cancelled().contains(spoken(kA)); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(fake.log.isEmpty());

    // Mid-play: the channel is stopped.
    const Id c = engine->say(ja(kC));
    ASSERT_TRUE(waitFor([&] { return fake.log.size() == 1; }));
    EXPECT_EQ(fake.log, QStringList{play(kC)});
    engine->cut();
    EXPECT_EQ(fake.log, (QStringList{play(kC), QStringLiteral("stop")}));
    EXPECT_EQ(ids(finished), (std::vector<Id>{a, b, c}));
    EXPECT_EQ(idle.count(), 2);
    EXPECT_FALSE(engine->speaking());
    // A line made after a cut is said from its start.
    synth->letGo(spoken(kA));
    engine->say(ja(kA));
    ASSERT_TRUE(waitFor([&] { return fake.log.size() == 3; }));
    EXPECT_EQ(fake.log.last(), play(kA));
}

// A line that cannot be made, one with nothing left to say, and a synthesizer that cannot be made:
// each still finishes, and the last is told once.
TEST_F(Synthesized, ALineThatCannotBeSaidStillFinishes) {
    QSignalSpy finished(engine.get(), &SpeechEngine::finished);
    words = {{QStringLiteral("《急行》"), QString()}};
    const Id a = engine->say(ja(QStringLiteral("失敗する文")));
    const Id b = engine->say(ja(QStringLiteral("《急行》")));
    const Id c = engine->say(ja(kC));
    ASSERT_TRUE(waitFor([&] { return fake.log.size() == 1; }));
    EXPECT_EQ(fake.log, QStringList{play(kC)});
    EXPECT_EQ(ids(finished), (std::vector<Id>{a, b}));
    endPlay();
    ASSERT_TRUE(waitFor([&] { return !engine->speaking(); }));
    EXPECT_EQ(ids(finished), (std::vector<Id>{a, b, c}));

    SynthesizedSpeech::Options o;
    o.voiceStore.file = dir.filePath(QStringLiteral("speech.ini"));
    int tries = 0;
    SynthesizedSpeech none(
        fake.sink(),
        [&](QString* why) -> std::shared_ptr<const speech::Synthesizer> {
            ++tries;
            *why = QStringLiteral("声がありません");
            return nullptr;
        },
        o);
    QSignalSpy unavailable(&none, &SynthesizedSpeech::unavailable);
    QSignalSpy noneFinished(&none, &SpeechEngine::finished);
    const Id x = none.say(ja(kA));
    const Id y = none.say(ja(kB));
    ASSERT_TRUE(waitFor([&] { return noneFinished.count() == 2; }));
    EXPECT_EQ(ids(noneFinished), (std::vector<Id>{x, y}));
    EXPECT_EQ(unavailable.count(), 1);
    EXPECT_EQ(unavailable.at(0).at(0).toString(), QStringLiteral("声がありません"));
    EXPECT_EQ(tries, 1);
    EXPECT_FALSE(none.speaking());
}

// A line said once is kept: said again it is not made again, also by a new engine on the cache
// (a restart); an entry damaged on disk is made again; another voice setting is another entry.
TEST_F(Synthesized, ASaidLineIsKeptAndSaidAgainFromTheCache) {
    engine->say(ja(kB));
    ASSERT_TRUE(waitFor([&] { return fake.log.size() == 1; }));
    endPlay();
    ASSERT_TRUE(waitFor([&] { return !engine->speaking(); }));
    const QByteArray key = speech::SynthesisCache::keyOf(synth->identity(), speech::VoiceTuning{}, spoken(kB));
    ASSERT_TRUE(cache->contains(key));

    make();  // a restart
    engine->say(ja(kB));
    ASSERT_TRUE(waitFor([&] { return fake.log.size() == 2; }));
    EXPECT_EQ(fake.log, (QStringList{play(kB), play(kB)}));
    EXPECT_EQ(synth->made(), QStringList{spoken(kB)});
    endPlay();
    ASSERT_TRUE(waitFor([&] { return !engine->speaking(); }));

    {
        QFile f(cache->pathFor(key));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.resize(f.size() / 2);
    }
    make();
    engine->say(ja(kB));
    ASSERT_TRUE(waitFor([&] { return fake.log.size() == 3; }));
    EXPECT_EQ(fake.log.last(), play(kB));
    EXPECT_EQ(synth->made(), (QStringList{spoken(kB), spoken(kB)}));
    EXPECT_TRUE(cache->find(key)) << "made again and kept";
    endPlay();
    ASSERT_TRUE(waitFor([&] { return !engine->speaking(); }));

    engine->setVoiceSettings(VoiceSettings{250, 50, 100});
    engine->say(ja(kB));
    ASSERT_TRUE(waitFor([&] { return fake.log.size() == 4; }));
    EXPECT_EQ(synth->made(), (QStringList{spoken(kB), spoken(kB), spoken(kB)}));
    EXPECT_EQ(synth->tunings().back(), (VoiceSettings{250, 50, 100}));
}

// Lines asked ahead are made in the order asked; asked again in another order (the tape moved),
// what is not yet made follows the new order, and what is made is not made again.
TEST_F(Synthesized, LinesAheadAreMadeInTheOrderAskedAndAgainAfterAMove) {
    QStringList lines;
    for (int i = 1; i <= 6; ++i) lines << QStringLiteral("%1番目の停留所です。").arg(i);
    const auto ask = [&](std::initializer_list<int> order) {
        std::vector<Utterance> v;
        for (int i : order) v.push_back(ja(lines[i - 1]));
        engine->prepare(v);
    };
    QSignalSpy prepared(engine.get(), &SynthesizedSpeech::prepared);
    synth->hold(spoken(lines[0]));
    ask({1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(waitFor([&] { return synth->begun().size() == 1; }));
    EXPECT_TRUE(engine->preparing());
    ask({4, 5, 6, 3, 2, 1});  // moved to row 4
    synth->letGo(spoken(lines[0]));
    ASSERT_TRUE(waitFor([&] { return prepared.count() == 1; }));
    EXPECT_FALSE(engine->preparing());
    EXPECT_EQ(synth->made(), (QStringList{spoken(lines[0]), spoken(lines[3]), spoken(lines[4]), spoken(lines[5]),
                                          spoken(lines[2]), spoken(lines[1])}));
    for (const QString& l : lines)
        EXPECT_TRUE(
            cache->contains(speech::SynthesisCache::keyOf(synth->identity(), speech::VoiceTuning{}, spoken(l))));

    // All made: asking again makes nothing, and each is said from the cache.
    ask({2, 1, 3});
    ASSERT_TRUE(waitFor([&] { return prepared.count() == 2; }));
    engine->say(ja(lines[1]));
    ASSERT_TRUE(waitFor([&] { return fake.log.size() == 1; }));
    EXPECT_EQ(fake.log, QStringList{play(lines[1])});
    EXPECT_EQ(synth->made().size(), 6);

    // A new voice setting makes the lines asked for again, for that voice.
    endPlay();
    engine->setVoiceSettings(VoiceSettings{200, 60, 100});
    ASSERT_TRUE(waitFor([&] { return prepared.count() == 3; }));
    EXPECT_EQ(synth->made().mid(6), (QStringList{spoken(lines[1]), spoken(lines[0]), spoken(lines[2])}));
}

// A line said while others are made ahead: the one being made ahead gives way and is made again
// after it; a said line that is being made ahead at that moment is waited for, not made twice.
TEST_F(Synthesized, ASaidLineGoesBeforeTheLinesAhead) {
    const QString l1 = QStringLiteral("一つ目の停留所です。");
    const QString l2 = QStringLiteral("二つ目の停留所です。");
    const QString l3 = QStringLiteral("三つ目の停留所です。");
    QSignalSpy prepared(engine.get(), &SynthesizedSpeech::prepared);
    synth->hold(spoken(l1));
    engine->prepare({ja(l1), ja(l2), ja(l3)});
    ASSERT_TRUE(waitFor([&] { return synth->begun() == QStringList{spoken(l1)}; }));
    engine->say(ja(l3));
    ASSERT_TRUE(waitFor([&] { return fake.log.size() == 1; }));
    EXPECT_EQ(fake.log, QStringList{play(l3)});
    ASSERT_TRUE(waitFor([&] { return synth->cancelled() == QStringList{spoken(l1)}; }));
    synth->letGo(spoken(l1));
    ASSERT_TRUE(waitFor([&] { return prepared.count() == 1; }));
    EXPECT_EQ(synth->made(), (QStringList{spoken(l3), spoken(l1), spoken(l2)}));
    endPlay();
    ASSERT_TRUE(waitFor([&] { return !engine->speaking(); }));

    const QString l4 = QStringLiteral("四つ目の停留所です。");
    synth->hold(spoken(l4));
    engine->prepare({ja(l4)});
    ASSERT_TRUE(waitFor([&] { return synth->begun().contains(spoken(l4)); }));
    engine->say(ja(l4));
    QCoreApplication::processEvents();
    EXPECT_TRUE(fake.log.size() == 1) << "waits for the line being made";
    synth->letGo(spoken(l4));
    ASSERT_TRUE(waitFor([&] { return fake.log.size() == 2; }));
    EXPECT_EQ(fake.log.last(), play(l4));
    EXPECT_EQ(synth->begun().count(spoken(l4)), 1) << "made once";
    EXPECT_TRUE(synth->cancelled() == QStringList{spoken(l1)});
}

// A cache that takes no entry (its folder cannot be made): lines are still said, and the lines ahead
// stop at the first that cannot be kept instead of being made again and again.
TEST_F(Synthesized, ACacheThatCannotBeWrittenOnlyKeepsNothing) {
    QFile blocker(dir.filePath(QStringLiteral("cache")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    make();
    QSignalSpy prepared(engine.get(), &SynthesizedSpeech::prepared);
    engine->prepare({ja(kA), ja(kB), ja(kC)});
    ASSERT_TRUE(waitFor([&] { return prepared.count() == 1; }));
    EXPECT_EQ(synth->made(), QStringList{spoken(kA)});
    engine->say(ja(kB));
    ASSERT_TRUE(waitFor([&] { return fake.log.size() == 1; }));
    EXPECT_EQ(fake.log, QStringList{play(kB)});
    endPlay();
    ASSERT_TRUE(waitFor([&] { return !engine->speaking(); }));
}

// Without a cache nothing is made ahead; lines are still said.
TEST_F(Synthesized, WithoutACacheNothingIsMadeAhead) {
    make(false);
    engine->prepare({ja(kA), ja(kB)});
    engine->say(ja(kC));
    ASSERT_TRUE(waitFor([&] { return fake.log.size() == 1; }));
    EXPECT_EQ(synth->begun(), QStringList{spoken(kC)});
    EXPECT_FALSE(engine->preparing());
}

// What the synthesizer is given: a Japanese line's spoken form with the user's words, a reading
// given in place of the text, any other language as it is.
TEST_F(Synthesized, TheSynthesizerIsGivenTheSpokenForm) {
    const std::vector<speech::Phrase> userWords{{QStringLiteral("一中前"), QStringLiteral("いっちゅうまえ")}};
    const struct {
        Utterance u;
        QString given;
    } cases[] = {
        {ja(QStringLiteral("次は、一中前です。")), QStringLiteral("次は、イッチュウマエです。")},
        {Utterance{QStringLiteral("次は、一中前です。"), QStringLiteral("ja-JP"), {}},
         QStringLiteral("次は、イッチュウマエです。")},
        {Utterance{QStringLiteral("一中前"), QStringLiteral("ja"), QStringLiteral("イッチュウマエ")},
         QStringLiteral("イッチュウマエ")},
        {Utterance{QStringLiteral("Next, 一中前."), QStringLiteral("en"), {}}, QStringLiteral("Next, 一中前.")},
        {Utterance{QStringLiteral("一中前"), QString(), {}}, QStringLiteral("イッチュウマエ")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SynthesizedSpeech::synthesizerText(c.u, userWords, QStringLiteral("ja")), c.given)
            << c.u.text.toStdString() << " " << c.u.language.toStdString();
    EXPECT_EQ(SynthesizedSpeech::synthesizerText(Utterance{QStringLiteral("一中前"), QString(), {}}, userWords,
                                                 QStringLiteral("en")),
              QStringLiteral("一中前"));

    // The words in use when the line is said.
    words = userWords;
    engine->say(ja(QStringLiteral("次は、一中前です。")));
    ASSERT_TRUE(waitFor([&] { return fake.log.size() == 1; }));
    EXPECT_EQ(synth->begun(), QStringList{QStringLiteral("次は、イッチュウマエです。")});
}

// The voice dialog 「調整」 on this engine: its test says with the dialog's values, OK keeps them for
// every later line, キャンセル leaves them.
TEST_F(Synthesized, TheAdjustDialogTriesAndKeepsTheVoice) {
    {
        SpeechAdjustDialog dialog(*engine);
        EXPECT_EQ(dialog.values(), VoiceSettings());
        dialog.setValues(VoiceSettings{250, 40, 80});
        dialog.findChild<QPushButton*>(QStringLiteral("cmdTest"))->click();
        EXPECT_TRUE(engine->speaking());
        ASSERT_TRUE(waitFor([&] { return fake.log.size() == 1; }));
        EXPECT_EQ(synth->tunings().back(), (VoiceSettings{250, 40, 80}));
        dialog.reject();
        EXPECT_FALSE(engine->speaking());
    }
    EXPECT_EQ(engine->voiceSettings(), VoiceSettings());
    {
        SpeechAdjustDialog dialog(*engine);
        dialog.setValues(VoiceSettings{250, 40, 80});
        dialog.accept();
    }
    make();  // kept in the store
    EXPECT_EQ(engine->voiceSettings(), (VoiceSettings{250, 40, 80}));
    engine->say(ja(kA));
    ASSERT_TRUE(waitFor([&] { return synth->made().size() == 2; }));
    EXPECT_EQ(synth->tunings().back(), (VoiceSettings{250, 40, 80}));
}

// A line of three sentences, each a piece of its own.
const QString kLong = QStringLiteral(
    "次は、県立中央病院前、市民体育館入口です。お降りの方は、お近くのボタンでお知らせください。"
    "バスが完全に止まるまで、席を立たないでお待ちください。");

QString piece(const QString& text) { return QStringLiteral("piece %1").arg(text.size()); }

// A long line streams piece by piece: made in order, the first heard while the last is still being
// made, each piece kept as an entry of its own, so that said again (after a restart) every piece
// comes from the cache; the line ends as one utterance.
TEST_F(Synthesized, ALongLineStreamsPieceByPieceAndKeepsEachPiece) {
    fake.streams = true;
    make();
    const QStringList pieces = speech::speechPieces(spoken(kLong));
    ASSERT_EQ(pieces.size(), 3);
    QSignalSpy finished(engine.get(), &SpeechEngine::finished);
    QSignalSpy idle(engine.get(), &SpeechEngine::idle);
    synth->hold(pieces[2]);
    const Id a = engine->say(ja(kLong));
    const Id b = engine->say(ja(kC));
    ASSERT_TRUE(waitFor([&] { return fake.streamed().size() == 3 && synth->begun().size() == 3; }));
    EXPECT_EQ(fake.streamed(), (QStringList{QStringLiteral("open"), piece(pieces[0]), piece(pieces[1])}));
    EXPECT_EQ(synth->begun(), pieces) << "in order, the first first";
    EXPECT_EQ(synth->made(), pieces.mid(0, 2)) << "heard before the last is made";
    EXPECT_TRUE(fake.log.isEmpty()) << "streamed, not played whole";
    synth->letGo(pieces[2]);
    ASSERT_TRUE(waitFor([&] { return fake.streamed().size() == 5; }));
    EXPECT_EQ(fake.streamed().mid(3), (QStringList{piece(pieces[2]), QStringLiteral("close")}));
    EXPECT_TRUE(finished.isEmpty()) << "still heard";
    endPlay();
    ASSERT_TRUE(waitFor([&] { return fake.log.size() == 1; }));
    EXPECT_EQ(fake.log, QStringList{play(kC)}) << "a short line is played whole";
    EXPECT_EQ(ids(finished), std::vector<Id>{a});
    endPlay();
    ASSERT_TRUE(waitFor([&] { return !engine->speaking(); }));
    EXPECT_EQ(ids(finished), (std::vector<Id>{a, b}));
    EXPECT_EQ(idle.count(), 1);

    const auto keyOf = [&](const QString& t) { return speech::SynthesisCache::keyOf(synth->identity(), {}, t); };
    for (const QString& p : pieces) EXPECT_TRUE(cache->contains(keyOf(p))) << p.toStdString();
    EXPECT_FALSE(cache->contains(keyOf(kLong))) << "kept by its pieces";

    make();  // a restart
    {
        const std::lock_guard lock(fake.streamMutex);
        fake.streamLog.clear();
    }
    engine->say(ja(kLong));
    ASSERT_TRUE(waitFor([&] { return fake.streamed().size() == 5; }));
    EXPECT_EQ(fake.streamed(), (QStringList{QStringLiteral("open"), piece(pieces[0]), piece(pieces[1]),
                                            piece(pieces[2]), QStringLiteral("close")}));
    EXPECT_EQ(synth->made().size(), 4) << "nothing made again";

    // Without a stream to play into, the pieces are joined and played whole once all are made.
    endPlay();
    ASSERT_TRUE(waitFor([&] { return !engine->speaking(); }));
    fake.streams = false;
    make();
    engine->say(ja(kLong));
    ASSERT_TRUE(waitFor([&] { return fake.log.size() == 2; }));
    EXPECT_EQ(fake.log.last(), play(kLong));
}

// ■ between pieces: the line ends at once, the piece being made is called off and nothing more
// reaches the stream; the next line is said from its start.
TEST_F(Synthesized, CutBetweenPiecesStopsTheRest) {
    fake.streams = true;
    make();
    const QStringList pieces = speech::speechPieces(spoken(kLong));
    QSignalSpy finished(engine.get(), &SpeechEngine::finished);
    synth->hold(pieces[1]);
    const Id a = engine->say(ja(kLong));
    ASSERT_TRUE(waitFor([&] { return fake.streamed().size() == 2 && synth->begun().size() == 2; }));
    engine->cut();
    EXPECT_EQ(ids(finished), std::vector<Id>{a});
    EXPECT_FALSE(engine->speaking());
    EXPECT_EQ(fake.log, QStringList{QStringLiteral("stop")});
    ASSERT_TRUE(waitFor([&] { return synth->cancelled().contains(pieces[1]); }));
    synth->letGo(pieces[1]);
    engine->say(ja(kA));
    ASSERT_TRUE(waitFor([&] { return fake.log.size() == 2; }));
    EXPECT_EQ(fake.log.last(), play(kA));
    EXPECT_EQ(fake.streamed(), (QStringList{QStringLiteral("open"), piece(pieces[0])}));
    EXPECT_FALSE(synth->begun().contains(pieces[2]));
}

// Lines made ahead are made piece by piece, the first piece of each first; a long line said later
// plays from its pieces' entries.
TEST_F(Synthesized, ALongLineAheadIsMadeAndKeptByItsPieces) {
    fake.streams = true;
    make();
    const QStringList pieces = speech::speechPieces(spoken(kLong));
    QSignalSpy prepared(engine.get(), &SynthesizedSpeech::prepared);
    engine->prepare({ja(kLong), ja(kA)});
    ASSERT_TRUE(waitFor([&] { return prepared.count() == 1; }));
    EXPECT_EQ(synth->made(), pieces + QStringList{spoken(kA)});
    engine->say(ja(kLong));
    ASSERT_TRUE(waitFor([&] { return fake.streamed().size() == 5; }));
    EXPECT_EQ(synth->made().size(), 4);
}

// The sound heard at each join: a voice that leaves silence before its speech (which it starts in
// 10 ms) and ends it abruptly is joined without a long pause and without a step.
class AbruptSynthesizer final : public speech::Synthesizer {
public:
    QString identity() const override { return QStringLiteral("fake:abrupt"); }
    QString language() const override { return QStringLiteral("ja"); }
    speech::Synthesis synthesize(const QString& text, const speech::VoiceTuning&,
                                 const std::atomic<bool>&) const override {
        speech::Synthesis s;
        s.pcm.rate = kRate;
        s.pcm.samples.assign(kRate / 5, 0.0f);  // 200 ms before the speech
        for (int k = 1; k <= kRate / 100; ++k) s.pcm.samples.push_back(0.5f * k / (kRate / 100));
        s.pcm.samples.insert(s.pcm.samples.end(), static_cast<size_t>(text.size() * kFramesPerChar), 0.5f);
        return s;
    }
};

TEST_F(Synthesized, PiecesJoinWithoutAGapOrAClick) {
    fake.streams = true;
    SynthesizedSpeech::Options o;
    o.voiceStore.file = dir.filePath(QStringLiteral("speech.ini"));
    SynthesizedSpeech abrupt(fake.sink(), std::make_shared<AbruptSynthesizer>(), o);
    abrupt.say(ja(kLong));
    ASSERT_TRUE(waitFor([&] { return fake.streamed().contains(QStringLiteral("close")); }));
    const std::lock_guard lock(fake.streamMutex);
    const std::vector<float>& heard = fake.heard;
    std::size_t start = 0;
    while (start < heard.size() && heard[start] == 0.0f) ++start;
    EXPECT_EQ(start, static_cast<std::size_t>(kRate / 5)) << "the line's own start is kept";
    float step = 0;
    std::size_t quiet = 0;
    std::size_t longestQuiet = 0;
    for (std::size_t i = start + 1; i < heard.size(); ++i) {
        step = std::max(step, std::abs(heard[i] - heard[i - 1]));
        quiet = std::abs(heard[i]) < speech::kSilence ? quiet + 1 : 0;
        longestQuiet = std::max(longestQuiet, quiet);
    }
    EXPECT_LT(step, 0.05f) << "no step at a join";
    EXPECT_GT(longestQuiet, 0u) << "the pieces were joined";
    EXPECT_LE(longestQuiet, static_cast<std::size_t>(kRate * (speech::kJoinLeadMs + speech::kJoinFadeMs) / 1000))
        << "no long gap at a join";
}

// The engine goes away while a line is made and others wait ahead: it ends without hanging.
TEST_F(Synthesized, GoesAwayWhileMaking) {
    synth->hold(spoken(kA));
    synth->hold(spoken(kB));
    engine->prepare({ja(kB), ja(kC)});
    engine->say(ja(kA));
    ASSERT_TRUE(waitFor([&] { return synth->begun().contains(spoken(kA)); }));
    engine.reset();
    EXPECT_TRUE(synth->cancelled().contains(spoken(kA)));
}

}  // namespace
}  // namespace fb::announce
