// The console's page 「表示」: it shows what it is told without asking anything back, and asks for
// what the operator picks.

#include "console/DisplayPage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace fb::console {
namespace {

class DisplayPageTest : public ::testing::Test {
protected:
    QAbstractButton* factor(int f) { return page.findChild<QAbstractButton*>(QStringLiteral("zoom_%1").arg(f)); }
    QCheckBox* full() { return page.findChild<QCheckBox*>(QStringLiteral("fullScreen")); }
    QComboBox* screens() { return page.findChild<QComboBox*>(QStringLiteral("fullScreenScreen")); }
    DisplayPage page{QSize(612, 347)};
};

TEST_F(DisplayPageTest, ShowsTheBoardsStateAndAsksForWhatIsPicked) {
    QSignalSpy zoom(&page, &DisplayPage::zoomRequested);
    QSignalSpy fullScreen(&page, &DisplayPage::fullScreenRequested);
    EXPECT_EQ(page.zoom(), 1);
    EXPECT_TRUE(factor(3)->text().contains(QStringLiteral("1836×1041")));
    page.showZoom(3);
    page.showFullScreen(true);
    EXPECT_EQ(page.zoom(), 3);
    EXPECT_TRUE(factor(3)->isChecked());
    EXPECT_TRUE(page.fullScreen());
    page.showZoom(9);  // no such factor: as it was
    EXPECT_EQ(page.zoom(), 3);
    EXPECT_EQ(zoom.count(), 0);
    EXPECT_EQ(fullScreen.count(), 0);

    factor(2)->click();
    ASSERT_EQ(zoom.count(), 1);
    EXPECT_EQ(zoom.at(0).at(0).toInt(), 2);
    full()->click();
    ASSERT_EQ(fullScreen.count(), 1);
    EXPECT_FALSE(fullScreen.at(0).at(0).toBool());
}

TEST_F(DisplayPageTest, ScreensByNameAndSizeAndAChosenOneThatIsGone) {
    QSignalSpy chosen(&page, &DisplayPage::screenChosen);
    page.setScreens(
        {{QStringLiteral("HDMI-1"), QSize(1920, 1080), 3}, {QStringLiteral("eDP-1"), QSize(1600, 1000), 2}});
    ASSERT_EQ(screens()->count(), 3);
    EXPECT_EQ(screens()->itemText(0), QStringLiteral("運賃表示器のある画面"));
    EXPECT_EQ(screens()->itemText(1), QStringLiteral("HDMI-1(1920×1080、×3 で表示)"));
    EXPECT_EQ(screens()->currentIndex(), 0);

    page.showScreen(QStringLiteral("eDP-1"));
    EXPECT_EQ(screens()->currentIndex(), 2);
    // Unplugged: the choice stays, marked, until another is made.
    page.setScreens({{QStringLiteral("HDMI-1"), QSize(1920, 1080), 3}});
    ASSERT_EQ(screens()->count(), 3);
    EXPECT_EQ(screens()->currentText(), QStringLiteral("eDP-1(いまはつながっていません)"));
    EXPECT_EQ(page.screen(), QStringLiteral("eDP-1"));
    EXPECT_EQ(chosen.count(), 0);

    QTest::keyClick(screens(), Qt::Key_Up);  // from the one that is gone to HDMI-1
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.last().at(0).toString(), QStringLiteral("HDMI-1"));
}

}  // namespace
}  // namespace fb::console
