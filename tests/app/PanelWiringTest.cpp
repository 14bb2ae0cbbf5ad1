// The operator's controls on real windows (offscreen): keypad and lists, route setting, stepping,
// display clear, scroll bars and the tape group, wired as the program wires them.

#include "app/PanelWiring.h"
#include "base/Cp932.h"
#include "options/OptionsDialog.h"
#include "speech/SpeechEngine.h"
#include "views/Backlight.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/BoardProbes.h"
#include "support/OperationRig.h"
#include "support/QtPrint.h"
#include "support/WindowParts.h"

namespace fb::app {
namespace {

using fbtest::button;
using fbtest::label;
using fbtest::part;
using fbtest::showsDots;

// Drives the operator's panel by clicks, list choices and key events and checks what then shows on
// the board, in the fare table, in the sounds and in the message sink. The fixture writes two
// small route files into a temporary folder and points the settings there, so setting a route
// reads real files. Most tests set route 42, step with Command2_1 or Command2_0 and compare cells
// with fares that follow from row and column. The settings record is shared by tests, panel and
// board, so a test can change an option between two clicks. A route has to be set before stepping
// is possible.
class OperationFixture : public ::testing::Test {
protected:
    OperationFixture() {
        settings.FareDataDir = dir.path();
        writeRoute(QStringLiteral("42.hy3"), 6);
        writeRoute(QStringLiteral("0.hy3"), 3);
    }
    // Builds a route whose fares tell their row and column, so a wrong row shows up as a wrong
    // number. It returns void because ASSERT_TRUE leaves the function with a plain return; a
    // failure here does not stop the constructor that called it.
    void writeRoute(const QString& name, int rows) {
        std::vector<route::hy3::Record> recs(static_cast<size_t>(rows));
        int r = 0;
        for (auto& rec : recs) {
            ++r;
            rec.nameBytes = QByteArray("Stop") + QByteArray::number(r);
            // The ticket number equals the row number counted from 1, so a cell showing 3 can only
            // come from row 3.
            rec.ticket = static_cast<std::int16_t>(r);
            // Row r gets fares in columns 1 to r-1, and the rest stay 0. Row 1 has none, row 2 has
            // 160, row 3 has 170 and 160: for r = 3 and t = 1 that is 150 + 10 * 2 = 170.
            for (int t = 1; t < r; ++t)
                rec.columns[static_cast<size_t>(t - 1)] = static_cast<std::int16_t>(150 + 10 * (r - t));
        }
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(route::hy3::serialize(recs));
    }
    // Keys 0 to 9 are digits; 10 turns the keypad to the route number and starts that number
    // afresh.
    void press(int key) { fbtest::key(panel, key)->click(); }
    void click(const char* name) { button(panel, name)->click(); }
    // Leaves the section untouched, and the route then starts at FarePos 0, which is row 1.
    // Calling it again in the middle of a route works the same way, since key 10 drops the digits
    // typed before.
    void setRoute42() {
        press(10);
        press(4);
        press(2);
        click("Command1_1");
    }
    // t counts from 1. A number 0 and an empty string are different values here: 0 stands in a
    // cell without a fare, the empty string in a cell blanked by the display clear.
    QVariant cell(int t) const { return fbtest::cell(board, t)->Value(); }
    panel::ThumbwheelList* list(const char* name) const { return part<panel::ThumbwheelList>(panel, name); }
    bool enabled(const char* name) const { return part(panel, name)->isEnabled(); }

    // Declared before the rig, so it is destroyed after it and the route files last as long as the
    // windows that read them.
    QTemporaryDir dir;
    fbtest::OperationRig rig;
    // These references only shorten names; they point into the rig and must stay declared after
    // it.
    settings::SettingsRecord& settings = rig.settings;
    route::FareTable& fares = rig.fares;
    board::BoardWindow& board = rig.board;
    panel::ControlPanel& panel = rig.panel;
    base::RecordingSink& sink = rig.sink;
    QStringList& played = rig.sound.played;
    int& waited = rig.waits.asked;
};

TEST_F(OperationFixture, KeypadRouteSettingThenSteppingShowsEachRow) {
    settings.ResetSound = QStringLiteral("key.wav");
    settings.RouteSetSound = QStringLiteral("set.wav");
    EXPECT_FALSE(enabled("Command2_1"));
    press(1);  // a digit before 「系統」 goes to the section display
    press(10);
    // Six digits for a display of five: the 7 is dropped, and 00042 still finds 42.hy3, so leading
    // zeros do not matter for the file.
    for (int k : {0, 0, 0, 4, 2, 7}) press(k);
    EXPECT_EQ(label(panel, "Label2_0")->text(), QStringLiteral("00042"));
    EXPECT_EQ(label(panel, "Label2_2")->text(), QStringLiteral("1"));
    click("Command1_1");
    EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.join('|').toStdString();
    EXPECT_EQ(waited, 3000);
    EXPECT_EQ(fares.RouteText, QStringLiteral("00042"));
    EXPECT_TRUE(enabled("Command2_0"));
    EXPECT_TRUE(enabled("Command2_1"));
    EXPECT_TRUE(enabled("Check1"));
    EXPECT_EQ(played.first(), QStringLiteral("key.wav S1 0"));
    EXPECT_EQ(played.last(), QStringLiteral("set.wav S1 0"));
    EXPECT_EQ(cell(1), QVariant(0));  // row 1: no fares yet

    click("Command2_1");
    click("Command2_1");
    // FarePos counts from 0 and rows from 1, so two steps from row 1 give position 2 and row 3:
    // 170, 160, then no fare.
    EXPECT_EQ(fares.FarePos, 2);
    EXPECT_EQ(cell(1), QVariant(170));
    EXPECT_EQ(cell(2), QVariant(160));
    EXPECT_EQ(cell(3), QVariant(0));
    click("Command2_0");
    EXPECT_EQ(cell(1), QVariant(160));
    EXPECT_EQ(fbtest::chimei(board)->TsugiwaMode(), 0);
}

// Every part reads its option when it needs it: what the options dialog changes in the middle of a
// route shows at the next step or route setting, with nothing set up again.
TEST_F(OperationFixture, OptionsChangedInTheDialogApplyAtTheirNextUse) {
    // A sink of its own keeps the backlight's messages out of the rig's sink, which is checked for
    // being empty further down.
    base::RecordingSink errors;
    views::Backlight light{settings, board, panel, errors};
    // The dialog is never shown; its widgets are found by object name and set directly, and the
    // click on Command4 takes the values over.
    options::OptionsDialog dlg{settings, board, panel, light};
    auto find = [&](const char* n) { return dlg.findChild<QWidget*>(QString::fromLatin1(n)); };
    setRoute42();
    click("Command2_1");
    EXPECT_EQ(cell(5), QVariant(0));

    qobject_cast<QLineEdit*>(find("txtSelectSound_7"))->setText(QStringLiteral("new.wav"));
    qobject_cast<QRadioButton*>(find("Option6_0"))->click();         // synchronous
    qobject_cast<QCheckBox*>(find("Check3_1"))->click();             // ticket number ...
    // The list counts from 0, so index 4 is cell 5.
    qobject_cast<QComboBox*>(find("Combo4_1"))->setCurrentIndex(4);  // ... in cell 5
    qobject_cast<QComboBox*>(find("Combo6"))->setCurrentIndex(2);
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    {
        std::vector<route::hy3::Record> recs(2);
        recs[0].nameBytes = "Elsewhere";
        recs[1].columns[0] = 999;
        // The inner block closes the file at its end, so the data is on disk before the route is
        // set again. The route has the same number but other contents: only row 2 has a fare, 999.
        QFile f(other.filePath(QStringLiteral("42.hy3")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(route::hy3::serialize(recs));
    }
    qobject_cast<QLineEdit*>(find("Text2_0"))->setText(other.path());
    qobject_cast<QPushButton*>(find("Command4"))->click();  // OK

    // Forgets the sounds of the route setting and the first step, so the list compared next holds
    // those of one step alone.
    played.clear();
    click("Command2_1");
    // The closing 1 comes from the synchronous choice; in the tape test, which does not make it,
    // the step sound ends in 0.
    EXPECT_EQ(played, QStringList{QStringLiteral("new.wav S2 1")});
    EXPECT_EQ(cell(5), QVariant(3));  // row 3's ticket number
    EXPECT_EQ(fbtest::chimei(board)->TsugiwaMode(), 2);

    setRoute42();
    EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.join('|').toStdString();
    click("Command2_1");
    // Row 2 in the first folder would give 160, so 999 shows that the new folder was read.
    EXPECT_EQ(cell(1), QVariant(999));
}

TEST_F(OperationFixture, DigitListsGiveTheRouteAndUntouchedListsNameRouteZero) {
    // No list has a choice yet, and that counts as route 0 rather than as an error. The three rows
    // tell 0.hy3 from the six of 42.hy3.
    click("Command1_0");
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_EQ(fares.FareCount, 3);  // 0.hy3
    for (const char* l : {"List2_0", "List2_1", "List2_2"}) list(l)->setListIndex(0);
    list("List2_3")->setListIndex(4);
    list("List2_4")->setListIndex(2);
    // The last section digit is 3, so the route starts at row 3, which is FarePos 2.
    list("List3_2")->setListIndex(3);
    click("Command1_0");
    EXPECT_EQ(fares.RouteText, QStringLiteral("00042"));
    EXPECT_EQ(fares.FareCount, 6);
    EXPECT_EQ(fares.FarePos, 2);
    EXPECT_EQ(cell(1), QVariant(0));  // below the section: the 0 of the lamp test stays
    EXPECT_EQ(cell(3), QVariant(0));
}

TEST_F(OperationFixture, DigitListsSoundForMouseWheelAndKeysAlike) {
    settings.ResetSound = QStringLiteral("key.wav");
    settings.RouteSetSound = QStringLiteral("set.wav");
    list("List2_4")->setListIndex(3);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(list("List2_4"), &down);
    EXPECT_EQ(list("List2_4")->ListIndex(), 4);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    // What Up does here is left open, so the checks below look only at the first and last sound
    // and ask for at least two.
    QCoreApplication::sendEvent(list("List3_0"), &up);  // nothing chosen yet: Up chooses nothing or 0
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QCoreApplication::sendEvent(list("List3_0"), &end);
    EXPECT_EQ(list("List3_0")->ListIndex(), 9);
    ASSERT_GE(played.size(), 2);
    EXPECT_EQ(played.first(), QStringLiteral("key.wav S1 0"));  // a route digit
    EXPECT_EQ(played.last(), QStringLiteral("set.wav S1 0"));   // a section digit
    const qsizetype before = played.size();
    QCoreApplication::sendEvent(list("List3_0"), &end);  // already at the end: no change, no sound
    EXPECT_EQ(played.size(), before);
}

TEST_F(OperationFixture, RefusedRouteKeepsTheBoardAndTheButtons) {
    press(10);
    press(9);
    click("Command1_1");
    // There is no 9.hy3. The refusal comes before the lamp test, so no wait is asked for.
    EXPECT_EQ(sink.messages, QStringList{route::fare_messages::kMissing});
    EXPECT_FALSE(enabled("Command2_1"));
    EXPECT_EQ(waited, 0);
}

TEST_F(OperationFixture, DisplayClearLocksAndRestores) {
    press(10);
    press(4);
    press(2);
    click("Command1_1");
    click("Command2_1");
    click("Check1");
    EXPECT_TRUE(button(panel, "Check1")->isChecked());
    EXPECT_FALSE(enabled("Frame1_0"));
    EXPECT_FALSE(enabled("Frame1_1"));
    EXPECT_FALSE(enabled("Command2_1"));
    EXPECT_FALSE(enabled("Frame6"));
    EXPECT_FALSE(enabled("grpM_Tape"));
    click("Check1");
    EXPECT_TRUE(enabled("Frame1_1"));
    EXPECT_TRUE(enabled("Command2_0"));
    EXPECT_TRUE(enabled("Frame6"));
    EXPECT_FALSE(enabled("grpM_Tape"));  // no speech here
    // The same fare as before the clear: row 2 is drawn again and the position has not moved.
    EXPECT_EQ(cell(1), QVariant(160));
    EXPECT_EQ(fares.FarePos, 1);
}

// The clock restarts by the cell's own visibility, also while the board window is not on screen.
TEST_F(OperationFixture, DisplayClearRestartsTheClockOnlyWhenItsCellIsShown) {
    setRoute42();
    // Each pass clicks Check1 twice and so ends with the display restored, ready for the next
    // pass.
    for (bool shown : {false, true}) {
        fbtest::timeCell(board, 0)->setVisible(shown);
        fbtest::timeCell(board, 1)->setVisible(shown);
        click("Check1");
        EXPECT_FALSE(fbtest::timer1(board)->isActive()) << shown;
        EXPECT_EQ(fbtest::timeCell(board, 0)->Value(), QVariant(QString())) << shown;
        click("Check1");
        EXPECT_EQ(fbtest::timer1(board)->isActive(), shown) << shown;
    }
}

TEST_F(OperationFixture, ScrollBarsSetLabelsAndTheDisplay) {
    fbtest::scrollBar(panel, 0)->setValue(2000);
    EXPECT_EQ(label(panel, "Label1_0")->text(), QStringLiteral("2000"));
    EXPECT_EQ(fbtest::chimei(board)->Speed(), 2000);
    fbtest::scrollBar(panel, 1)->setValue(1500);
    EXPECT_EQ(label(panel, "Label1_1")->text(), QStringLiteral("1500"));
    EXPECT_EQ(fbtest::chimei(board)->ScrollStartWait(), 1500);
    // Reads the whole record and changes one field, so the other controls get their own values
    // back.
    settings::CtrlDataRecord d = panel.GetCtrlDataInfo();
    d.ScrollSpeed = 400;
    panel.SetCtrlDataInfo(d);
    // Setting the record moves the bar, and label and display follow as they do when the operator
    // moves it.
    EXPECT_EQ(fbtest::scrollBar(panel, 0)->value(), 400);
    EXPECT_EQ(label(panel, "Label1_0")->text(), QStringLiteral("400"));
    EXPECT_EQ(fbtest::chimei(board)->Speed(), 400);
    d.ScrollInterval = 2500;
    panel.SetCtrlDataInfo(d);
    EXPECT_EQ(label(panel, "Label1_1")->text(), QStringLiteral("2500"));
    EXPECT_EQ(fbtest::chimei(board)->ScrollStartWait(), 2500);
}

TEST_F(OperationFixture, TapeGroupWithoutSpeech) {
    rig.tape.InitTape(nullptr);
    EXPECT_EQ(part<QGroupBox>(panel, "grpM_Tape")->title(), QStringLiteral("音合使用不可"));
    EXPECT_FALSE(enabled("grpM_Tape"));
    EXPECT_FALSE(enabled("cmdTapeNext"));
}

// After the options dialog the stop name restarts under the new options: the first row still
// without 「次は」, the fares and information digits only at the next update, a cleared board blank.
TEST_F(OperationFixture, AfterTheOptionsOnlyTheStopNameRestarts) {
    settings.NextIsMode = 1;
    setRoute42();
    const QImage firstRow = fbtest::chimei(board)->canvas();
    settings.InfoRouteNumOn = 1;
    // This setting counts cells from 0: 49 is cell(50).
    settings.InfoRouteNumCell = 49;
    rig.route.showCurrentStop();
    EXPECT_EQ(fbtest::chimei(board)->canvas(), firstRow);  // still without 「次は」
    EXPECT_EQ(fbtest::chimei(board)->TsugiwaMode(), 1);
    EXPECT_EQ(cell(50), QVariant(0));  // the route number appears at the next update
    click("Command2_1");
    EXPECT_EQ(cell(50), QVariant(QStringLiteral("42")));

    click("Check1");
    rig.route.showCurrentStop();
    EXPECT_EQ(cell(1), QVariant(QString()));
    // The stop name is not a cell, so its dots are checked separately; a restart must not bring it
    // back on a cleared board.
    EXPECT_FALSE(showsDots(fbtest::chimei(board)));
}

TEST_F(OperationFixture, PreviewIsDrawnOnlyWhenInUse) {
    press(10);
    press(4);
    press(2);
    settings.UseTicketPreview = 1;
    settings.TicketPluginPath = QStringLiteral(FB_SOURCE_DIR "/data/samples/nagisa-barcode.4SP");
    panel.setPreviewSize(220, 116);
    click("Command1_1");
    click("Command2_1");
    const QImage drawn = panel.previewImage();
    // Any pixel that is not white counts as drawing. After the option is turned off, the next step
    // must leave every pixel white.
    bool ink = false;
    for (int y = 0; y < drawn.height() && !ink; ++y)
        for (int x = 0; x < drawn.width() && !ink; ++x) ink = drawn.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(ink);
    settings.UseTicketPreview = 0;
    click("Command2_1");
    const QImage blank = panel.previewImage();
    for (int y = 0; y < blank.height(); ++y)
        for (int x = 0; x < blank.width(); ++x) ASSERT_EQ(blank.pixel(x, y), qRgb(255, 255, 255));
}

// Stands in for the speech engine and notes each text in the caller's list. It holds that list by
// reference, so the list must be alive whenever something is said. It reports speaking at all
// times, and cut leaves no trace.
class SpokenEngine final : public speech::SpeechEngine {
public:
    explicit SpokenEngine(QStringList& said) : said_(said) {}
    Id say(const speech::Utterance& u) override {
        said_ << u.text;
        return 1;
    }
    void cut() override {}
    bool speaking() const override { return true; }
    void showAdjustDialog(QWidget*, const QString&) override {}

private:
    QStringList& said_;
};

// The tape buttons of the panel speak and then step the fares by the row they arrive on, also when
// the position could not move.
TEST_F(OperationFixture, TapeButtonsSpeakThenStepTheFaresByTheStepFlag) {
    QFile csv(dir.filePath(QStringLiteral("42tp.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // The file is in code page 932 with CR LF line ends. The second field is the step flag: the
    // first line has 0 and leaves the fares alone, the other two have 1.
    csv.write(base::cp932::encode(QStringLiteral("ご乗車ありがとうございます,0,0\r\n次は二番,1,2\r\n次は三番,1,3\r\n"))
                  .bytes);
    csv.close();
    settings.AnnounceDataDir = dir.path();
    settings.PreAnnounceSound = QStringLiteral("chime.wav");
    settings.PreAnnounceSound2 = QStringLiteral("two.wav");
    settings.StepSound = QStringLiteral("step.wav");
    QStringList said;
    rig.tape.InitTape(std::make_unique<SpokenEngine>(said));
    EXPECT_EQ(part<QGroupBox>(panel, "grpM_Tape")->title(), QStringLiteral("音合使用可"));
    setRoute42();
    ASSERT_TRUE(enabled("cmdTapeNext"));

    QAbstractButton* next = button(panel, "cmdTapeNext");
    QAbstractButton* back = button(panel, "cmdTapeBack");
    struct Press {
        QAbstractButton* button;
        int farePos;
        QString said;    // empty: nothing said
        QString played;  // the last sound of the press
    };
    // The presses build on each other, so their order matters. The fourth finds no further line
    // and stays on the third, whose flag still steps the fares from 2 to 3. Back then arrives on
    // the second line and its flag steps them from 3 to 2.
    const Press presses[] = {
        {next, 0, QStringLiteral("ご乗車ありがとうございます"), QStringLiteral("chime.wav S3 1")},
        {next, 1, QStringLiteral("次は二番"), QStringLiteral("step.wav S2 0")},
        {next, 2, QStringLiteral("次は三番"), QStringLiteral("step.wav S2 0")},
        {next, 3, QString(), QStringLiteral("step.wav S2 0")},  // last row: silent, still steps
        {back, 2, QStringLiteral("次は二番"), QStringLiteral("step.wav S2 0")},
    };
    int n = 0;
    for (const Press& p : presses) {
        SCOPED_TRACE(n++);
        said.clear();
        played.clear();
        p.button->click();
        EXPECT_EQ(fares.FarePos, p.farePos);
        EXPECT_EQ(said, p.said.isEmpty() ? QStringList() : QStringList{p.said});
        ASSERT_FALSE(played.isEmpty());
        // The fare step comes after the announcement, so its sound is last; the first press has no
        // step and ends with the chime.
        EXPECT_EQ(played.last(), p.played);
    }
    // Holds the last press alone, because the loop clears the list before each click.
    EXPECT_EQ(played, (QStringList{"two.wav S2 1", "step.wav S2 0"}));  // back: the flag's chime, then the step
    EXPECT_EQ(cell(1), QVariant(170));                                  // row 3 on the board
    EXPECT_EQ(cell(2), QVariant(160));
}

}  // namespace
}  // namespace fb::app
