// The tape's position, pre-announcement sounds, speech calls, fare steps and group states, with a
// fake engine and a fake sound player.

#include "announce/AnnouncementTape.h"
#include "base/Cp932.h"
#include "base/SoundPlayer.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "support/FakeSpeech.h"

namespace fb::announce {
namespace {

// Records every call as one line, in order, into a log shared with the sound player.
struct Log {
    std::vector<std::string> lines;
    void add(const QString& s) { lines.push_back(s.toStdString()); }
};

// An utterance is logged as "speak" with its text, a cut as "stop"; every row is said in Japanese.
class FakeEngine final : public speech::SpeechEngine {
public:
    explicit FakeEngine(Log& log) : log_(log) {}
    Id say(const speech::Utterance& u) override {
        log_.add(QStringLiteral("speak ") + u.text);
        EXPECT_EQ(u.language, QStringLiteral("ja"));
        EXPECT_TRUE(u.reading.isEmpty()) << "read from its text";
        speaking_ = !u.text.isEmpty();
        return speaking_ ? ++lastId_ : 0;
    }
    void cut() override {
        log_.add(QStringLiteral("stop"));
        const bool was = speaking_;
        speaking_ = false;
        if (was) {
            emit finished(lastId_);
            emit idle();
        }
    }
    bool speaking() const override { return speaking_; }
    void showAdjustDialog(QWidget* owner, const QString& title) override {
        log_.add(QStringLiteral("dialog ") + title + (owner ? QStringLiteral(" owned") : QString()));
    }

private:
    Log& log_;
    bool speaking_ = false;
    Id lastId_ = 0;
};

class FakeSound final : public base::SoundPlayer {
public:
    explicit FakeSound(Log& log) : log_(log) {}
    void PlaySnd(const QString& path, const QString& channel, bool sync) override {
        log_.add(QStringLiteral("play %1 %2 %3")
                     .arg(path, channel, sync ? QStringLiteral("sync") : QStringLiteral("async")));
        if (playsOn) sounding.insert(channel);
    }
    bool isPlaying(const QString& channel) override { return sounding.count(channel) > 0; }
    void stopChannel(const QString& channel) override {
        log_.add(QStringLiteral("cut ") + channel);
        sounding.erase(channel);
    }
    // A synchronous sound whose wait was not made: it sounds on after PlaySnd until ended.
    bool playsOn = false;
    std::set<QString> sounding;

private:
    Log& log_;
};

using Lines = std::vector<std::string>;

class TapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings.PreAnnounceSound = QStringLiteral("always.wav");
        settings.PreAnnounceSound1 = QStringLiteral("pre1.wav");
        settings.PreAnnounceSound2 = QStringLiteral("pre2.wav");
        settings.PreAnnounceSound3 = QStringLiteral("pre3.wav");
        settings.select(settings::OptionButton::PreAnnounceByFlag);
        settings.select(settings::OptionButton::PreAnnounceSync);
    }

    std::unique_ptr<speech::SpeechEngine> engine() { return std::make_unique<FakeEngine>(log); }

    // The tape buttons, with the fare step they ask for logged after them.
    void next(announce::AnnouncementTape& t) {
        if (t.cmdTapeNextClick()) log.add(QStringLiteral("step forward"));
    }
    void back(announce::AnnouncementTape& t) {
        if (t.cmdTapeBackClick()) log.add(QStringLiteral("step back"));
    }

    void writeTape(const QString& route, const QString& text) {
        QFile f(QDir(dir.path()).filePath(route + QStringLiteral("tp.csv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(base::cp932::encode(text).bytes);
    }

    // A tape ready to press: engine made, a three-row file loaded, the log cleared.
    std::unique_ptr<announce::AnnouncementTape> loaded(
        const QString& text = QStringLiteral("一,1,1\r\n二,0,2\r\n三,1,3\r\n")) {
        auto t = std::make_unique<announce::AnnouncementTape>(settings, sound);
        t->InitTape(engine());
        writeTape(QStringLiteral("35"), text);
        t->LoadTapeData(dir.path(), QStringLiteral("35"));
        log.lines.clear();
        return t;
    }

    QTemporaryDir dir;
    settings::SettingsRecord settings;
    Log log;
    FakeSound sound{log};
};

TEST_F(TapeTest, FirstForwardSpeaksRowOne) {
    auto t = loaded();
    EXPECT_EQ(t->GetTapePos(), 0);
    next(*t);
    EXPECT_EQ(t->GetTapePos(), 1);
    EXPECT_EQ(log.lines, (Lines{"play pre1.wav S3 sync", "stop", "speak 一", "step forward"}));
}

// A run's press does not wait for the synchronous chime: the fares step at once, the row is said
// when the chime has ended, and 「■」 or the next press cuts the announcement, chime and all.
TEST_F(TapeTest, ARowWhoseChimeSoundsOnIsSaidWhenItEndsAndIsCutAsAWhole) {
    auto t = loaded();
    sound.playsOn = true;
    QSignalSpy told(t.get(), &announce::AnnouncementTape::sayingChanged);
    next(*t);
    EXPECT_EQ(log.lines, (Lines{"play pre1.wav S3 sync", "stop", "step forward"}));
    EXPECT_TRUE(t->announcing());
    EXPECT_EQ(t->saying(), QStringLiteral("一"));  // from its chime on
    EXPECT_FALSE(told.isEmpty());
    sound.sounding.clear();  // the chime ends
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.lines.back() == "speak 一"; }, 2000));
    EXPECT_EQ(t->saying(), QStringLiteral("一"));

    // The next row while its chime sounds: 「■」 cuts the chime and the row is never said.
    log.lines.clear();
    next(*t);
    EXPECT_EQ(t->saying(), QStringLiteral("二"));
    t->StopTape();
    EXPECT_FALSE(t->announcing());
    EXPECT_TRUE(t->saying().isEmpty());
    QTest::qWait(30);
    EXPECT_EQ(log.lines, (Lines{"play pre2.wav S3 sync", "stop", "cut S3", "stop"}));

    // A press during a chime: the row before is dropped, the new one said after its own chime.
    log.lines.clear();
    back(*t);  // row 1 again, its chime on S2
    next(*t);  // row 2, its chime on S3
    sound.sounding.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.lines.back() == "speak 二"; }, 2000));
    for (const std::string& l : log.lines) EXPECT_NE(l, "speak 一");
}

// The engine is asked to make the rows ahead once they are loaded and whenever the position moves:
// the row moved to and those after it first, then those behind it, nearest first.
TEST_F(TapeTest, TheRowsAreAskedAheadInTheOrderTheyAreLikelySaid) {
    QStringList said;
    auto speech = std::make_unique<fbtest::FakeSpeech>(QStringLiteral("ja"), said);
    fbtest::FakeSpeech* engine = speech.get();
    announce::AnnouncementTape t(settings, sound);
    t.InitTape(std::move(speech));
    writeTape(QStringLiteral("35"), QStringLiteral("一,0,0\r\n二,0,0\r\n三,0,0\r\n四,0,0\r\n五,0,0\r\n"));
    const auto last = [&] {
        QStringList texts;
        for (const speech::Utterance& u : engine->prepared.back()) {
            EXPECT_EQ(u.language, QStringLiteral("ja"));
            texts << u.text;
        }
        return texts.join(QLatin1Char(' '));
    };
    const struct {
        const char* press;
        std::function<void()> act;
        QString asked;
    } steps[] = {
        {"load", [&] { t.LoadTapeData(dir.path(), QStringLiteral("35")); }, QStringLiteral("一 二 三 四 五")},
        {"forward", [&] { t.cmdTapeNextClick(); }, QStringLiteral("一 二 三 四 五")},
        {"forward", [&] { t.cmdTapeNextClick(); }, QStringLiteral("二 三 四 五 一")},
        {"forward", [&] { t.cmdTapeNextClick(); }, QStringLiteral("三 四 五 二 一")},
        {"back", [&] { t.cmdTapeBackClick(); }, QStringLiteral("二 三 四 五 一")},
        {"forward", [&] { t.cmdTapeNextClick(); }, QStringLiteral("三 四 五 二 一")},
        {"forward", [&] { t.cmdTapeNextClick(); }, QStringLiteral("四 五 三 二 一")},
        {"forward", [&] { t.cmdTapeNextClick(); }, QStringLiteral("五 四 三 二 一")},
    };
    for (const auto& s : steps) {
        const size_t before = engine->prepared.size();
        s.act();
        ASSERT_EQ(engine->prepared.size(), before + 1) << s.press;
        EXPECT_EQ(last(), s.asked) << s.press;
        engine->cut();
    }
    // At the end the tape does not move: nothing new to ask.
    const size_t atEnd = engine->prepared.size();
    t.cmdTapeNextClick();
    EXPECT_EQ(engine->prepared.size(), atEnd);
    // Another route's rows replace them.
    writeTape(QStringLiteral("36"), QStringLiteral("甲,0,0\r\n乙,0,0\r\n"));
    t.LoadTapeData(dir.path(), QStringLiteral("36"));
    EXPECT_EQ(last(), QStringLiteral("甲 乙"));
}

// The tape is saying its row until the engine has said it: then it tells that it is silent.
TEST_F(TapeTest, TheEndOfTheSpeechEndsWhatTheTapeSays) {
    QStringList said;
    auto speech = std::make_unique<fbtest::FakeSpeech>(QStringLiteral("ja"), said);
    fbtest::FakeSpeech* engine = speech.get();
    announce::AnnouncementTape t(settings, sound);
    t.InitTape(std::move(speech));
    writeTape(QStringLiteral("35"), QStringLiteral("一,0,0\r\n"));
    t.LoadTapeData(dir.path(), QStringLiteral("35"));
    t.TapeForward();
    EXPECT_EQ(said, (QStringList{"ja: cut", "ja: 一"}));
    EXPECT_EQ(t.saying(), QStringLiteral("一"));
    EXPECT_TRUE(t.announcing());
    QSignalSpy told(&t, &announce::AnnouncementTape::sayingChanged);
    engine->endCurrent();
    EXPECT_EQ(told.count(), 1);
    EXPECT_TRUE(t.saying().isEmpty());
    EXPECT_FALSE(t.announcing());
}

TEST_F(TapeTest, ForwardOnTheLastRowSpeaksNothingButStillSteps) {
    auto t = loaded();
    for (int i = 0; i < 3; ++i) next(*t);
    ASSERT_EQ(t->GetTapePos(), 3);
    log.lines.clear();
    next(*t);
    EXPECT_EQ(t->GetTapePos(), 3);
    EXPECT_EQ(log.lines, (Lines{"step forward"}));
}

TEST_F(TapeTest, BackOnRowOneOrAfterALoadGoesToRowOneSilently) {
    auto t = loaded();
    back(*t);  // right after the load
    EXPECT_EQ(t->GetTapePos(), 1);
    EXPECT_EQ(log.lines, (Lines{"step back"}));
    log.lines.clear();
    back(*t);  // on row 1
    EXPECT_EQ(t->GetTapePos(), 1);
    EXPECT_EQ(log.lines, (Lines{"step back"}));
    log.lines.clear();
    next(*t);  // forward after back speaks row 2
    EXPECT_EQ(t->GetTapePos(), 2);
    EXPECT_EQ(log.lines, (Lines{"play pre2.wav S3 sync", "stop", "speak 二"}));
}

TEST_F(TapeTest, BackSpeaksTheRowItArrivesOn) {
    auto t = loaded();
    for (int i = 0; i < 3; ++i) next(*t);
    log.lines.clear();
    back(*t);
    EXPECT_EQ(t->GetTapePos(), 2);
    EXPECT_EQ(log.lines, (Lines{"play pre2.wav S2 sync", "stop", "speak 二"}));
    log.lines.clear();
    back(*t);
    EXPECT_EQ(log.lines, (Lines{"play pre1.wav S2 sync", "stop", "speak 一", "step back"}));
}

struct PreCase {
    const char* name;
    bool always;
    bool forward;
    std::int16_t flag;
    const char* expected;  // nullptr: no sound
};

void PrintTo(const PreCase& c, std::ostream* os) { *os << c.name; }

class PreAnnounceChoice : public TapeTest, public ::testing::WithParamInterface<PreCase> {};

TEST_P(PreAnnounceChoice, PlaysTheChosenSoundOnItsChannel) {
    const PreCase& c = GetParam();
    settings.select(c.always ? settings::OptionButton::PreAnnounceAlways : settings::OptionButton::PreAnnounceByFlag);
    settings.select(settings::OptionButton::PreAnnounceAsync);
    // Row 2 carries the flag under test; back presses arrive on it from row 3.
    auto t = loaded(QStringLiteral("一,0,0\r\n二,0,%1\r\n三,0,0\r\n").arg(c.flag));
    t->TapeForward();
    if (!c.forward) {
        t->TapeForward();
        t->TapeForward();
    }
    log.lines.clear();
    if (c.forward)
        t->TapeForward();
    else
        t->TapeBackward();
    ASSERT_EQ(t->GetTapePos(), 2);
    Lines want;
    if (c.expected) want.push_back(c.expected);
    want.push_back("stop");
    want.push_back("speak 二");
    EXPECT_EQ(log.lines, want);
}

INSTANTIATE_TEST_SUITE_P(Sounds, PreAnnounceChoice,
                         ::testing::Values(PreCase{"ByFlagForward1", false, true, 1, "play pre1.wav S3 async"},
                                           PreCase{"ByFlagForward2", false, true, 2, "play pre2.wav S3 async"},
                                           PreCase{"ByFlagForward3", false, true, 3, "play pre3.wav S3 async"},
                                           PreCase{"ByFlagForward0", false, true, 0, nullptr},
                                           PreCase{"ByFlagForward4", false, true, 4, nullptr},
                                           PreCase{"AlwaysForward0", true, true, 0, "play always.wav S3 async"},
                                           PreCase{"AlwaysForward3", true, true, 3, "play always.wav S3 async"},
                                           PreCase{"AlwaysBack3", true, false, 3, "play pre3.wav S2 async"},
                                           PreCase{"AlwaysBack0", true, false, 0, nullptr},
                                           PreCase{"ByFlagBack1", false, false, 1, "play pre1.wav S2 async"},
                                           PreCase{"ByFlagBackMinus1", false, false, -1, nullptr}));

TEST_F(TapeTest, SettingsAreReadAtThePress) {
    auto t = loaded();
    settings.PreAnnounceSound1 = QStringLiteral("changed.wav");
    t->TapeForward();
    EXPECT_EQ(log.lines.front(), "play changed.wav S3 sync");
}

TEST_F(TapeTest, AnIdleEngineAfterSpeakIsStoppedAgain) {
    auto t = loaded(QStringLiteral("\r\n"));  // a blank row says nothing
    t->TapeForward();
    EXPECT_EQ(log.lines, (Lines{"stop", "speak ", "stop"}));
}

TEST_F(TapeTest, StopAndAdjustGoToTheEngine) {
    auto t = loaded();
    QWidget owner;
    t->StopTape();
    t->ShowTapeAdjust(&owner);
    EXPECT_EQ(log.lines, (Lines{"stop", "dialog 音声の調節 owned"}));
    t->ReleaseTape();
    log.lines.clear();
    next(*t);  // no engine any more: the sound still plays, nothing is said
    EXPECT_EQ(log.lines, (Lines{"play pre1.wav S3 sync", "step forward"}));
}

TEST_F(TapeTest, AccessorsAndReloads) {
    auto t = loaded();
    EXPECT_EQ(t->GetTapeCount(), 3);
    EXPECT_EQ(t->GetTapeStepFlag(3), 1);
    EXPECT_EQ(t->GetTapeSoundFlag(2), 2);
    EXPECT_EQ(t->GetTapeStepFlag(0), 0);
    EXPECT_EQ(t->GetTapeSoundFlag(4), 0);
    t->TapeForward();
    t->TapeForward();
    writeTape(QStringLiteral("7"), QStringLiteral("x,1,1\r\n"));
    t->LoadTapeData(dir.path(), QStringLiteral("7"));
    EXPECT_EQ(t->GetTapeCount(), 1);
    EXPECT_EQ(t->GetTapePos(), 0);
    EXPECT_EQ(t->GetTapeText(1), QStringLiteral("x"));
}

TEST_F(TapeTest, AnEmptyFileLoadsAsAnEmptyTape) {
    auto t = loaded(QString());
    EXPECT_EQ(t->GetTapeCount(), 0);
    EXPECT_TRUE(t->groupState().buttonsEnabled);
    next(*t);
    back(*t);
    EXPECT_TRUE(log.lines.empty());
}

const announce::TapeGroupState kInitial{QStringLiteral("音合使用不可"), false, false};
const announce::TapeGroupState kReady{QStringLiteral("音合使用可"), true, false};
const announce::TapeGroupState kLoaded{QStringLiteral("音合使用可"), true, true};

TEST_F(TapeTest, GroupWithAnEngine) {
    announce::AnnouncementTape t(settings, sound);
    QSignalSpy changed(&t, &announce::AnnouncementTape::groupStateChanged);
    EXPECT_EQ(t.groupState(), kInitial);
    t.InitTape(engine());
    EXPECT_TRUE(t.TapeAvailable());
    EXPECT_EQ(t.groupState(), kReady);
    writeTape(QStringLiteral("35"), QStringLiteral("a,1,1\r\nb,1,1\r\n"));
    t.LoadTapeData(dir.path(), QStringLiteral("35"));
    EXPECT_EQ(t.groupState(), kLoaded);
    EXPECT_EQ(changed.count(), 2);
    t.TapeForward();

    // A failed load disables the group, not the buttons, and keeps table, count and position.
    t.LoadTapeData(dir.path(), QStringLiteral("36"));
    EXPECT_EQ(t.groupState(), (announce::TapeGroupState{QStringLiteral("音合使用可"), false, true}));
    EXPECT_EQ(t.GetTapeCount(), 2);
    EXPECT_EQ(t.GetTapePos(), 1);
    EXPECT_EQ(t.GetTapeText(2), QStringLiteral("b"));

    // The display-clear switch may unlock it again, and a later good load does too.
    t.setGroupEnabled(true);
    EXPECT_EQ(t.groupState(), kLoaded);
    t.setGroupEnabled(false);
    t.LoadTapeData(dir.path(), QStringLiteral("35"));
    EXPECT_EQ(t.groupState(), kLoaded);
}

TEST_F(TapeTest, GroupWithoutAnEngine) {
    {
        announce::AnnouncementTape t(settings, sound);
        t.InitTape(nullptr);
        EXPECT_FALSE(t.TapeAvailable());
        EXPECT_EQ(t.groupState(), kInitial);
        writeTape(QStringLiteral("35"), QStringLiteral("a,1,1\r\n"));
        t.LoadTapeData(dir.path(), QStringLiteral("35"));
        EXPECT_EQ(t.groupState(), kInitial);
        EXPECT_EQ(t.GetTapeCount(), 1);  // the rows load all the same
        t.setGroupEnabled(true);
        EXPECT_EQ(t.groupState(), kInitial);
    }
}

TEST_F(TapeTest, LoadsFromTheSampleFolderShape) {
    // The folder is given with and without its separator, as the options dialog may hold it.
    auto t = loaded();
    t->LoadTapeData(dir.path() + QDir::separator(), QStringLiteral("35"));
    EXPECT_EQ(t->GetTapeCount(), 3);
    EXPECT_TRUE(t->groupState().groupEnabled);
}

}  // namespace
}  // namespace fb::announce
