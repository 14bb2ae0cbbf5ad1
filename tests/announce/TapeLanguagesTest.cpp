// The tape saying its rows in further languages after the Japanese line: the order, the switches,
// ■, the end of what is said, and routes whose files in other languages are missing or damaged.
// The voices are the program's SpeechVoices over one fake engine per language.

#include "announce/AnnouncementTape.h"
#include "base/SoundPlayer.h"
#include "speech/SpeechVoices.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/FakeSpeech.h"
#include "support/TestFiles.h"

namespace fb::announce {
namespace {

struct NoSound final : base::SoundPlayer {
    void PlaySnd(const QString&, const QString&, bool) override {}
};

const QString kRoute = QStringLiteral("12");
const QString kJa1 = QStringLiteral("このバスは帯広駅行きです。");
const QString kEn1 = QStringLiteral("This bus is bound for Obihiro Sta.");
const QString kKo1 = QStringLiteral("이 버스는 오비히로역행입니다.");
const QString kZh1 = QStringLiteral("本车开往带广站。");

QString fixture(const QString& name) {
    return QStringLiteral(FB_SOURCE_DIR "/tests/route/data/tape-languages/") + name;
}

class TapeLanguages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        auto voices = std::make_unique<speech::SpeechVoices>();
        for (const char* language : {"ja", "en", "ko", "zh-Hans", "zh-Hant"}) {
            auto e = std::make_unique<fbtest::FakeSpeech>(QString::fromLatin1(language), log);
            engines[language] = e.get();
            voices->add(QString::fromLatin1(language), std::move(e));
        }
        tape.InitTape(std::move(voices));
        copy(kRoute + QStringLiteral("tp.csv"));
    }

    void copy(const QString& name, const QString& as = {}) {
        fbtest::writeFile(QDir(dir.path()).filePath(as.isEmpty() ? name : as), fbtest::readFile(fixture(name)));
    }
    void copyAllLanguages() {
        for (const char* l : {"en", "ko", "zh-Hans"}) copy(kRoute + QStringLiteral("tp.%1.csv").arg(l));
    }
    void load() {
        tape.LoadTapeData(dir.path(), kRoute);
        log.clear();
    }
    // The engine of language says what it is saying to its end.
    void end(const char* language) { engines.at(language)->endCurrent(); }

    QTemporaryDir dir;
    settings::SettingsRecord settings;
    NoSound sound;
    QStringList log;
    std::map<std::string, fbtest::FakeSpeech*> engines;
    AnnouncementTape tape{settings, sound};
};

TEST_F(TapeLanguages, EachLanguageSwitchedOnFollowsTheJapaneseLineInItsOrder) {
    copyAllLanguages();
    load();
    // Asked for in another order, said in the tape's.
    tape.setLanguages({QStringLiteral("zh-Hans"), QStringLiteral("ko"), QStringLiteral("en")});
    tape.cmdTapeNextClick();
    EXPECT_EQ(log, QStringList{"ja: " + kJa1}) << "the Japanese line first, the others wait their turn";
    log.clear();
    end("ja");
    end("en");
    end("ko");
    EXPECT_EQ(log, (QStringList{"en: " + kEn1, "ko: " + kKo1, "zh-Hans: " + kZh1}));
}

TEST_F(TapeLanguages, OnlyTheLanguagesSwitchedOnAndOnlyRowsWithALineAreSaid) {
    copyAllLanguages();
    load();
    struct Case {
        QStringList on;
        int row;
        QStringList said;  // after the Japanese line
    };
    const Case cases[] = {
        {{}, 1, {}},
        {{"ko"}, 1, {"ko: " + kKo1}},
        {{"en", "zh-Hans"}, 2, {"en: The next stop is Kashiwa-machi 1-chome.", "zh-Hans: 下一站是柏町一丁目。"}},
        // Row 3 has no line in any language.
        {{"en", "ko", "zh-Hans"}, 3, {}},
        // A language without a file, and one the tape does not know.
        {{"zh-Hant", "fr"}, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on.join(QLatin1Char(',')).toStdString() + " row " + std::to_string(c.row));
        tape.setLanguages(c.on);
        tape.SpeakTapeRow(c.row);
        log.clear();
        end("ja");
        for (const char* l : {"en", "ko", "zh-Hans"}) end(l);
        EXPECT_EQ(log, c.said);
        EXPECT_FALSE(tape.announcing());
    }
}

TEST_F(TapeLanguages, TheAnnouncementLastsUntilItsLastLineEndsAndStopCutsThemAll) {
    copyAllLanguages();
    load();
    tape.setLanguages({QStringLiteral("en"), QStringLiteral("ko")});
    QSignalSpy changes(&tape, &AnnouncementTape::sayingChanged);

    // Said to the end: the tape says something until the Korean line is over.
    tape.cmdTapeNextClick();
    end("ja");
    EXPECT_TRUE(tape.announcing());
    EXPECT_EQ(tape.saying(), kJa1) << "the row being announced, whichever language is heard";
    end("en");
    EXPECT_TRUE(tape.announcing());
    changes.clear();
    end("ko");
    EXPECT_FALSE(tape.announcing());
    EXPECT_EQ(tape.saying(), QString());
    EXPECT_GE(changes.count(), 1);

    // ■ during the English line: nothing more is said, and the tape says nothing at once.
    tape.cmdTapeNextClick();
    end("ja");
    ASSERT_EQ(engines.at("en")->saying()->text, QStringLiteral("The next stop is Kashiwa-machi 1-chome."));
    log.clear();
    changes.clear();
    tape.StopTape();
    EXPECT_FALSE(tape.announcing());
    EXPECT_EQ(tape.saying(), QString());
    EXPECT_GE(changes.count(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("en: cut")));
    for (const char* l : {"ja", "en", "ko"}) EXPECT_FALSE(engines.at(l)->speaking()) << l;
    log.clear();
    for (const char* l : {"ja", "en", "ko"}) end(l);
    EXPECT_EQ(log, QStringList()) << "the Korean line was dropped with the English one";

    // Another row cuts what the last one still says, in whichever language.
    tape.SpeakTapeRow(1);
    end("ja");
    ASSERT_EQ(engines.at("en")->saying()->text, kEn1);
    tape.SpeakTapeRow(4);
    EXPECT_FALSE(engines.at("en")->speaking());
    EXPECT_EQ(engines.at("ja")->saying()->text, QStringLiteral("次は、終点、帯広駅です。"));
    log.clear();
    end("ja");
    end("en");
    EXPECT_EQ(log,
              (QStringList{"en: The next stop is Obihiro Sta., the last stop.", "ko: 다음은 종점, 오비히로역입니다."}));
}

TEST_F(TapeLanguages, ARouteWithoutFilesInOtherLanguagesIsSaidInJapaneseAsBefore) {
    load();
    tape.setLanguages({QStringLiteral("en"), QStringLiteral("ko"), QStringLiteral("zh-Hans")});
    for (int i = 0; i < 4; ++i) {
        tape.cmdTapeNextClick();
        end("ja");
    }
    EXPECT_EQ(log, (QStringList{"ja: " + kJa1, "ja: 次は、柏町一丁目です。",
                                "ja: 降りる方は、ボタンでお知らせください。", "ja: 次は、終点、帯広駅です。"}));
    EXPECT_TRUE(tape.languageProblems().isEmpty());
    EXPECT_FALSE(tape.announcing());
}

TEST_F(TapeLanguages, FilesBesideTheTapeAreNotSaidUnlessSwitchedOn) {
    copyAllLanguages();
    load();
    tape.SpeakTapeRow(1);
    end("ja");
    EXPECT_EQ(log.filter(QStringLiteral("ja: ")), QStringList{"ja: " + kJa1});
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^(en|ko|zh-Hans): [^c]"))), QStringList());
    EXPECT_FALSE(tape.announcing());
}

TEST_F(TapeLanguages, ADamagedFileLeavesItsLanguageOutAndSaysWhy) {
    copyAllLanguages();
    // A row the tape does not have: an English file of another route's tape.
    fbtest::writeFile(QDir(dir.path()).filePath(QStringLiteral("12tp.en.csv")),
                      "\xEF\xBB\xBFline,text\r\n1,One.\r\n9,Nine.\r\n");
    load();
    ASSERT_EQ(tape.languageProblems().size(), 1);
    const QString problem = tape.languageProblems().front();
    EXPECT_TRUE(problem.contains(QStringLiteral("12tp.en.csv"))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QStringLiteral("英語"))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QStringLiteral("3 行目"))) << problem.toStdString();

    tape.setLanguages({QStringLiteral("en"), QStringLiteral("ko")});
    tape.SpeakTapeRow(1);
    log.clear();
    end("ja");
    end("en");
    EXPECT_EQ(log, QStringList{"ko: " + kKo1}) << "the other languages are said all the same";
    EXPECT_TRUE(tape.TapeAvailable());
    EXPECT_TRUE(tape.groupState().buttonsEnabled);
}

TEST_F(TapeLanguages, TheLinesFollowTheRouteSet) {
    copyAllLanguages();
    copy(QStringLiteral("12tp.csv"), QStringLiteral("13tp.csv"));
    load();
    EXPECT_EQ(tape.GetTapeText(1, QStringLiteral("en")), kEn1);
    tape.LoadTapeData(dir.path(), QStringLiteral("13"));
    EXPECT_EQ(tape.GetTapeText(1, QStringLiteral("en")), QString()) << "route 13 has none";
    EXPECT_EQ(tape.GetTapeText(1), kJa1);
    // A route whose tape cannot be opened keeps the table as it was, lines and all.
    tape.LoadTapeData(dir.path(), kRoute);
    tape.LoadTapeData(dir.path(), QStringLiteral("99"));
    EXPECT_EQ(tape.GetTapeText(1, QStringLiteral("en")), kEn1);
}

}  // namespace
}  // namespace fb::announce
