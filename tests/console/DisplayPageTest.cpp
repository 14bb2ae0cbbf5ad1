// The console's page 「表示」: it shows what it is told without asking anything back, and asks for
// what the operator picks.

#include "console/DisplayPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace fb::console {
namespace {

// Drives the page through its real child widgets, found by object name, and listens to its
// signals. Calls that show a state must change the widgets and emit nothing, while a click, a key
// or a new spin box value must emit one request carrying the picked value. Each test gets a page
// of its own, which starts at factor 1 with only Japanese among its languages.
class DisplayPageTest : public ::testing::Test {
protected:
    QAbstractButton* factor(int f) { return page.findChild<QAbstractButton*>(QStringLiteral("zoom_%1").arg(f)); }
    QCheckBox* full() { return page.findChild<QCheckBox*>(QStringLiteral("fullScreen")); }
    QComboBox* screens() { return page.findChild<QComboBox*>(QStringLiteral("fullScreenScreen")); }
    // The board's own size, from which the page works out its labels: at factor 3 it is 612 × 3 =
    // 1836 by 347 × 3 = 1041, the text the first test looks for.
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
    // Both spies were attached before the first show call, so zero here covers both showZoom calls
    // and showFullScreen.
    EXPECT_EQ(zoom.count(), 0);
    EXPECT_EQ(fullScreen.count(), 0);

    factor(2)->click();
    ASSERT_EQ(zoom.count(), 1);
    EXPECT_EQ(zoom.at(0).at(0).toInt(), 2);
    // The box was left ticked by showFullScreen(true), so this click unticks it and the request
    // carries false.
    full()->click();
    ASSERT_EQ(fullScreen.count(), 1);
    EXPECT_FALSE(fullScreen.at(0).at(0).toBool());
}

TEST_F(DisplayPageTest, ScreensByNameAndSizeAndAChosenOneThatIsGone) {
    QSignalSpy chosen(&page, &DisplayPage::screenChosen);
    // The third value is the factor the board reaches on that screen, and the page puts it in the
    // label. 1920 / 612 and 1080 / 347 both allow 3; 1600 / 612 allows only 2.
    page.setScreens(
        {{QStringLiteral("HDMI-1"), QSize(1920, 1080), 3}, {QStringLiteral("eDP-1"), QSize(1600, 1000), 2}});
    // Entry 0 is the fixed choice of the screen the board is on, so the screens given start at
    // index 1 and eDP-1 is at 2.
    ASSERT_EQ(screens()->count(), 3);
    EXPECT_EQ(screens()->itemText(0), QStringLiteral("運賃表示器のある画面"));
    EXPECT_EQ(screens()->itemText(1), QStringLiteral("HDMI-1(1920×1080、×3 で表示)"));
    EXPECT_EQ(screens()->currentIndex(), 0);

    page.showScreen(QStringLiteral("eDP-1"));
    EXPECT_EQ(screens()->currentIndex(), 2);
    // Unplugged: the choice stays, marked, until another is made.
    page.setScreens({{QStringLiteral("HDMI-1"), QSize(1920, 1080), 3}});
    // Still three: the fixed entry, HDMI-1, and the missing eDP-1 kept last.
    ASSERT_EQ(screens()->count(), 3);
    EXPECT_EQ(screens()->currentText(), QStringLiteral("eDP-1(いまはつながっていません)"));
    EXPECT_EQ(page.screen(), QStringLiteral("eDP-1"));
    // Neither showing a choice nor refilling the list counts as the operator choosing.
    EXPECT_EQ(chosen.count(), 0);

    QTest::keyClick(screens(), Qt::Key_Up);  // from the one that is gone to HDMI-1
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.last().at(0).toString(), QStringLiteral("HDMI-1"));
}

TEST_F(DisplayPageTest, LanguageSwitchesShowWhatIsKeptAndAskForWhatIsPicked) {
    QSignalSpy languages(&page, &DisplayPage::languagesChosen);
    QSignalSpy seconds(&page, &DisplayPage::languageSecondsChosen);
    const auto box = [&](const char* code) {
        return page.findChild<QCheckBox*>(QStringLiteral("language_%1").arg(QString::fromLatin1(code)));
    };
    auto* spin = page.findChild<QSpinBox*>(QStringLiteral("languageSeconds"));
    // Stops the test here if a widget is missing, as the lines below use these pointers unchecked.
    ASSERT_TRUE(box("ja") && box("en") && box("ko") && box("zh-Hans") && box("zh-Hant") && spin);
    EXPECT_EQ(page.languages(), QStringList{QStringLiteral("ja")});

    page.showLanguages({QStringLiteral("ja"), QStringLiteral("zh-Hant"), QStringLiteral("en")});
    page.showLanguageSeconds(7);
    // Given as ja, zh-Hant, en but returned as ja, en, zh-Hant: the page keeps an order of its
    // own, whatever order it is told.
    EXPECT_EQ(page.languages(), (QStringList{QStringLiteral("ja"), QStringLiteral("en"), QStringLiteral("zh-Hant")}));
    EXPECT_EQ(page.languageSeconds(), 7);
    EXPECT_EQ(languages.count(), 0);
    EXPECT_EQ(seconds.count(), 0);
    // Japanese stays on whatever is shown.
    page.showLanguages({QStringLiteral("en")});
    EXPECT_TRUE(box("ja")->isChecked());
    // Disabled as well as ticked, so a click cannot take Japanese off.
    EXPECT_FALSE(box("ja")->isEnabled());

    box("ko")->click();
    ASSERT_EQ(languages.count(), 1);
    // The signal carries the whole list, not just the box clicked. The last showLanguages dropped
    // zh-Hant, which leaves ja and en for ko to join.
    EXPECT_EQ(languages.at(0).at(0).toStringList(),
              (QStringList{QStringLiteral("ja"), QStringLiteral("en"), QStringLiteral("ko")}));
    spin->setValue(12);
    ASSERT_EQ(seconds.count(), 1);
    EXPECT_EQ(seconds.at(0).at(0).toInt(), 12);

    page.showFontNotes({QStringLiteral("韓国語の書体 NanumGothic が見つかりません")});
    auto* notes = page.findChild<QWidget*>(QStringLiteral("languageFonts"));
    ASSERT_NE(notes, nullptr);
    // isHidden() reads the label's own flag. The page is never shown in this test, so isVisible()
    // would be false either way.
    EXPECT_FALSE(notes->isHidden());
    page.showFontNotes({});
    EXPECT_TRUE(notes->isHidden());
}

// The page scrolls in a small console: a wheel turned over the screens or the seconds scrolls on
// rather than changing them, until they have the focus.
TEST_F(DisplayPageTest, TheWheelOverAListWithoutTheFocusLeavesItAsItIs) {
    // One screen gives the list two entries, so a wheel step down from index 0 has somewhere to go
    // once the list has the focus.
    page.setScreens({{QStringLiteral("HDMI-1"), QSize(1920, 1080), 3}});
    page.resize(500, 300);
    page.show();
    // A widget has the keyboard focus only in the active window, so without this the hasFocus()
    // check below would fail.
    QApplication::setActiveWindow(&page);
    auto* spin = page.findChild<QSpinBox*>(QStringLiteral("languageSeconds"));
    for (QWidget* w : {static_cast<QWidget*>(screens()), static_cast<QWidget*>(spin)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        const auto value = [&] { return w == spin ? spin->value() : screens()->currentIndex(); };
        const int before = value();
        const auto wheel = [&] {
            // An angle of -120 is one notch of an ordinary wheel, turned down.
            QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(w, &e);
        };
        wheel();
        EXPECT_EQ(value(), before);
        w->setFocus();
        ASSERT_TRUE(w->hasFocus());
        wheel();
        // The same event now changes the value, which shows that the focus made the difference and
        // that the first wheel was not simply lost.
        EXPECT_NE(value(), before);
    }
}

}  // namespace
}  // namespace fb::console
