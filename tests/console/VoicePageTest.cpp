// The console's page 「声」: it shows the voices and what reads as it is told, and asks for the
// voice picked and for 試聴 of the one highlighted.

#include "console/VoicePage.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace fb::console {
namespace {

// Checks a VoicePage from both sides: what it displays after the show... calls, and which signals
// it emits when its buttons are clicked. The fixture builds a new page for each test and finds the
// widgets by object name, while QSignalSpy objects record the requests. A voice is identified by
// its path, which is what showVoices takes for the reading voice, what highlighted returns and
// what the request signals carry. Showing data must not emit a request, so refreshing the page
// cannot set off another change.
class VoicePageTest : public ::testing::Test {
protected:
    QTreeWidget* voices() { return page.findChild<QTreeWidget*>(QStringLiteral("voices")); }
    QTreeWidget* leftOut() { return page.findChild<QTreeWidget*>(QStringLiteral("leftOut")); }
    QPushButton* button(const char* name) { return page.findChild<QPushButton*>(QString::fromLatin1(name)); }
    QLabel* label(const char* name) { return page.findChild<QLabel*>(QString::fromLatin1(name)); }
    // Makes the row, counted from zero, the current item, as an operator's selection would.
    void pick(int row) { voices()->setCurrentItem(voices()->topLevelItem(row)); }
    // Each entry gives path, name, folder, size and origin. The path is not among the columns
    // checked below, yet it is the key the page answers with.
    const QList<VoicePage::Voice> two{
        {"/usr/share/hts-voice/n/nitech.htsvoice", "nitech", "/usr/share/hts-voice/n", "1.1 MB", "システム"},
        {"/home/u/.local/share/fareboard/voices/mei.htsvoice", "mei", "/home/u/.local/share/fareboard/voices", "5.2 MB",
         "ユーザー"}};
    VoicePage page;
};

TEST_F(VoicePageTest, ListsTheVoicesWithTheOneThatReadsMarked) {
    // With no earlier highlight, the page highlights the voice that reads.
    page.showVoices(two, two[1].path);
    ASSERT_EQ(voices()->topLevelItemCount(), 2);
    EXPECT_EQ(voices()->topLevelItem(0)->text(0), QStringLiteral("nitech"));
    EXPECT_EQ(voices()->topLevelItem(0)->text(1), QStringLiteral("/usr/share/hts-voice/n"));
    EXPECT_EQ(voices()->topLevelItem(0)->text(2), QStringLiteral("1.1 MB"));
    EXPECT_EQ(voices()->topLevelItem(1)->text(0), QStringLiteral("mei(読んでいる声)"));
    EXPECT_TRUE(voices()->topLevelItem(1)->font(0).bold());
    EXPECT_EQ(page.highlighted(), two[1].path);
    EXPECT_FALSE(button("chooseVoice")->isEnabled());  // it reads already

    // The highlight stays where the operator put it when the list comes again.
    pick(0);
    // The second voice still reads, so this shows that the operator's highlight takes precedence
    // over the reading voice on a refresh.
    page.showVoices(two, two[1].path);
    EXPECT_EQ(page.highlighted(), two[0].path);
    // With an empty list there is nothing to highlight, so the path is empty and listening is
    // disabled.
    page.showVoices({}, {});
    EXPECT_TRUE(page.highlighted().isEmpty());
    EXPECT_FALSE(button("listen")->isEnabled());
}

TEST_F(VoicePageTest, AsksForTheVoicePickedAndForItsAudition) {
    // A spy records from its construction on, so all three are set up before the first click.
    QSignalSpy chosen(&page, &VoicePage::voiceChosen);
    QSignalSpy listen(&page, &VoicePage::auditionRequested);
    QSignalSpy stop(&page, &VoicePage::auditionStopRequested);
    page.showVoices(two, two[0].path);
    pick(1);
    // click() does nothing on a disabled button, so this is asserted first; otherwise a missing
    // signal below would be hard to explain.
    ASSERT_TRUE(button("chooseVoice")->isEnabled());
    button("listen")->click();
    button("chooseVoice")->click();
    // The stop request goes out although showAudition has not been called yet.
    button("stopListening")->click();
    ASSERT_EQ(listen.count(), 1);
    EXPECT_EQ(listen.at(0).at(0).toString(), two[1].path);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), two[1].path);
    EXPECT_EQ(stop.count(), 1);
    // Showing asks for nothing.
    page.showVoices(two, two[1].path);
    page.showAudition(true);
    page.showAudition(false, QStringLiteral("open_jtalk が途中で落ちました。"));
    // Both counts are still those of the clicks above, although the reading voice changed and an
    // audition started and ended.
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(listen.count(), 1);
    EXPECT_EQ(label("audition")->text(), QStringLiteral("open_jtalk が途中で落ちました。"));
}

TEST_F(VoicePageTest, TheFallbackAndTheFilesLeftOutShowOnlyWhenThereAreAny) {
    page.showEngine(QStringLiteral("Open JTalk nitech (/usr/share/hts-voice/n/nitech.htsvoice)"), {});
    EXPECT_TRUE(label("engine")->text().contains(QStringLiteral("Open JTalk nitech")));
    // isHidden reports the widget's own hidden state. The page is not shown here, so isVisible
    // would be false for the note in either case.
    EXPECT_TRUE(label("engineNote")->isHidden());
    page.showEngine(QStringLiteral("espeak-ng (ja)"),
                    QStringLiteral("Open JTalk の声がありません。日本語は espeak-ng が読みます。"));
    EXPECT_FALSE(label("engineNote")->isHidden());
    EXPECT_TRUE(label("engineNote")->text().contains(QStringLiteral("espeak-ng が読みます")));

    EXPECT_TRUE(leftOut()->isHidden());
    // One file with its reason and one general note make the two rows expected below.
    page.showLeftOut({{"/v/cut.htsvoice", "途中で切れています"}}, {QStringLiteral("ファイルが多すぎる")});
    EXPECT_FALSE(leftOut()->isHidden());
    ASSERT_EQ(leftOut()->topLevelItemCount(), 2);
    EXPECT_EQ(leftOut()->topLevelItem(0)->text(1), QStringLiteral("途中で切れています"));
    page.showLeftOut({}, {});
    EXPECT_TRUE(leftOut()->isHidden());
}

TEST_F(VoicePageTest, TheVoicesAreWantedWhenThePageIsFirstShown) {
    QSignalSpy needed(&page, &VoicePage::needed);
    EXPECT_EQ(needed.count(), 0);
    page.show();
    // Hiding in between makes the second show() a real one, which must not ask for the voices
    // again.
    page.hide();
    page.show();
    EXPECT_EQ(needed.count(), 1);
}

}  // namespace
}  // namespace fb::console
