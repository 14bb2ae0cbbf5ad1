// The remote server's way into the program, on the real windows: its commands press the panel's
// door, its state follows the board and the panel, its picture is the board's.

#include "app/PanelRemoteBackend.h"
#include "board/BoardWindow.h"
#include "controls/stopname/StopNameDisplay.h"
#include "panel/PanelDoor.h"

#include "support/OperationRig.h"
#include "support/WindowParts.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace fb::app {
namespace {

using remote::Command;
using remote::Control;

struct RemoteRig : fbtest::OperationRig {
    RemoteRig() {
        settings.FareDataDir = QStringLiteral(FB_BINARY_DIR "/samples");
        board.show();
        panel.show();
    }
    app::PanelRemoteBackend backend{door, panel, board, fares};
};

Command press(Control c, std::optional<bool> on = std::nullopt) { return Command{c, on, {}, {}}; }
Command route(const char* r, const char* s) {
    return Command{Control::Route, std::nullopt, QString::fromLatin1(r), QString::fromLatin1(s)};
}

void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

TEST(PanelRemoteBackend, CommandsPressThePanelAndTheStateFollowsTheBoard) {
    RemoteRig rig;
    QSignalSpy changed(&rig.backend, &remote::RemoteBackend::stateChanged);

    // Before a route: stepping refuses, the route entry does not.
    remote::BoardState s = rig.backend.state();
    EXPECT_EQ(s.row, 0);
    EXPECT_TRUE(s.route.isEmpty());
    EXPECT_FALSE(s.enabled(Control::Forward));
    EXPECT_FALSE(s.enabled(Control::Clear));
    EXPECT_TRUE(s.enabled(Control::Route));
    const remote::Outcome refused = rig.backend.perform(press(Control::Forward));
    EXPECT_FALSE(refused.accepted);
    EXPECT_EQ(refused.reason, QStringLiteral("disabled"));
    EXPECT_TRUE(refused.message.contains(QStringLiteral("データ送り")));
    EXPECT_EQ(rig.fares.FarePos, 0);

    ASSERT_TRUE(rig.backend.perform(route("35", "1")).accepted);
    settle();
    ASSERT_TRUE(rig.sink.messages.isEmpty()) << rig.sink.messages.join('|').toStdString();
    s = rig.backend.state();
    EXPECT_EQ(s.route, QStringLiteral("35"));
    EXPECT_EQ(s.section, QStringLiteral("1"));
    EXPECT_EQ(s.row, 1);
    EXPECT_EQ(s.rows, rig.fares.FareCount);
    EXPECT_EQ(s.stopName, rig.fares.FareRows(1).StopName);
    EXPECT_TRUE(s.enabled(Control::Forward));
    EXPECT_GT(changed.size(), 0);
    // The cells as shown: the route's fares of row 1, blanks where there is no fare.
    for (int t = 1; t <= remote::kCellCount; ++t) {
        const int fare = rig.fares.FareRows(1).Columns(t);
        EXPECT_EQ(s.cells[static_cast<std::size_t>(t - 1)], fare == 0 ? QString() : QString::number(fare)) << t;
    }

    changed.clear();
    ASSERT_TRUE(rig.backend.perform(press(Control::Forward)).accepted);
    settle();
    EXPECT_EQ(rig.fares.FarePos, 1);
    s = rig.backend.state();
    EXPECT_EQ(s.row, 2);
    EXPECT_EQ(s.stopName, rig.fares.FareRows(2).StopName);
    EXPECT_GT(changed.size(), 0);

    // The display clear as a switch: on blanks the board and locks stepping; on again changes nothing.
    ASSERT_TRUE(rig.backend.perform(press(Control::Clear, true)).accepted);
    settle();
    s = rig.backend.state();
    EXPECT_TRUE(s.displayCleared);
    EXPECT_TRUE(s.stopName.isEmpty());
    EXPECT_FALSE(s.enabled(Control::Forward));
    EXPECT_FALSE(s.enabled(Control::Route));
    EXPECT_FALSE(rig.backend.perform(press(Control::Forward)).accepted);
    ASSERT_TRUE(rig.backend.perform(press(Control::Clear, true)).accepted);
    EXPECT_TRUE(rig.backend.state().displayCleared);
    ASSERT_TRUE(rig.backend.perform(press(Control::Clear)).accepted);  // a click turns it over
    settle();
    EXPECT_FALSE(rig.backend.state().displayCleared);
    EXPECT_EQ(rig.backend.state().row, 2);

    // The late-night fares show from the next step on.
    ASSERT_TRUE(rig.backend.perform(press(Control::LateNight, true)).accepted);
    settle();
    EXPECT_TRUE(rig.backend.state().lateNight);
    ASSERT_TRUE(rig.backend.perform(press(Control::Forward)).accepted);
    settle();
    const int fare = rig.fares.FareRows(3).Columns(1);
    ASSERT_NE(fare, 0);
    EXPECT_EQ(rig.backend.state().cells[0], QString::number(2 * fare));

    const remote::Outcome run = rig.backend.perform(press(Control::RunStart));
    EXPECT_FALSE(run.accepted);
    EXPECT_EQ(run.reason, QStringLiteral("unavailable"));
    EXPECT_FALSE(rig.backend.state().enabled(Control::RunStart));
}

// A run that starts and pauses when it is told to, and refuses a second start.
class ToyRun final : public app::RemoteRun {
public:
    bool start() override { return !running && (running = true); }
    bool pause() override { return running && !(running = false); }
    bool active() const override { return running; }
    remote::TripList trips() const override { return {}; }
    bool chooseTrip(const QString&) override { return false; }
    bool running = false;
};

TEST(PanelRemoteBackend, TheStateSaysWhichLanguageTheNameStandsInAndItsText) {
    RemoteRig rig;
    qint64 now = 0;
    fbtest::chimei(rig.board)->setClock([&now] { return now; });
    rig.board.setLanguages({QStringLiteral("ja"), QStringLiteral("en")}, 4);
    rig.board.setStopNames([](const QString&) {
        return std::vector<controls::chimei::LanguageTurn::Line>{{QStringLiteral("en"), QStringLiteral("Ekimae")}};
    });
    QSignalSpy changed(&rig.backend, &remote::RemoteBackend::stateChanged);
    // A long name flies through in a few steps.
    rig.board.setScrollSpeed(30000);
    const auto fourSecondsOn = [&] {
        now += 4000000;
        fbtest::chimei(rig.board)->runDueSteps();
        rig.board.turnLanguage();
        settle();
    };

    ASSERT_TRUE(rig.backend.perform(route("35", "1")).accepted);
    settle();
    remote::BoardState s = rig.backend.state();
    EXPECT_EQ(s.language, QStringLiteral("ja"));
    EXPECT_EQ(s.shown, rig.fares.FareRows(1).StopName);  // the first row: no 「次は」
    changed.clear();
    fourSecondsOn();
    s = rig.backend.state();
    EXPECT_EQ(s.language, QStringLiteral("en"));
    EXPECT_EQ(s.shown, QStringLiteral("Ekimae"));
    EXPECT_EQ(s.stopName, rig.fares.FareRows(1).StopName) << "the stop is still the Japanese name";
    EXPECT_GT(changed.size(), 0);

    rig.settings.NextIsMode = 2;
    ASSERT_TRUE(rig.backend.perform(press(Control::Forward)).accepted);
    settle();
    s = rig.backend.state();
    EXPECT_EQ(s.language, QStringLiteral("ja"));
    EXPECT_EQ(s.shown, QString::fromUtf8("次は") + rig.fares.FareRows(2).StopName);
    fourSecondsOn();
    EXPECT_EQ(rig.backend.state().shown, QStringLiteral("Next Ekimae"));

    ASSERT_TRUE(rig.backend.perform(press(Control::Clear, true)).accepted);
    settle();
    s = rig.backend.state();
    EXPECT_TRUE(s.language.isEmpty());
    EXPECT_TRUE(s.shown.isEmpty());
}

TEST(PanelRemoteBackend, TheRunsCommandsReachTheRunOnceThereIsOne) {
    RemoteRig rig;
    ToyRun run;
    rig.backend.setRun(&run);
    remote::BoardState s = rig.backend.state();
    EXPECT_FALSE(s.runActive);
    EXPECT_TRUE(s.enabled(Control::RunStart));
    EXPECT_FALSE(s.enabled(Control::RunPause));
    QSignalSpy changed(&rig.backend, &remote::RemoteBackend::stateChanged);
    ASSERT_TRUE(rig.backend.perform(press(Control::RunStart)).accepted);
    settle();
    EXPECT_GT(changed.size(), 0);
    s = rig.backend.state();
    EXPECT_TRUE(s.runActive);
    EXPECT_FALSE(s.enabled(Control::RunStart));
    EXPECT_TRUE(s.enabled(Control::RunPause));
    EXPECT_EQ(rig.backend.perform(press(Control::RunStart)).reason, QStringLiteral("disabled"));
    ASSERT_TRUE(rig.backend.perform(press(Control::RunPause)).accepted);
    EXPECT_FALSE(rig.backend.state().runActive);
    rig.backend.setRun(nullptr);
    EXPECT_EQ(rig.backend.perform(press(Control::RunStart)).reason, QStringLiteral("unavailable"));
}

// A route entry put off by a wait is looked at again when its turn comes: a file gone by then is a
// refusal, not a message for the operator.
TEST(PanelRemoteBackend, ARouteEntryPutOffByAWaitIsLookedAtAgainBeforeItsKeys) {
    RemoteRig rig;
    QTemporaryDir folder;
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(FB_BINARY_DIR "/samples/35.hy3"), folder.filePath(QStringLiteral("35.hy3"))));
    rig.settings.FareDataDir = folder.path();
    rig.backend.setRouteFolder([&] { return rig.settings.FareDataDir; });
    EXPECT_EQ(rig.backend.perform(route("36", "1")).reason, QStringLiteral("no_route"));

    rig.waits.realMs = 300;  // the lamp test of route 35 lasts a while
    QSignalSpy refused(&rig.door, &panel::PanelDoor::pressRefused);
    remote::Outcome during;
    QTimer::singleShot(50, [&] {
        // During the lamp test: 36 is there when asked for, and gone before the wait is over.
        ASSERT_TRUE(QFile::copy(folder.filePath(QStringLiteral("35.hy3")), folder.filePath(QStringLiteral("36.hy3"))));
        during = rig.backend.perform(route("36", "1"));
        QFile::remove(folder.filePath(QStringLiteral("36.hy3")));
    });
    ASSERT_TRUE(rig.backend.perform(route("35", "1")).accepted);
    EXPECT_TRUE(during.accepted);  // put off, as a press during a wait is
    ASSERT_TRUE(refused.wait(3000));
    EXPECT_TRUE(rig.sink.messages.isEmpty()) << rig.sink.messages.join(u'|').toStdString();
    EXPECT_EQ(rig.fares.RouteText, QStringLiteral("35"));
}

TEST(PanelRemoteBackend, AModalDialogMakesEveryControlRefuseAndSaysSo) {
    RemoteRig rig;
    ASSERT_TRUE(rig.backend.perform(route("35", "1")).accepted);
    settle();
    QSignalSpy changed(&rig.backend, &remote::RemoteBackend::stateChanged);
    QDialog dialog;
    bool sawDisabled = false;
    QTimer::singleShot(0, &dialog, [&] {
        settle();
        sawDisabled =
            !rig.backend.state().enabled(Control::Forward) && !rig.backend.perform(press(Control::Forward)).accepted;
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(sawDisabled);
    EXPECT_GT(changed.size(), 0);
    settle();
    EXPECT_TRUE(rig.backend.state().enabled(Control::Forward));
}

TEST(PanelRemoteBackend, ThePictureIsTheBoardsAndAStepRepaintsIt) {
    RemoteRig rig;
    ASSERT_TRUE(rig.backend.perform(route("35", "1")).accepted);
    settle();
    EXPECT_EQ(rig.backend.boardSize(), rig.board.size());
    QRegion painted;
    QObject::connect(&rig.backend, &remote::RemoteBackend::boardChanged, [&](const QRegion& r) { painted += r; });
    ASSERT_TRUE(rig.backend.perform(press(Control::Forward)).accepted);
    for (int i = 0; i < 20 && painted.isEmpty(); ++i) settle();
    EXPECT_TRUE(painted.intersects(fbtest::cell(rig.board, 1)->geometry()));
    const QImage picture = rig.backend.boardPicture();
    const QImage shown = rig.board.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect cell = fbtest::cell(rig.board, 1)->geometry();
    EXPECT_EQ(picture.copy(cell), shown.copy(cell));
}

// A scrolling name: the mirror is told of the name's strip alone, and its picture is the window's
// own drawing inside the board's shape and nothing outside it.
TEST(PanelRemoteBackend, TheBoardsScrollingNameIsFollowedAndRenderedAsTheWindowShowsIt) {
    RemoteRig rig;
    board::BoardWindow& board = rig.board;
    board.shapeWindow();
    QRegion told;
    QObject::connect(&rig.backend, &remote::RemoteBackend::boardChanged, [&](const QRegion& r) { told += r; });
    board.setScrollSpeed(400);
    board.showStopName(QStringLiteral("県立中央病院前・市役所本庁舎"));
    const controls::StopNameDisplay* name = fbtest::chimei(board);
    ASSERT_TRUE(QTest::qWaitFor([&] { return name->canvasLeft() < 400; }));
    told = QRegion();
    QTest::qWait(100);
    const QRect strip = name->geometry();
    EXPECT_TRUE(told.boundingRect().intersects(strip));
    EXPECT_TRUE(strip.contains(told.boundingRect())) << told.boundingRect().x() << "," << told.boundingRect().y();

    QImage img(board.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    rig.backend.renderBoard(img, QRegion(board.rect()));
    const QImage shown = board.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Inside the board's shape, the same pixels as the window's own drawing; outside, nothing.
    const QRegion shape = board.mask();
    int differ = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (!shape.contains(QPoint(x, y))) {
                differ += qAlpha(img.pixel(x, y)) != 0;
            } else if (!strip.contains(x, y)) {  // the name moves between the two drawings
                differ += img.pixel(x, y) != shown.pixel(x, y);
            }
        }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(qAlpha(img.pixel(20, 50)), 0);
}

// The board shown at three times its size, or full screen: the mirror still gets the board at its
// own size, every pixel the one the window shows as a square, and is told what changed in it.
TEST(PanelRemoteBackend, ThePictureStaysAtTheBoardsOwnSizeWhenTheBoardIsLarger) {
    RemoteRig rig;
    rig.board.shapeWindow();
    ASSERT_TRUE(rig.backend.perform(route("35", "1")).accepted);
    settle();
    rig.board.setZoom(3);
    settle();
    EXPECT_EQ(rig.backend.boardSize(), QSize(612, 347));
    QRegion painted;
    QObject::connect(&rig.backend, &remote::RemoteBackend::boardChanged, [&](const QRegion& r) { painted += r; });
    ASSERT_TRUE(rig.backend.perform(press(Control::Forward)).accepted);
    for (int i = 0; i < 20 && painted.isEmpty(); ++i) settle();
    const QRect cell = fbtest::cell(rig.board, 1)->geometry();
    EXPECT_TRUE(painted.intersects(cell));
    EXPECT_TRUE(QRect(0, 0, 612, 347).contains(painted.boundingRect()));

    const QImage picture = rig.backend.boardPicture();
    const QImage large = rig.board.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(large.size(), QSize(1836, 1041));
    for (const QPoint p : {cell.topLeft(), cell.center(), cell.bottomRight(), QPoint(300, 90), QPoint(150, 40)})
        EXPECT_EQ(picture.pixel(p), large.pixel(p * 3 + QPoint(1, 2))) << p.x() << "," << p.y();
    EXPECT_EQ(qAlpha(picture.pixel(20, 50)), 0);  // outside the shape, as at its own size
    EXPECT_EQ(qAlpha(picture.pixel(300, 90)), 255);
}

}  // namespace
}  // namespace fb::app
