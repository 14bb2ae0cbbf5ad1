// The page 「運行」 as a person reads it: the countdown and the lateness in words, the board's row
// highlighted, the buttons that make sense now.

#include "console/RunPage.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace fb::console {
namespace {

// Feeds hand-made stops, speeds and run states to a RunPage and reads back what a person would
// see. Two table tests call the text functions directly; the others find the page's child widgets
// by object name and check text, fonts, enabled buttons or geometry. No real clock is involved:
// the second argument of showStatus is the present time, and the countdown is what remains from it
// to nextAtMs. Several tests reuse one status object across calls, so a field that is not
// reassigned keeps its earlier value.
TEST(RunPageTexts, CountdownAndLatenessReadAsTimes) {
    // The countdown rounds up to whole seconds, so 1 ms and 999 ms both read 0:01 and 0:00 means
    // the moment has come. A time already past stays at 0:00, and a full hour adds a third field.
    const struct {
        qint64 ms;
        const char* countdown;
    } counts[] = {{0, "0:00"},     {1, "0:01"},          {999, "0:01"}, {1000, "0:01"},
                  {61000, "1:01"}, {3600000, "1:00:00"}, {-500, "0:00"}};
    for (const auto& c : counts) EXPECT_EQ(countdownText(c.ms), QString::fromUtf8(c.countdown)) << c.ms;
    // The sign picks 遅れ or 早い, and a deviation under a second, such as 400 ms, still reads 定刻.
    // 130000 ms is 130 s, hence 2分10秒.
    const struct {
        qint64 ms;
        const char* late;
    } lates[] = {{0, "定刻"}, {400, "定刻"}, {30000, "30秒遅れ"}, {-30000, "30秒早い"}, {130000, "2分10秒遅れ"}};
    for (const auto& l : lates) EXPECT_EQ(latenessText(l.ms), QString::fromUtf8(l.late)) << l.ms;
}

TEST(RunPageLook, TheBoardsRowIsHighlightedAndTheButtonsFollowThePhase) {
    RunPage page;
    page.showStops({{QStringLiteral("駅前"), QStringLiteral("08:00"), QStringLiteral("08:00")},
                    {QStringLiteral("本町"), QStringLiteral("08:02"), QStringLiteral("08:02")},
                    {QStringLiteral("終点"), QStringLiteral("08:05"), QStringLiteral("08:05")}});
    run::RunStatus s;
    s.phase = run::RunStatus::Phase::Running;
    s.speed = 60;
    s.row = 2;
    s.announcing = true;
    s.next = run::RunStatus::Next::Departure;
    // Seen at 1500 this leaves 3500 ms, which rounds up to the 0:04 expected below.
    s.nextAtMs = 5000;
    page.showStatus(s, 1500);
    auto* stops = page.findChild<QTreeWidget*>(QStringLiteral("runStops"));
    // Status rows count from one and tree items from zero, so row 2 is item 1.
    EXPECT_TRUE(stops->topLevelItem(1)->font(1).bold());
    EXPECT_FALSE(stops->topLevelItem(0)->font(1).bold());
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("runCountdown"))->text(), QStringLiteral("次の発車まで 0:04"));
    EXPECT_FALSE(page.findChild<QPushButton*>(QStringLiteral("runStart"))->isEnabled());
    EXPECT_TRUE(page.findChild<QPushButton*>(QStringLiteral("runPause"))->isEnabled());
    // Paused on another row, without the tape in step.
    s.phase = run::RunStatus::Phase::Paused;
    s.row = 3;
    s.announcing = false;
    // next and nextAtMs still hold the departure from before, so the empty countdown is not due to
    // a missing target.
    page.showStatus(s, 1500);
    EXPECT_FALSE(stops->topLevelItem(1)->font(1).bold());
    EXPECT_TRUE(stops->topLevelItem(2)->font(1).bold());
    EXPECT_TRUE(page.findChild<QLabel*>(QStringLiteral("runCountdown"))->text().isEmpty());
    EXPECT_TRUE(page.findChild<QLabel*>(QStringLiteral("runLateness"))->text().contains(QStringLiteral("放送なし")));
    EXPECT_TRUE(page.findChild<QPushButton*>(QStringLiteral("runStart"))->isEnabled());
}

TEST(RunPageTexts, AFixedIntervalRunNeverSaysRealTime) {
    RunPage page;
    page.showSpeed(run::kRealTime);  // saved from a route with times
    auto* speed = page.findChild<QComboBox*>(QStringLiteral("runSpeed"));
    EXPECT_EQ(speed->currentText(), QStringLiteral("実時刻"));
    page.showFixedInterval(true, 5);
    EXPECT_EQ(speed->currentText(), QStringLiteral("×1"));
    // A combo box holds a QStandardItemModel by default, and the enabled flag is read from its
    // items. With another model the cast gives null, which the assertion stops before it is used.
    const auto* items = qobject_cast<QStandardItemModel*>(speed->model());
    ASSERT_NE(items, nullptr);
    // The entry is disabled, not removed: findData must still find its row.
    EXPECT_FALSE(items->item(speed->findData(run::kRealTime))->isEnabled());
    run::RunStatus s;
    s.phase = run::RunStatus::Phase::Running;
    // The status itself still says kRealTime; the page has to turn it into ×1 because of the fixed
    // interval.
    s.speed = run::kRealTime;
    s.row = 1;
    s.announcing = true;
    page.showStatus(s, 0);
    const QString state = page.findChild<QLabel*>(QStringLiteral("runState"))->text();
    EXPECT_EQ(state, QStringLiteral("運行中 (×1)"));
    // A route with times again: 実時刻 as it was chosen.
    page.showFixedInterval(false, 5);
    EXPECT_EQ(speed->currentText(), QStringLiteral("実時刻"));
    EXPECT_TRUE(items->item(speed->findData(run::kRealTime))->isEnabled());
    page.showStatus(s, 0);
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("runState"))->text(), QStringLiteral("運行中 (実時刻)"));
}

// The lists stay put whatever the lines above and below them say.
TEST(RunPageLook, TheListsDoNotMoveWithTheLinesThatChange) {
    RunPage page;
    page.resize(760, 480);
    page.showStops({{QStringLiteral("駅前"), QStringLiteral("08:00"), QStringLiteral("08:00")},
                    {QStringLiteral("本町"), QStringLiteral("08:02"), QStringLiteral("08:02")}});
    page.show();
    auto* stops = page.findChild<QTreeWidget*>(QStringLiteral("runStops"));
    auto* trips = page.findChild<QTreeWidget*>(QStringLiteral("runTrips"));
    // Layout changes are posted as events, so they are processed before the geometry is read.
    // Otherwise a list about to move would still report its old place.
    const auto where = [&] {
        QCoreApplication::processEvents();
        return std::make_pair(stops->geometry(), trips->geometry());
    };
    run::RunStatus idle;
    page.showStatus(idle, 0);
    const auto before = where();
    run::RunStatus s;
    s.phase = run::RunStatus::Phase::Running;
    s.speed = 60;
    s.row = 2;
    s.lateKnown = true;
    s.lateMs = 12 * 3600 * 1000 + 59 * 60 * 1000;  // the longest lateness there is, and no tape
    s.announcing = false;
    s.next = run::RunStatus::Next::Departure;
    // Five hours from time 0, so the countdown needs its hour field as well.
    s.nextAtMs = 3600 * 1000 * 5;
    s.note = QStringLiteral("集中操作盤が押せなかったため、運行を一時停止しました。F5 で続けます。");
    page.showStatus(s, 0);
    // Proves that the lines did change; without it, equal geometry could mean that nothing was
    // shown.
    EXPECT_FALSE(page.findChild<QLabel*>(QStringLiteral("runLateness"))->text().isEmpty());
    EXPECT_EQ(where(), before);
    // Going back to idle catches a list that shifts when the long texts disappear.
    page.showStatus(idle, 0);
    EXPECT_EQ(where(), before);
}

}  // namespace
}  // namespace fb::console
