// The operator's controls on real windows (offscreen): keypad and lists, route setting, stepping,
// display clear, scroll bars, the entry panels and the tape group.

#include "app/Operation.h"
#include "announce/SpeechEngine.h"
#include "app/WindowProps.h"
#include "base/Cp932.h"
#include "base/Messages.h"
#include "board/BoardWindow.h"
#include "options/OptionsDialog.h"
#include "panel/ControlPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/BoardProbes.h"
#include "support/QtPrint.h"

namespace fb {
namespace {

using fbtest::showsDots;

// Drives the operator's panel by clicks, key events and scroll values, and checks what Operation
// then does to the fares, the board and the sounds. The fixture joins a real panel and board to
// one settings record and one fare table, and writes two small route files into a temporary
// folder. Sounds and waits go to lambdas that record them, so nothing plays or pauses. A typical
// test keys in a route, sets it with Command1, steps with Command2 and compares FarePos, the cells
// and the recorded sounds. Tests also change the settings while Operation is running, since it
// reads them at each use.
class OperationFixture : public ::testing::Test {
protected:
    // The services get no createSpeech here, so the tape group stays unusable until a test builds
    // an Operation of its own.
    OperationFixture() : panel(settings, board) {
        settings.FareDataDir = dir.path();
        writeRoute(QStringLiteral("42.hy3"), 6);
        writeRoute(QStringLiteral("0.hy3"), 3);
        OperationServices sv;
        // One entry a sound: path, channel, then 1 for synchronous or 0 for not, as in "key.wav S1
        // 0".
        sv.playSound = [this](const QString& path, const QString& ch, bool sync) {
            played << QStringLiteral("%1 %2 %3").arg(path, ch).arg(sync);
        };
        // Adds up the milliseconds asked for and returns at once, so a test can check the length
        // of the lamp test without sitting through it.
        sv.wait = [this](int ms) { waited += ms; };
        op = std::make_unique<Operation>(fares, settings, board, panel, sink, sv);
    }
    // Row r holds 150 + 10 * (r - t) in column t for the columns before its own number: row 1 has
    // no fare, row 2 has 160, row 3 has 170 and 160. The ticket number is r itself. A cell's value
    // thus tells which row the board is showing. The return type has to be void because
    // ASSERT_TRUE leaves the function with a plain return.
    void writeRoute(const QString& name, int rows) {
        std::vector<hy3::Record> recs(static_cast<size_t>(rows));
        int r = 0;
        for (auto& rec : recs) {
            ++r;
            rec.nameBytes = QByteArray("Stop") + QByteArray::number(r);
            rec.ticket = static_cast<std::int16_t>(r);
            for (int t = 1; t < r; ++t) rec.columns[static_cast<size_t>(t - 1)] = static_cast<std::int16_t>(150 + 10 * (r - t));
        }
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(hy3::serialize(recs));
    }
    // Keys 0 to 9 are the digits; key 10 is 「系統」, which turns the digits after it to the route
    // number.
    void press(int key) { panel.CommandButton1(key)->click(); }
    // Gives no section, so the route starts at FarePos 0 and the first step shows row 2.
    void setRoute42() {
        press(10);
        press(4);
        press(2);
        panel.Command1(1)->click();
    }
    // The variant's type matters in comparisons: a fare or a lamp test 0 is a number, a cleared
    // cell is an empty string, and the route number is text.
    QVariant cell(int t) const { return board.Degit(t)->Value(); }

    // Members are built in this order and destroyed in reverse: settings and board must stand
    // before panel, which is constructed from them, and op comes last so that it goes before the
    // objects it works on.
    QTemporaryDir dir;
    SettingsRecord settings;
    FareTable fares;
    board::BoardWindow board;
    panel::ControlPanel panel;
    RecordingSink sink;
    QStringList played;
    int waited = 0;
    std::unique_ptr<Operation> op;
};

// Follows the keypad from the digits to the board, and also checks that the step buttons stay
// disabled until a route has been set.
TEST_F(OperationFixture, KeypadRouteSettingThenSteppingShowsEachRow) {
    settings.ResetSound = QStringLiteral("key.wav");
    settings.RouteSetSound = QStringLiteral("set.wav");
    EXPECT_FALSE(panel.Command2(1)->isEnabled());
    press(1);  // a digit before 「系統」 goes to the section display
    press(10);
    // The route display takes five digits, so the 7 is dropped and 00042 remains, which still
    // finds 42.hy3.
    for (int k : {0, 0, 0, 4, 2, 7}) press(k);
    EXPECT_EQ(panel.Label2(0)->text(), QStringLiteral("00042"));
    EXPECT_EQ(panel.Label2(2)->text(), QStringLiteral("1"));
    panel.Command1(1)->click();
    EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.join('|').toStdString();
    // The lamp test accounts for the whole wait; a refused route asks for none.
    EXPECT_EQ(waited, 3000);
    EXPECT_EQ(fares.RouteText, QStringLiteral("00042"));
    EXPECT_TRUE(panel.Command2(0)->isEnabled());
    EXPECT_TRUE(panel.Command2(1)->isEnabled());
    EXPECT_TRUE(panel.Check1()->isEnabled());
    EXPECT_EQ(played.first(), QStringLiteral("key.wav S1 0"));
    EXPECT_EQ(played.last(), QStringLiteral("set.wav S1 0"));
    EXPECT_EQ(cell(1), QVariant(0));  // row 1: no fares yet

    panel.Command2(1)->click();
    panel.Command2(1)->click();
    // FarePos counts from 0, so 2 is row 3: 170 in cell 1, 160 in cell 2, and nothing yet for stop
    // 3.
    EXPECT_EQ(fares.FarePos, 2);
    EXPECT_EQ(cell(1), QVariant(170));
    EXPECT_EQ(cell(2), QVariant(160));
    EXPECT_EQ(cell(3), QVariant(0));
    // One step back is row 2, whose only fare is 160.
    panel.Command2(0)->click();
    EXPECT_EQ(cell(1), QVariant(160));
    EXPECT_EQ(board.ChimeiCtl()->TsugiwaMode(), 0);
}

// Every part reads its option when it needs it: what the options dialog changes in the middle of a
// route shows at the next step or route setting, with nothing set up again.
TEST_F(OperationFixture, OptionsChangedInTheDialogApplyAtTheirNextUse) {
    Form1Props boardProps{board};
    FrmCtlProps panelProps{panel};
    OptionsDialog dlg{settings, boardProps, panelProps};
    auto find = [&](const char* n) { return dlg.findChild<QWidget*>(QString::fromLatin1(n)); };
    setRoute42();
    panel.Command2(1)->click();
    EXPECT_EQ(cell(5), QVariant(0));

    // From here to the OK button the dialog's widgets are filled in while route 42 stands at row
    // 2.
    qobject_cast<QLineEdit*>(find("txtSelectSound_7"))->setText(QStringLiteral("new.wav"));
    qobject_cast<QRadioButton*>(find("Option6_0"))->click();  // synchronous
    qobject_cast<QCheckBox*>(find("Check3_1"))->click();      // ticket number ...
    qobject_cast<QComboBox*>(find("Combo4_1"))->setCurrentIndex(4);  // ... in cell 5
    qobject_cast<QComboBox*>(find("Combo6"))->setCurrentIndex(2);
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    {
        // A second 42.hy3 with the same name but other fares: 999 in the first column of row 2
        // shows which folder was read.
        std::vector<hy3::Record> recs(2);
        recs[0].nameBytes = "Elsewhere";
        recs[1].columns[0] = 999;
        QFile f(other.filePath(QStringLiteral("42.hy3")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(hy3::serialize(recs));
    }
    qobject_cast<QLineEdit*>(find("Text2_0"))->setText(other.path());
    qobject_cast<QPushButton*>(find("Command4"))->click();  // OK

    // Drops the sounds of the setup, so that the comparison proves the step made exactly one
    // sound, now synchronous.
    played.clear();
    panel.Command2(1)->click();
    EXPECT_EQ(played, QStringList{QStringLiteral("new.wav S2 1")});
    // The step still uses the rows loaded from the first folder; the new fare folder counts only
    // when the route is set again.
    EXPECT_EQ(cell(5), QVariant(3));  // row 3's ticket number
    EXPECT_EQ(board.ChimeiCtl()->TsugiwaMode(), 2);

    setRoute42();
    EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.join('|').toStdString();
    panel.Command2(1)->click();
    EXPECT_EQ(cell(1), QVariant(999));
}

// Command1(0) takes the route from the lists, where Command1(1) takes it from the keypad. Lists
// with nothing chosen count as zero, which names 0.hy3 with its 3 rows.
TEST_F(OperationFixture, DigitListsGiveTheRouteAndUntouchedListsNameRouteZero) {
    panel.Command1(0)->click();
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_EQ(fares.FareCount, 3);  // 0.hy3
    // List2 holds the five route digits from left to right and the index is the digit itself: 0,
    // 0, 0, 4, 2.
    for (int i : {0, 1, 2}) panel.List2(i)->setListIndex(0);
    panel.List2(3)->setListIndex(4);
    panel.List2(4)->setListIndex(2);
    // The last section list at 3 means section 3, which is FarePos 2. Row 3 of the file has 170 in
    // its first column, yet cell 1 shows 0 because that stop lies before the section.
    panel.List3(2)->setListIndex(3);
    panel.Command1(0)->click();
    EXPECT_EQ(fares.RouteText, QStringLiteral("00042"));
    EXPECT_EQ(fares.FareCount, 6);
    EXPECT_EQ(fares.FarePos, 2);
    EXPECT_EQ(cell(1), QVariant(0));  // below the section: the 0 of the lamp test stays
    EXPECT_EQ(cell(3), QVariant(0));
}

// Route digits sound ResetSound and section digits RouteSetSound, and it is the change of the
// index that sounds, not the key press.
TEST_F(OperationFixture, DigitListsSoundForMouseWheelAndKeysAlike) {
    settings.ResetSound = QStringLiteral("key.wav");
    settings.RouteSetSound = QStringLiteral("set.wav");
    panel.List2(4)->setListIndex(3);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.List2(4), &down);
    EXPECT_EQ(panel.List2(4)->ListIndex(), 4);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    // Whether this press sounds is left open, so the checks below look at the first and last
    // sounds and not at the full list.
    QCoreApplication::sendEvent(panel.List3(0), &up);  // nothing chosen yet: Up chooses nothing or 0
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.List3(0), &end);
    EXPECT_EQ(panel.List3(0)->ListIndex(), 9);
    // first() and last() need a list that isn't empty, hence an assertion that ends the test here.
    ASSERT_GE(played.size(), 2);
    EXPECT_EQ(played.first(), QStringLiteral("key.wav S1 0"));  // a route digit
    EXPECT_EQ(played.last(), QStringLiteral("set.wav S1 0"));   // a section digit
    const qsizetype before = played.size();
    QCoreApplication::sendEvent(panel.List3(0), &end);  // already at the end: no change, no sound
    EXPECT_EQ(played.size(), before);
}

// There is no 9.hy3 in the folder. The refusal comes before the lamp test, so no time is waited
// and the step buttons stay disabled.
TEST_F(OperationFixture, RefusedRouteKeepsTheBoardAndTheButtons) {
    press(10);
    press(9);
    panel.Command1(1)->click();
    EXPECT_EQ(sink.messages, QStringList{fare_messages::kMissing});
    EXPECT_FALSE(panel.Command2(1)->isEnabled());
    EXPECT_EQ(waited, 0);
}

// While Check1 is on, the entry frames, step buttons and tape group are locked. Switching it off
// redraws the current row without moving: FarePos stays 1 and cell 1 shows row 2's 160 again.
TEST_F(OperationFixture, DisplayClearLocksAndRestores) {
    press(10);
    press(4);
    press(2);
    panel.Command1(1)->click();
    panel.Command2(1)->click();
    panel.Check1()->click();
    EXPECT_TRUE(panel.Check1()->isChecked());
    EXPECT_FALSE(panel.Frame1(0)->isEnabled());
    EXPECT_FALSE(panel.Frame1(1)->isEnabled());
    EXPECT_FALSE(panel.Command2(1)->isEnabled());
    EXPECT_FALSE(panel.Frame6()->isEnabled());
    EXPECT_FALSE(panel.grpM_Tape()->isEnabled());
    panel.Check1()->click();
    EXPECT_TRUE(panel.Frame1(1)->isEnabled());
    EXPECT_TRUE(panel.Command2(0)->isEnabled());
    EXPECT_TRUE(panel.Frame6()->isEnabled());
    EXPECT_FALSE(panel.grpM_Tape()->isEnabled());  // no speech here
    EXPECT_EQ(cell(1), QVariant(160));
    EXPECT_EQ(fares.FarePos, 1);
}

// The clock restarts by the cell's own visibility, also while the board window is not on screen.
TEST_F(OperationFixture, DisplayClearRestartsTheClockOnlyWhenItsCellIsShown) {
    setRoute42();
    // Each pass switches the clear on and off again, so the second pass starts from a board that
    // isn't cleared.
    for (bool shown : {false, true}) {
        // The board window is never shown here, so isVisible() would be false for both passes;
        // setVisible() still records whether the cell itself is hidden.
        board.TimeDegit(0)->setVisible(shown);
        board.TimeDegit(1)->setVisible(shown);
        panel.Check1()->click();
        EXPECT_FALSE(board.Timer1()->isActive()) << shown;
        EXPECT_EQ(board.TimeDegit(0)->Value(), QVariant(QString())) << shown;
        panel.Check1()->click();
        EXPECT_EQ(board.Timer1()->isActive(), shown) << shown;
    }
}

// A value reaches the label and the stop name display by the same path whether the bar is moved or
// a record is loaded with SetCtrlDataInfo.
TEST_F(OperationFixture, ScrollBarsSetLabelsAndTheDisplay) {
    panel.HScroll1(0)->setValue(2000);
    EXPECT_EQ(panel.Label1(0)->text(), QStringLiteral("2000"));
    EXPECT_EQ(board.ChimeiCtl()->Speed(), 2000);
    panel.HScroll1(1)->setValue(1500);
    EXPECT_EQ(panel.Label1(1)->text(), QStringLiteral("1500"));
    EXPECT_EQ(board.ChimeiCtl()->ScrollStartWait(), 1500);
    // Starting from the current record changes one field at a time and leaves the rest as the
    // panel has them.
    CtrlDataRecord d = panel.GetCtrlDataInfo();
    d.ScrollSpeed = 400;
    panel.SetCtrlDataInfo(d);
    EXPECT_EQ(panel.HScroll1(0)->value(), 400);
    EXPECT_EQ(panel.Label1(0)->text(), QStringLiteral("400"));
    EXPECT_EQ(board.ChimeiCtl()->Speed(), 400);
    d.ScrollInterval = 2500;
    panel.SetCtrlDataInfo(d);
    EXPECT_EQ(panel.Label1(1)->text(), QStringLiteral("2500"));
    EXPECT_EQ(board.ChimeiCtl()->ScrollStartWait(), 2500);
}

// The number of the double-clicked frame becomes EntryPanel, and the record that is saved carries
// it too.
TEST_F(OperationFixture, DoubleClickSendsAnEntryPanelBehind) {
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(panel.Frame1(1), &dbl);
    EXPECT_EQ(panel.EntryPanel, 1);
    EXPECT_EQ(panel.GetCtrlDataInfo().EntryPanel, 1);
}

// Without a speech engine InitTape puts the reason in the group's title and leaves its buttons
// disabled.
TEST_F(OperationFixture, TapeGroupWithoutSpeech) {
    op->tape().InitTape();
    EXPECT_EQ(panel.grpM_Tape()->title(), QStringLiteral("音合使用不可"));
    EXPECT_FALSE(panel.grpM_Tape()->isEnabled());
    EXPECT_FALSE(panel.cmdTapeNext()->isEnabled());
}

// The settings button restarts the stop name under the new options: the first row still without
// 「次は」, the fares and information digits only at the next update, a cleared board blank.
TEST_F(OperationFixture, SettingsButtonRestartsTheStopNameOnly) {
    settings.NextIsMode = 1;
    setRoute42();
    // Kept for comparison: the restart has to draw the same picture again, although NextIsMode is
    // already 1.
    const QImage firstRow = board.ChimeiCtl()->canvas();
    // Stands in for the options dialog: it changes the settings and returns, as a dialog closed
    // with OK would.
    panel.hooks.showOptions = [this] {
        settings.InfoRouteNumOn = 1;
        // The option counts cells from 0 and Degit from 1, so 49 is cell 50.
        settings.InfoRouteNumCell = 49;
    };
    panel.Command4()->click();
    EXPECT_EQ(board.ChimeiCtl()->canvas(), firstRow);  // still without 「次は」
    EXPECT_EQ(board.ChimeiCtl()->TsugiwaMode(), 1);
    EXPECT_EQ(cell(50), QVariant(0));  // the route number appears at the next update
    panel.Command2(1)->click();
    EXPECT_EQ(cell(50), QVariant(QStringLiteral("42")));

    // On a cleared board the settings button must not bring the stop name or the fares back.
    panel.Check1()->click();
    panel.Command4()->click();
    EXPECT_EQ(cell(1), QVariant(QString()));
    EXPECT_FALSE(showsDots(board.ChimeiCtl()));
}

// Steps once with the preview in use and once without it, on the same panel image.
TEST_F(OperationFixture, PreviewIsDrawnOnlyWhenInUse) {
    press(10);
    press(4);
    press(2);
    settings.UseTicketPreview = 1;
    settings.TicketPluginPath = QStringLiteral(FB_SOURCE_DIR "/data/samples/nagisa-barcode.4SP");
    panel.setPreviewImage(QImage(220, 116, QImage::Format_RGB32));
    panel.Command1(1)->click();
    panel.Command2(1)->click();
    const QImage drawn = panel.previewImage();
    // One pixel that isn't pure white is enough, and the search stops there.
    bool ink = false;
    for (int y = 0; y < drawn.height() && !ink; ++y)
        for (int x = 0; x < drawn.width() && !ink; ++x) ink = drawn.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(ink);
    settings.UseTicketPreview = 0;
    panel.Command2(1)->click();
    // This step follows a drawn ticket, so an all white image shows that the old picture was
    // painted over and not just left alone.
    const QImage blank = panel.previewImage();
    for (int y = 0; y < blank.height(); ++y)
        for (int x = 0; x < blank.width(); ++x) ASSERT_EQ(blank.pixel(x, y), qRgb(255, 255, 255));
}

// Records the texts instead of speaking them. It reports kSpeaking at all times, also after
// stop(), so the buttons are tested as if speech were still going on.
class SpokenEngine final : public SpeechEngine {
public:
    explicit SpokenEngine(QStringList& said) : said_(said) {}
    void speak(const QString& text) override { said_ << text; }
    void stop() override {}
    std::int32_t state() const override { return kSpeaking; }
    void showAdjustDialog(QWidget*, const QString&) override {}

private:
    // Only a reference: the test's list has to live as long as speak() may be called.
    QStringList& said_;
};

// The tape buttons of the panel speak and then step the fares by the row they arrive on, also when
// the position could not move.
TEST_F(OperationFixture, TapeButtonsSpeakThenStepTheFaresByTheStepFlag) {
    QFile csv(dir.filePath(QStringLiteral("42tp.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // The second column is the step flag: the greeting has 0 and leaves the fares alone, the other
    // two rows have 1. The file is read as CP932, hence the encoding.
    csv.write(cp932::encode(QStringLiteral("ご乗車ありがとうございます,0,0\r\n次は二番,1,2\r\n次は三番,1,3\r\n")).bytes);
    csv.close();
    settings.AnnounceDataDir = dir.path();
    settings.PreAnnounceSound = QStringLiteral("chime.wav");
    settings.PreAnnounceSound2 = QStringLiteral("two.wav");
    settings.StepSound = QStringLiteral("step.wav");
    QStringList said;
    // Removes the first Operation before the new one is made; assigning alone would build the
    // second while the first was still attached to the same panel.
    op.reset();
    OperationServices sv;
    sv.playSound = [this](const QString& path, const QString& ch, bool sync) {
        played << QStringLiteral("%1 %2 %3").arg(path, ch).arg(sync);
    };
    sv.wait = [](int) {};
    sv.createSpeech = [&said] { return std::make_unique<SpokenEngine>(said); };
    op = std::make_unique<Operation>(fares, settings, board, panel, sink, sv);
    op->tape().InitTape();
    EXPECT_EQ(panel.grpM_Tape()->title(), QStringLiteral("音合使用可"));
    setRoute42();
    ASSERT_TRUE(panel.cmdTapeNext()->isEnabled());

    struct Press {
        QPushButton* button;
        int farePos;
        QString said;    // empty: nothing said
        QString played;  // the last sound of the press
    };
    // The fare position runs 0, 1, 2, 3, 2. The fourth press finds no further announcement but
    // steps by the flag of the row it stays on; the press back then speaks row 2 and steps the
    // fares back.
    const Press presses[] = {
        {panel.cmdTapeNext(), 0, QStringLiteral("ご乗車ありがとうございます"), QStringLiteral("chime.wav S3 1")},
        {panel.cmdTapeNext(), 1, QStringLiteral("次は二番"), QStringLiteral("step.wav S2 0")},
        {panel.cmdTapeNext(), 2, QStringLiteral("次は三番"), QStringLiteral("step.wav S2 0")},
        {panel.cmdTapeNext(), 3, QString(), QStringLiteral("step.wav S2 0")},  // last row: silent, still steps
        {panel.cmdTapeBack(), 2, QStringLiteral("次は二番"), QStringLiteral("step.wav S2 0")},
    };
    int n = 0;
    for (const Press& p : presses) {
        // A failure names the press by its place in the table, counted from 0.
        SCOPED_TRACE(n++);
        // Cleared before each press, so both lists still hold the last press after the loop.
        said.clear();
        played.clear();
        p.button->click();
        EXPECT_EQ(fares.FarePos, p.farePos);
        EXPECT_EQ(said, p.said.isEmpty() ? QStringList() : QStringList{p.said});
        ASSERT_FALSE(played.isEmpty());
        EXPECT_EQ(played.last(), p.played);
    }
    EXPECT_EQ(played, (QStringList{"two.wav S2 1", "step.wav S2 0"}));  // back: the flag's chime, then the step
    EXPECT_EQ(cell(1), QVariant(170));  // row 3 on the board
    EXPECT_EQ(cell(2), QVariant(160));
}

}  // namespace
}  // namespace fb
