// The turn of a stop's name through its languages, on a fake clock: how long each line stands, a
// scrolling line that stays until it has gone through, languages the stop has no name in, and a
// turn started again.

#include "controls/stopname/LanguageFaces.h"
#include "controls/stopname/LanguageTurn.h"

#include <gtest/gtest.h>

#include <vector>

namespace fb::controls::chimei {
namespace {

constexpr qint64 kMs = 1000;
constexpr qint64 kPeriod = 4000 * kMs;

using Line = LanguageTurn::Line;

std::vector<Line> kashiwa() {
    return {{QStringLiteral("ja"), QString::fromUtf8("柏町一丁目")},
            {QStringLiteral("en"), QStringLiteral("Kashiwa-machi 1-chome")},
            {QStringLiteral("ko"), QString::fromUtf8("가시와마치 1초메")},
            {QStringLiteral("zh-Hans"), QString::fromUtf8("柏町一丁目")}};
}

// What happens at a time: the clock is looked at, the line shown is said to scroll (or not), or
// its pass ends; then the line that stands.
enum class Event { Look, Scrolls, PassEnds };
struct Step {
    qint64 atMs;
    Event event;
    const char* language;  // the line standing after the event
    qint64 dueMs;          // what nextDueUs says then, in ms; -1: nothing due by time
};

void runScript(std::vector<Line> lines, const std::vector<Step>& script) {
    LanguageTurn t;
    t.start(std::move(lines), kPeriod, 0);
    for (const Step& s : script) {
        SCOPED_TRACE(testing::Message() << "at " << s.atMs << " ms");
        switch (s.event) {
        case Event::Look: t.advanceTo(s.atMs * kMs); break;
        case Event::Scrolls: t.setScrolls(true); break;
        case Event::PassEnds: t.passEnded(); break;
        }
        EXPECT_EQ(t.line().language, QString::fromLatin1(s.language));
        EXPECT_EQ(t.nextDueUs(), s.dueMs < 0 ? -1 : s.dueMs * kMs);
    }
}

TEST(LanguageTurn, EachLineStandsItsTimeThenRoundAgain) {
    runScript(kashiwa(), {{0, Event::Look, "ja", 4000},
                          {3999, Event::Look, "ja", 4000},
                          {4000, Event::Look, "en", 8000},
                          {7000, Event::Look, "en", 8000},
                          {8000, Event::Look, "ko", 12000},
                          {12000, Event::Look, "zh-Hans", 16000},
                          {16000, Event::Look, "ja", 20000},
                          {20000, Event::Look, "en", 24000}});
}

TEST(LanguageTurn, ALateLookTimesTheNextLineFromWhenItCame) {
    // One move per look, however late: a line is never skipped unseen.
    runScript(kashiwa(),
              {{9500, Event::Look, "en", 13500}, {9500, Event::Look, "en", 13500}, {13500, Event::Look, "ko", 17500}});
}

TEST(LanguageTurn, AScrollingLineStaysUntilItHasGoneThroughOnce) {
    runScript(kashiwa(), {
                             {0, Event::Scrolls, "ja", -1},
                             {4000, Event::Look, "ja", -1},
                             {9000, Event::Look, "ja", -1},
                             // The pass ends long after the time: the next line comes at once.
                             {9300, Event::PassEnds, "ja", 4000},
                             {9300, Event::Look, "en", 13300},
                             // A short pass: the line still stands its whole time.
                             {9300, Event::Scrolls, "en", -1},
                             {10000, Event::PassEnds, "en", 13300},
                             {12000, Event::Look, "en", 13300},
                             {13300, Event::Look, "ko", 17300},
                         });
}

TEST(LanguageTurn, LanguagesWithoutANameAreSkipped) {
    auto lines = kashiwa();
    lines[1].name.clear();  // no English
    lines[3].name.clear();  // no Chinese
    runScript(lines,
              {{4000, Event::Look, "ko", 8000}, {8000, Event::Look, "ja", 12000}, {12000, Event::Look, "ko", 16000}});
}

TEST(LanguageTurn, OneLineOrNoneMakesNoTurn) {
    struct Case {
        const char* what;
        std::vector<Line> lines;
        const char* language;
    };
    const std::vector<Case> cases{
        {"Japanese alone", {{QStringLiteral("ja"), QString::fromUtf8("柏町")}}, "ja"},
        {"no other name", {{QStringLiteral("ja"), QString::fromUtf8("柏町")}, {QStringLiteral("en"), {}}}, "ja"},
        {"nothing", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LanguageTurn t;
        t.start(c.lines, kPeriod, 0);
        EXPECT_FALSE(t.turning());
        EXPECT_EQ(t.nextDueUs(), -1);
        EXPECT_FALSE(t.advanceTo(60000 * kMs));
        EXPECT_EQ(t.line().language, QString::fromLatin1(c.language));
    }
}

TEST(LanguageTurn, StartingAgainComesBackToJapaneseAndStopEndsIt) {
    LanguageTurn t;
    t.start(kashiwa(), kPeriod, 0);
    ASSERT_TRUE(t.advanceTo(4000 * kMs));
    ASSERT_EQ(t.line().language, QStringLiteral("en"));
    t.setScrolls(true);
    // The next stop: Japanese at once, timed from now, whatever the line before waited for.
    t.start(kashiwa(), kPeriod, 5000 * kMs);
    EXPECT_EQ(t.line().language, QStringLiteral("ja"));
    EXPECT_EQ(t.nextDueUs(), 9000 * kMs);
    t.stop();
    EXPECT_FALSE(t.turning());
    EXPECT_FALSE(t.advanceTo(20000 * kMs));
    EXPECT_TRUE(t.line().name.isEmpty());
}

// A missing family is said once per language switched on, naming the package; Japanese needs
// nothing of these.
TEST(LanguageFaces, AMissingFamilyIsNamedWithItsPackage) {
    const auto none = [](const QString&) { return false; };
    const auto all = [](const QString&) { return true; };
    const QStringList on{QStringLiteral("ja"), QStringLiteral("ko"), QStringLiteral("zh-Hant")};
    const QStringList said = missingFaceMessages(on, none);
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said[0].contains(QStringLiteral("NanumGothic")) && said[0].contains(QStringLiteral("fonts-nanum")));
    EXPECT_TRUE(said[1].contains(QStringLiteral("fonts-wqy-zenhei")));
    EXPECT_TRUE(missingFaceMessages(on, all).isEmpty());
    EXPECT_TRUE(missingFaceMessages({QStringLiteral("ja")}, none).isEmpty());
    for (const QString& code : turnLanguages())
        EXPECT_EQ(languageFace(code) == nullptr, code == QLatin1String("ja")) << code.toStdString();
}

}  // namespace
}  // namespace fb::controls::chimei
