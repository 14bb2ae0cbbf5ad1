// The door for programmatic presses: refused where the control cannot be used, put off during the
// program's waits, and the same sounds and board as the mouse.

#include "panel/PanelDoor.h"
#include "speech/SpeechEngine.h"
#include "ui/WindowLock.h"

#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

#include "support/OperationRig.h"
#include "support/QtPrint.h"
#include "support/WindowParts.h"

namespace fb::app {
namespace {

using fbtest::button;
using panel::PanelControl;

// Speaks into nothing, so that the tape buttons are usable.
class QuietEngine final : public speech::SpeechEngine {
public:
    Id say(const speech::Utterance&) override { return 1; }
    void cut() override {}
    bool speaking() const override { return true; }
    void showAdjustDialog(QWidget*, const QString&) override {}
};

// A rig on the sample route 35 and its announcements, with every sound named.
struct SampleRig : fbtest::OperationRig {
    SampleRig() {
        settings.FareDataDir = QStringLiteral(FB_BINARY_DIR "/samples");
        settings.AnnounceDataDir = settings.FareDataDir;
        settings.RouteSetSound = QStringLiteral("set.wav");
        settings.ResetSound = QStringLiteral("key.wav");
        settings.StepSound = QStringLiteral("step.wav");
        settings.PreAnnounceSound = QStringLiteral("chime.wav");
        settings.NextIsMode = 1;
        tape.InitTape(std::make_unique<QuietEngine>());
        QObject::connect(&panel, &panel::ControlPanel::operatorPressed, [this](const QString& c) { pressed << c; });
        QObject::connect(&panel, &panel::ControlPanel::pressed, [this](PanelControl c) { typed.push_back(c); });
    }
    QStringList pressed;
    std::vector<PanelControl> typed;  // the same presses, as the panel's vocabulary tells them
};

class PanelDoor : public ::testing::Test {
protected:
    SampleRig rig;
    panel::PanelDoor& door = rig.door;
};

TEST_F(PanelDoor, AControlThatCannotBeUsedRefusesAndNothingHappens) {
    // Before a route is set the stepping buttons and the tape are disabled.
    for (PanelControl c :
         {PanelControl::StepForward, PanelControl::StepBack, PanelControl::TapeNext, PanelControl::DisplayClear}) {
        EXPECT_FALSE(door.usable(c)) << panel::controlName(c).toStdString();
        EXPECT_FALSE(door.press(c)) << panel::controlName(c).toStdString();
    }
    EXPECT_TRUE(rig.sound.played.isEmpty());
    EXPECT_TRUE(rig.pressed.isEmpty());

    ASSERT_TRUE(door.enterRoute(QStringLiteral("35"), QStringLiteral("1")));
    ASSERT_TRUE(door.press(PanelControl::DisplayClear));
    // The display clear locks stepping and the tape; the switch itself stays usable.
    rig.sound.played.clear();
    rig.pressed.clear();
    EXPECT_FALSE(door.press(PanelControl::StepForward));
    EXPECT_FALSE(door.press(PanelControl::TapeNext));
    EXPECT_FALSE(door.enterRoute(QStringLiteral("7"), QStringLiteral("1")));
    EXPECT_FALSE(door.setSwitch(PanelControl::LateNight, true));  // in the locked scroll group
    EXPECT_TRUE(rig.sound.played.isEmpty());
    EXPECT_TRUE(rig.pressed.isEmpty());
    EXPECT_EQ(rig.fares.FarePos, 0);
    ASSERT_TRUE(door.press(PanelControl::DisplayClear));

    // A locked panel (a dialog of the program over it) refuses everything, as does any modal dialog.
    ui::lockWindow(&rig.panel, true);
    EXPECT_FALSE(door.press(PanelControl::StepForward));
    EXPECT_FALSE(door.press(PanelControl::DisplayClear));
    ui::lockWindow(&rig.panel, false);
    {
        QDialog modal;
        modal.setModal(true);
        modal.show();
        EXPECT_FALSE(door.press(PanelControl::StepForward));
    }
    // A control that is not shown refuses too.
    fbtest::part(rig.panel, "grpM_Tape")->hide();
    EXPECT_FALSE(door.press(PanelControl::TapeStop));
    EXPECT_EQ(rig.fares.FarePos, 0);
    EXPECT_TRUE(door.press(PanelControl::StepForward));
    EXPECT_EQ(rig.fares.FarePos, 1);
}

TEST_F(PanelDoor, RouteEntryIsRefusedForTextsTheKeypadCannotTake) {
    const std::pair<const char*, const char*> refused[] = {
        {"", "1"}, {"123456", "1"}, {"3a", "1"}, {"35", "1234"}, {"35", "-1"}, {"３５", "1"}, {" 35", "1"},
    };
    for (auto [route, section] : refused)
        EXPECT_FALSE(door.enterRoute(QString::fromUtf8(route), QString::fromUtf8(section))) << route << "-" << section;
    EXPECT_TRUE(rig.sound.played.isEmpty());

    // Every key sounds as the operator's would, then the route setting.
    ASSERT_TRUE(door.enterRoute(QStringLiteral("00035"), QString()));
    EXPECT_EQ(rig.sound.played.mid(0, 8), QStringList(7, QStringLiteral("key.wav S1 0"))
                                              << QStringLiteral("set.wav S1 0"));
    EXPECT_EQ(rig.pressed, (QStringList{"CommandButton1_10", "CommandButton1_0", "CommandButton1_0", "CommandButton1_0",
                                        "CommandButton1_3", "CommandButton1_5", "CommandButton1_11", "Command1_1"}));
    EXPECT_EQ(rig.fares.RouteText, QStringLiteral("00035"));
    EXPECT_EQ(rig.fares.StartSection, 1);
    EXPECT_EQ(fbtest::label(rig.panel, "Label2_0")->text(), QStringLiteral("00035"));
    EXPECT_TRUE(fbtest::label(rig.panel, "Label2_2")->text().isEmpty());
}

// A press through the door reaches the panel as its control, in the vocabulary the run and the
// remote hear, control by control with the names the panel tells.
TEST_F(PanelDoor, DoorPressesAreToldAsTheirControls) {
    ASSERT_TRUE(door.enterRoute(QStringLiteral("35"), QStringLiteral("2")));
    EXPECT_TRUE(door.press(PanelControl::StepForward));
    EXPECT_TRUE(door.setSwitch(PanelControl::LateNight, true));
    EXPECT_TRUE(door.setSwitch(PanelControl::DisplayClear, true));
    const std::vector<PanelControl> expected{
        PanelControl::KeyRoute,    PanelControl::Key3,      PanelControl::Key5,
        PanelControl::KeySection,  PanelControl::Key2,      PanelControl::KeypadReset,
        PanelControl::StepForward, PanelControl::LateNight, PanelControl::DisplayClear};
    EXPECT_EQ(rig.typed, expected);
    QStringList named;
    for (PanelControl c : rig.typed) named << panel::controlName(c);
    EXPECT_EQ(named, rig.pressed);

    // The switches' states, asked by the control.
    EXPECT_TRUE(rig.panel.isOn(PanelControl::LateNight));
    EXPECT_TRUE(rig.panel.isOn(PanelControl::DisplayClear));
    EXPECT_FALSE(rig.panel.isOn(PanelControl::StepForward));  // no switch
    EXPECT_TRUE(door.setSwitch(PanelControl::DisplayClear, false));
    EXPECT_FALSE(rig.panel.isOn(PanelControl::DisplayClear));
    EXPECT_EQ(rig.panel.isOn(PanelControl::DisplayClear), button(rig.panel, "Check1")->isChecked());
}

// reachable() counts the control only; usable() counts a running wait as well.
TEST_F(PanelDoor, AControlIsReachableDuringAWaitThoughNotUsable) {
    EXPECT_FALSE(door.reachable(PanelControl::StepForward));  // no route yet
    EXPECT_TRUE(door.reachable(PanelControl::KeypadReset));
    rig.waits.realMs = 200;
    bool duringUsable = true, duringReachable = false;
    QTimer::singleShot(50, [&] {
        duringUsable = door.usable(PanelControl::KeypadReset);
        duringReachable = door.reachable(PanelControl::KeypadReset);
    });
    ASSERT_TRUE(door.enterRoute(QStringLiteral("35"), QStringLiteral("1")));
    EXPECT_FALSE(duringUsable);
    EXPECT_TRUE(duringReachable);
    EXPECT_TRUE(door.reachable(PanelControl::StepForward));
}

TEST_F(PanelDoor, SwitchesAreClickedOnlyIntoTheOtherState) {
    EXPECT_FALSE(door.setSwitch(PanelControl::StepForward, true));  // no switch
    QAbstractButton* night = button(rig.panel, "Check2");
    EXPECT_TRUE(door.setSwitch(PanelControl::LateNight, true));
    EXPECT_TRUE(night->isChecked());
    EXPECT_TRUE(door.setSwitch(PanelControl::LateNight, true));
    EXPECT_TRUE(night->isChecked());
    EXPECT_EQ(rig.pressed, QStringList{"Check2"});
    EXPECT_TRUE(door.press(PanelControl::LateNight));
    EXPECT_FALSE(night->isChecked());
    EXPECT_FALSE(rig.panel.lateNight());
}

// The lamp test of route setting is one of the program's waits: a press that comes during it (here
// from a timer, as a remote command would) is put off, and runs once the route is set, when the
// stepping button it presses has become usable.
TEST_F(PanelDoor, APressDuringTheLampTestRunsAfterIt) {
    rig.waits.realMs = 200;
    bool takenInside = false;
    bool usableInside = true;
    int posInside = -1;
    QTimer::singleShot(50, [&] {
        usableInside = door.usable(PanelControl::StepForward);
        takenInside = door.press(PanelControl::StepForward);
        posInside = rig.fares.FarePos;
    });
    ASSERT_TRUE(door.enterRoute(QStringLiteral("35"), QStringLiteral("1")));
    EXPECT_FALSE(usableInside);
    EXPECT_TRUE(takenInside);
    EXPECT_EQ(posInside, 0);
    EXPECT_EQ(rig.fares.FarePos, 0) << "not inside the route setting";
    EXPECT_EQ(rig.pressed.last(), QStringLiteral("Command1_1"));

    QTest::qWait(20);
    EXPECT_EQ(rig.fares.FarePos, 1);
    EXPECT_EQ(rig.pressed.last(), QStringLiteral("Command2_1"));
    EXPECT_EQ(rig.sound.played.last(), QStringLiteral("step.wav S2 0"));
}

// A press put off by a wait is checked again when its turn comes.
TEST_F(PanelDoor, APutOffPressThatFindsItsControlLockedIsRefusedThen) {
    rig.waits.realMs = 200;
    QSignalSpy refused(&door, &panel::PanelDoor::pressRefused);
    QTimer::singleShot(50, [&] {
        EXPECT_TRUE(door.press(PanelControl::DisplayClear));
        EXPECT_TRUE(door.press(PanelControl::StepForward));  // locked by the display clear before it
    });
    ASSERT_TRUE(door.enterRoute(QStringLiteral("35"), QStringLiteral("1")));
    QTest::qWait(20);
    EXPECT_TRUE(button(rig.panel, "Check1")->isChecked());
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.first().first().toString(), QStringLiteral("Command2_1"));
    EXPECT_EQ(rig.fares.FarePos, 0);
}

// The same operation, once by the mouse and once through the door, leaves the same trace: the same
// presses told, the same sounds on the same channels, the same board.
TEST_F(PanelDoor, ADoorPressAndAMouseClickGiveTheSameSoundsAndBoard) {
    SampleRig mouse;
    mouse.panel.show();
    auto click = [&](const QString& name) { QTest::mouseClick(button(mouse.panel, name), Qt::LeftButton); };
    for (const char* k : {"CommandButton1_10", "CommandButton1_3", "CommandButton1_5", "CommandButton1_11",
                          "CommandButton1_2", "Command1_1", "Command2_1", "cmdTapeNext", "cmdTapeNext", "Check2",
                          "Command2_1", "Check1", "Check1", "Command2_0", "cmdTapeBack"})
        click(QString::fromLatin1(k));

    ASSERT_TRUE(door.enterRoute(QStringLiteral("35"), QStringLiteral("2")));
    for (PanelControl c : {PanelControl::StepForward, PanelControl::TapeNext, PanelControl::TapeNext})
        ASSERT_TRUE(door.press(c));
    ASSERT_TRUE(door.setSwitch(PanelControl::LateNight, true));
    for (PanelControl c : {PanelControl::StepForward, PanelControl::DisplayClear, PanelControl::DisplayClear,
                           PanelControl::StepBack, PanelControl::TapeBack})
        ASSERT_TRUE(door.press(c));

    EXPECT_EQ(rig.pressed, mouse.pressed);
    EXPECT_EQ(rig.sound.played, mouse.sound.played);
    EXPECT_EQ(rig.fares.FarePos, mouse.fares.FarePos);
    EXPECT_EQ(rig.tape.GetTapePos(), mouse.tape.GetTapePos());
    EXPECT_EQ(rig.board.reading(), mouse.board.reading());
    // What is drawn (a long name's scroll position aside, which goes by the clock).
    EXPECT_EQ(fbtest::chimei(rig.board)->canvas(), fbtest::chimei(mouse.board)->canvas());
    for (int t = 1; t <= settings::kFareCells; ++t)
        ASSERT_EQ(fbtest::cell(rig.board, t)->face(), fbtest::cell(mouse.board, t)->face()) << t;
    EXPECT_GT(rig.fares.FarePos, 1);  // the tape's step flags moved the fares too
}

}  // namespace
}  // namespace fb::app
