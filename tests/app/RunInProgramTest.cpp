// The timetable run in the running program: a real feed imported into the library, its first trip
// at ×60 from F5 stepping the board at the feed's gaps with its fares and names, the operator's
// 「データ戻し」 taken over and the run going on, the options pausing it, a new route ending it.

#include "announce/AnnouncementTape.h"
#include "app/AppRoot.h"
#include "app/ConsoleWiring.h"
#include "app/PanelRemoteBackend.h"
#include "app/RemoteWiring.h"
#include "app/RunWiring.h"
#include "base/Cp932.h"
#include "board/BoardWindow.h"
#include "console/ConsoleSettings.h"
#include "console/ConsoleWindow.h"
#include "console/RouteLibraryController.h"
#include "console/RunPage.h"
#include "library/LibraryImport.h"
#include "library/RouteLibrary.h"
#include "options/OptionsDialog.h"
#include "panel/ControlPanel.h"
#include "panel/PanelDoor.h"
#include "remote/RemoteBackend.h"
#include "route/FareTable.h"
#include "route/RouteController.h"
#include "run/RunPlan.h"
#include "stops/StopsFile.h"
#include "timetable/TripTimes.h"
#include "ui/Dialogs.h"
#include "views/SettingsStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>
#include <map>

#include <gtest/gtest.h>

#include "support/ProgramFixture.h"
#include "support/QtPrint.h"

namespace fb::app {
namespace {

// How far a step may stand from its time. The instrumented build runs the whole program several
// times slower; the order of the steps and their gaps are what it still checks.
#ifdef FB_SANITIZED
constexpr qint64 kStepSlackMs = 1500;
#else
constexpr qint64 kStepSlackMs = 500;
#endif

class RunInProgram : public fbtest::ProgramTest {
protected:
    // Route 74 of the shared feed: 17 stops, one trip of 18 minutes.
    library::LibraryRoute importedRoute(int number) {
        std::atomic<bool> cancel{false};
        const library::ImportOutcome o = library::importIntoLibrary(QStringLiteral(FB_SHARED_DIR "/gtfs/donanbus"),
                                                                    library::defaultRoot(), {}, cancel);
        EXPECT_TRUE(o.ok) << o.message.toStdString();
        std::vector<library::LibraryRoute> routes;
        QString problem;
        EXPECT_TRUE(library::scanFeed(o.feedFolder, routes, &problem)) << problem.toStdString();
        for (const library::LibraryRoute& r : routes)
            if (r.number == number) return r;
        ADD_FAILURE() << "no route " << number;
        return {};
    }
    void press(app::AppRoot& root, const char* name) {
        auto* b = root.panel().findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr);
        b->click();
    }
};

struct Seen {
    qint64 at;
    int row;
    views::BoardReading reading;
};

TEST_F(RunInProgram, TheFirstTripOfARealFeedAtSixtyTimesStepsAtItsGapsAndTakesAStepBack) {
    app::AppRoot root;
    start(root);
    const library::LibraryRoute route = importedRoute(74);
    ASSERT_TRUE(root.console().chooseRoute(route));  // the lamp test runs inside
    ASSERT_EQ(root.fares().FareCount, 17);
    app::RunWiring& run = root.run();
    ASSERT_FALSE(run.tripList().empty());
    const timetable::Trip trip = run.times().table.trips[static_cast<size_t>(run.tripList().front().index)];
    EXPECT_EQ(run.model().trip().tripId, trip.tripId);  // the first of the list is the one chosen

    // ×60 chosen on the page, F5 on the console.
    root.console().open();
    auto* speed = run.page().findChild<QComboBox*>(QStringLiteral("runSpeed"));
    ASSERT_NE(speed, nullptr);
    const int sixty = speed->findData(60);
    speed->setCurrentIndex(sixty);
    emit speed->activated(sixty);
    EXPECT_EQ(root.consoleSettings().value(QStringLiteral("run/speed")).toInt(), 60);

    QElapsedTimer clock;
    std::vector<Seen> seen;                    // each move of the board, when it came
    std::map<int, views::BoardReading> shown;  // what the board showed last on each row
    qint64 backAt = -1;
    QObject::connect(&root.route(), &route::RouteController::positionChanged, [&] {
        seen.push_back({clock.elapsed(), root.fares().FarePos + 1, {}});
    });
    QObject::connect(&root.board(), &board::BoardWindow::readingChanged,
                     [&] { shown[root.fares().FarePos + 1] = root.board().reading(); });
    QApplication::setActiveWindow(&root.console().window());
    clock.start();
    QTest::keyClick(&root.console().window(), Qt::Key_F5);
    ASSERT_EQ(run.model().status().phase, run::RunStatus::Phase::Running);
    const bool speaking = run.model().status().announcing;
    // The first departure came with the key (and any stop left in the same minute with it).
    const run::TripPlan plan(trip);
    EXPECT_EQ(root.fares().FarePos + 1, plan.rowAt(plan.timeOf(1)));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().row, 2);

    // On row 6, the operator presses 「データ戻し」.
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.fares().FarePos + 1 == 6; }, 30000));
    QTest::qWait(100);
    backAt = clock.elapsed();
    press(root, "Command2_0");
    EXPECT_EQ(root.fares().FarePos + 1, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.model().status().phase == run::RunStatus::Phase::Ended; }, 40000));
    EXPECT_EQ(root.fares().FarePos + 1, 17);

    // The rows as they came: 2 .. 6, back to 5, 6 .. 17.
    std::vector<int> rows;
    for (const Seen& s : seen) rows.push_back(s.row);
    std::vector<int> expected;
    for (int r = 2; r <= 6; ++r) expected.push_back(r);
    for (int r = 5; r <= 17; ++r) expected.push_back(r);
    ASSERT_EQ(rows, expected);
    // The first step at once, each later one at the feed's gap divided by 60 from the one before;
    // after the step back, one leg.
    for (size_t i = 0; i < seen.size(); ++i) {
        const int r = seen[i].row;
        qint64 due;
        if (i < 5)
            due = (plan.timeOf(r - 1) - plan.timeOf(1)) / 60;
        else if (i == 5)
            due = backAt;
        else if (i == 6)
            due = backAt + plan.standingMs(5) / 60;
        else
            due = seen[i - 1].at + (plan.timeOf(r - 1) - plan.timeOf(r - 2)) / 60;
        EXPECT_NEAR(seen[i].at, due, kStepSlackMs) << "row " << r << " (" << i << ")";
    }
    // Fares and names as the feed gives them, on every row the board came to.
    EXPECT_GE(shown.size(), 14u);
    for (const auto& [r, reading] : shown) {
        // A row left in the same minute it was reached is passed without standing on it.
        if (r < 17 && plan.timeOf(r) == plan.timeOf(r - 1)) continue;
        const route::FareRow& fr = root.fares().FareRows(r);
        EXPECT_EQ(reading.stopName, fr.StopName) << r;
        for (int t = 1; t <= 3; ++t) {
            const QString cell = reading.cells[static_cast<size_t>(t - 1)].trimmed();
            const int v = fr.Columns(t);
            if (v != 0) {
                EXPECT_EQ(cell, QString::number(v)) << "row " << r << " ticket " << t;
            }
        }
    }
    if (speaking) {
        EXPECT_EQ(root.tape().GetTapePos(), 17);
    }  // the greeting and sixteen stops
    quit(root);
}

// The shared feed ended in 2021: the page says so for today, marks no trip as running, and lists
// each trip once with its days; a date of the feed's year marks the trips of that day.
TEST_F(RunInProgram, TheRunPagesDateDecidesWhichTripsRunAndAnExpiredFeedSaysSo) {
    app::AppRoot root;
    start(root);
    // Route 11: seven trips, each written twice (a weekday and a weekend copy at the same times).
    const library::LibraryRoute route = importedRoute(11);
    ASSERT_TRUE(route.validity.fromFeedInfo);
    EXPECT_EQ(route.validity.to, QDate(2021, 4, 1));
    ASSERT_TRUE(root.console().chooseRoute(route));
    app::RunWiring& run = root.run();
    auto* validity = run.page().findChild<QLabel*>(QStringLiteral("runValidity"));
    auto* trips = run.page().findChild<QTreeWidget*>(QStringLiteral("runTrips"));
    auto* date = run.page().findChild<QDateEdit*>(QStringLiteral("runDate"));
    ASSERT_TRUE(validity && trips && date);
    const auto marked = [&] {
        int n = 0;
        for (int i = 0; i < trips->topLevelItemCount(); ++i) n += trips->topLevelItem(i)->text(3).isEmpty() ? 0 : 1;
        return n;
    };
    const auto listedOnce = [&] {
        QSet<QString> seen;
        for (int i = 0; i < trips->topLevelItemCount(); ++i) {
            const QString what = trips->topLevelItem(i)->text(0) + trips->topLevelItem(i)->text(1);
            if (seen.contains(what)) return false;
            seen.insert(what);
        }
        return true;
    };
    ASSERT_EQ(run.times().table.trips.size(), 14u);
    ASSERT_EQ(trips->topLevelItemCount(), 7);
    EXPECT_EQ(date->date(), QDate::currentDate());
    if (QDate::currentDate() > QDate(2021, 4, 1)) {
        EXPECT_TRUE(validity->text().contains(QStringLiteral("2021/04/01 で終わっています")))
            << validity->text().toStdString();
        EXPECT_EQ(marked(), 0);
    }
    EXPECT_TRUE(listedOnce());
    // The feed's weekday and weekend copies of a trip are one line that runs every day.
    for (int i = 0; i < trips->topLevelItemCount(); ++i)
        EXPECT_EQ(trips->topLevelItem(i)->text(2), QStringLiteral("毎日")) << i;

    date->setDate(QDate(2020, 6, 1));  // a Monday in the feed's year
    emit date->userDateChanged(date->date());
    EXPECT_EQ(marked(), trips->topLevelItemCount());
    EXPECT_TRUE(listedOnce());
    EXPECT_TRUE(validity->text().contains(QStringLiteral("2020/04/01〜2021/04/01"))) << validity->text().toStdString();
    EXPECT_EQ(trips->headerItem()->text(3), QStringLiteral("6/1"));
    const QString chosen = run.model().trip().tripId;
    EXPECT_TRUE(chosen.contains(QStringLiteral("weekday"))) << chosen.toStdString();
    date->setDate(QDate(2020, 6, 6));  // a Saturday: the weekend copy runs
    emit date->userDateChanged(date->date());
    EXPECT_TRUE(run.model().trip().tripId.contains(QStringLiteral("weekend")))
        << run.model().trip().tripId.toStdString();

    run.page().findChild<QPushButton*>(QStringLiteral("runToday"))->click();
    EXPECT_EQ(date->date(), QDate::currentDate());
    EXPECT_EQ(trips->headerItem()->text(3), QStringLiteral("本日"));
    quit(root);
}

// The sample route by hand (no times): one stop every five seconds, at ×60 twelve a second.
class HandRoute : public RunInProgram {
protected:
    void setRoute(app::AppRoot& root) {
        const QString folder = dir.filePath(QStringLiteral("data"));
        QDir().mkpath(folder);
        if (!QFileInfo::exists(folder + QStringLiteral("/35.hy3"))) {
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(FB_BINARY_DIR "/samples/35.hy3"), folder + QStringLiteral("/35.hy3")));
        }
        settings::SettingsRecord s = root.options().GetOptionInfo();
        s.FareDataDir = folder;
        root.options().SetOptionInfo(s);
        root.consoleSettings().setValue(QStringLiteral("run/interval"), 5);
        ASSERT_TRUE(root.route().setRoute(QStringLiteral("35"), QStringLiteral("1")));
    }
    // The sample tape beside the route and a synchronous chime before every announcement, into s.
    void syncChimeTape(settings::SettingsRecord& s) {
        const QString folder = dir.filePath(QStringLiteral("data"));
        QDir().mkpath(folder);
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(FB_BINARY_DIR "/samples/35tp.csv"), folder + QStringLiteral("/35tp.csv")));
        s.AnnounceDataDir = folder;
        s.select(settings::OptionButton::PreAnnounceAlways);
        s.select(settings::OptionButton::PreAnnounceSync);
        s.PreAnnounceSound = QStringLiteral(FB_BINARY_DIR "/samples/chime.wav");  // 2.6 s
    }
    // One daily trip at these times (one a row) as the route's times file, read again.
    void oneTrip(app::AppRoot& root, const QString& id, const std::vector<int>& times) {
        timetable::TripFileWriter w(static_cast<int>(times.size()));
        w.add(id, QStringLiteral("daily"), {}, QStringLiteral("0"), times.data(), times.data());
        QFile f(dir.filePath(QStringLiteral("data/35times.csv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(w.bytes());
        f.close();
        ASSERT_TRUE(root.door().enterRoute(QStringLiteral("35"), QStringLiteral("1")));  // read again
    }
};

TEST_F(HandRoute, ARouteWithoutTimesRunsAtTheIntervalAndF5WorksOnTheBoardAndThePanel) {
    app::AppRoot root;
    start(root);
    setRoute(root);
    app::RunWiring& run = root.run();
    EXPECT_FALSE(run.times().hasTimes);
    ASSERT_TRUE(run.model().hasTrip());
    run.model().setSpeed(60);
    for (QWidget* w : {static_cast<QWidget*>(&root.board()), static_cast<QWidget*>(&root.panel())}) {
        QApplication::setActiveWindow(w);
        QTest::keyClick(w, Qt::Key_F5);
        EXPECT_EQ(run.model().status().phase, run::RunStatus::Phase::Running) << w->objectName().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return root.fares().FarePos >= 2; }, 5000));
        QTest::keyClick(w, Qt::Key_F6);
        EXPECT_EQ(run.model().status().phase, run::RunStatus::Phase::Paused);
        QTest::keyClick(w, Qt::Key_F5, Qt::ShiftModifier);
        EXPECT_EQ(run.model().status().phase, run::RunStatus::Phase::Idle);
    }
    quit(root);
}

// The sample route with one trip leaving in two hours: 実時刻 stands on the first stop waiting for
// it, ×60 steps at once.
TEST_F(HandRoute, RealTimeWaitsForTheFirstDepartureWhileSixtyTimesLeavesAtOnce) {
    app::AppRoot root;
    start(root);
    setRoute(root);
    const int rows = root.fares().FareCount;
    const int first = QTime(0, 0).secsTo(QTime::currentTime()) + 2 * 3600;  // may pass 24:00
    std::vector<int> times(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) times[static_cast<size_t>(r)] = first + 60 * r;
    ASSERT_NO_FATAL_FAILURE(oneTrip(root, QStringLiteral("later"), times));
    app::RunWiring& run = root.run();
    ASSERT_TRUE(run.times().hasTimes);
    ASSERT_EQ(run.model().trip().tripId, QStringLiteral("later"));
    auto* speed = run.page().findChild<QComboBox*>(QStringLiteral("runSpeed"));
    ASSERT_NE(speed, nullptr);
    QWidget& board = root.board();
    QApplication::setActiveWindow(&board);

    emit speed->activated(speed->findData(run::kRealTime));
    ASSERT_EQ(run.model().speed(), run::kRealTime);
    QTest::keyClick(&board, Qt::Key_F5);
    ASSERT_EQ(run.model().status().phase, run::RunStatus::Phase::Running);
    EXPECT_TRUE(run.model().status().waiting);
    EXPECT_EQ(run.model().status().next, run::RunStatus::Next::Departure);
    EXPECT_EQ(run.model().status().nextTripMs, qint64(first) * 1000);
    QTest::qWait(300);
    EXPECT_EQ(root.fares().FarePos + 1, 1);
    QTest::keyClick(&board, Qt::Key_F5, Qt::ShiftModifier);
    ASSERT_EQ(run.model().status().phase, run::RunStatus::Phase::Idle);

    emit speed->activated(speed->findData(60));
    QTest::keyClick(&board, Qt::Key_F5);
    ASSERT_EQ(run.model().status().phase, run::RunStatus::Phase::Running);
    EXPECT_FALSE(run.model().status().waiting);
    EXPECT_EQ(root.fares().FarePos + 1, 2);
    EXPECT_EQ(run.model().status().nextTripMs, qint64(first + 60) * 1000);
    QTest::keyClick(&board, Qt::Key_F5, Qt::ShiftModifier);
    quit(root);
}

// Two rows at the terminal, said one after the other by the tape's own voice: the second waits
// for the first to be said instead of cutting it.
TEST_F(HandRoute, TheTerminalsTwoRowsAreBothSaid) {
    app::AppRoot root;
    start(root);
    const QString folder = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(folder);
    QFile sample(QStringLiteral(FB_BINARY_DIR "/samples/35tp.csv"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    QByteArray tape = sample.readAll();
    if (!tape.endsWith("\r\n")) tape += "\r\n";
    tape += base::cp932::encode(QStringLiteral("お忘れ物のないよう、ご注意ください。,0,1\r\n")).bytes;
    QFile copy(folder + QStringLiteral("/35tp.csv"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(tape);
    copy.close();
    settings::SettingsRecord s = root.options().GetOptionInfo();
    s.AnnounceDataDir = folder;
    root.options().SetOptionInfo(s);
    setRoute(root);
    const int count = root.tape().GetTapeCount();
    app::RunWiring& run = root.run();
    run.model().setSpeed(60);
    run.model().start();
    if (!run.model().status().announcing) GTEST_SKIP() << "no voice here";
    QElapsedTimer clock;
    clock.start();
    std::map<int, qint64> pressedAt;  // tape row → when the tape came to it
    const auto note = [&] { pressedAt.try_emplace(root.tape().GetTapePos(), clock.elapsed()); };
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, note);
    look.start(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.model().status().phase == run::RunStatus::Phase::Ended; }, 60000));
    note();  // the run ends as it says the last row
    look.stop();
    ASSERT_EQ(root.tape().GetTapePos(), count);
    ASSERT_TRUE(pressedAt.count(count - 1) && pressedAt.count(count));
    // 「本日もご乗車ありがとうございました。」 takes well over a second to say.
    EXPECT_GE(pressedAt[count] - pressedAt[count - 1], 1000);
    quit(root);
}

// A regional route as the feeds have them: a minute or none between stops, a synchronous chime
// longer than a minute at ×60 before every announcement and a synchronous step sound. The run
// keeps the timetable: no sound holds a step, two stops of one minute step together, the tape goes
// with the board, and the remote's state names the line being said after each step.
TEST_F(HandRoute, AtSixtyTimesSynchronousSoundsNeverHoldTheStepsOfAMinuteApartRoute) {
    app::AppRoot root;
    start(root);
    settings::SettingsRecord s = root.options().GetOptionInfo();
    ASSERT_NO_FATAL_FAILURE(syncChimeTape(s));
    s.select(settings::OptionButton::StepSoundAlways);
    s.select(settings::OptionButton::StepSoundSync);
    s.StepSound = QStringLiteral(FB_BINARY_DIR "/samples/step.wav");  // 1.5 s
    root.options().SetOptionInfo(s);
    setRoute(root);
    const int rows = root.fares().FareCount;
    std::vector<int> times(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) times[static_cast<size_t>(r)] = 8 * 3600 + 60 * (r - r / 3);  // gaps 1, 1, 0, ...
    ASSERT_NO_FATAL_FAILURE(oneTrip(root, QStringLiteral("regional"), times));
    app::RunWiring& run = root.run();
    ASSERT_EQ(run.model().trip().tripId, QStringLiteral("regional"));
    const run::TripPlan plan(run.model().trip());
    app::PanelRemoteBackend& remote = root.remote().backend();

    struct Step {
        qint64 at;
        int row;
        bool announcing;  // the run page's 「放送」, not 「放送なし」
        remote::BoardState state;
    };
    std::vector<Step> steps;
    QElapsedTimer clock;
    QObject::connect(&root.route(), &route::RouteController::positionChanged, [&] {
        steps.push_back({clock.elapsed(), root.fares().FarePos + 1, run.model().status().announcing, remote.state()});
    });
    if (!root.tape().TapeAvailable()) GTEST_SKIP() << "no voice here";
    run.model().setSpeed(60);
    clock.start();
    run.model().start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.model().status().phase == run::RunStatus::Phase::Ended; }, 120000));
    const qint64 took = clock.elapsed();

    ASSERT_EQ(static_cast<int>(steps.size()), rows - 1);
    for (const Step& st : steps) {
        SCOPED_TRACE(st.row);
        // Each stop at the feed's time from the first departure, divided by 60.
        EXPECT_NEAR(st.at, (plan.timeOf(st.row - 1) - plan.timeOf(1)) / 60, kStepSlackMs);
        EXPECT_TRUE(st.announcing);
        // The tape's line and its words, said (or its chime sounding) as the board steps.
        EXPECT_GE(st.state.tape, 1);
        EXPECT_EQ(st.state.row, st.row);
        EXPECT_FALSE(st.state.saying.isEmpty());
        EXPECT_EQ(st.state.saying, root.tape().GetTapeText(st.state.tape));
    }
    EXPECT_LE(took, (plan.end() - plan.timeOf(1)) / 60 + 1000);
    EXPECT_EQ(remote.state().tape, root.tape().GetTapeCount());
    quit(root);
}

// The operator's own 「送り」 waits for its synchronous chime as it always has, but the run's next
// event does not wait for it: it cuts the chime and goes on.
TEST_F(HandRoute, TheRunsNextEventCutsTheOperatorsSynchronousChime) {
    app::AppRoot root;
    start(root);
    settings::SettingsRecord s = root.options().GetOptionInfo();
    ASSERT_NO_FATAL_FAILURE(syncChimeTape(s));
    root.options().SetOptionInfo(s);
    setRoute(root);  // five seconds a stop
    if (!root.tape().TapeAvailable()) GTEST_SKIP() << "no voice here";
    app::RunWiring& run = root.run();
    run.model().setSpeed(10);  // a stop every half second
    run.model().start();
    ASSERT_EQ(run.model().status().phase, run::RunStatus::Phase::Running);
    QElapsedTimer clock;
    clock.start();
    press(root, "cmdTapeNext");  // returns once its chime's wait is over
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_EQ(run.model().status().phase, run::RunStatus::Phase::Running);
    const int row = root.fares().FarePos + 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.fares().FarePos + 1 > row; }, 3000));
    quit(root);
}

TEST_F(HandRoute, TheOptionsDialogHoldsTheRunAndANewRouteEndsIt) {
    app::AppRoot root;
    start(root);
    setRoute(root);
    app::RunWiring& run = root.run();
    run.model().setSpeed(60);
    run.model().start();
    ASSERT_EQ(run.model().status().phase, run::RunStatus::Phase::Running);
    run::RunStatus::Phase during = run::RunStatus::Phase::Idle;
    {
        ui::ScopedDialogAnswer look([&](QDialog& d) {
            during = run.model().status().phase;
            d.reject();
        });
        press(root, "Command4");
    }
    EXPECT_EQ(during, run::RunStatus::Phase::Held);
    EXPECT_EQ(run.model().status().phase, run::RunStatus::Phase::Running);
    // A route set by someone else than the run (here a remote press on the keypad): the run ends.
    ASSERT_TRUE(root.door().enterRoute(QStringLiteral("35"), QStringLiteral("1")));
    EXPECT_EQ(run.model().status().phase, run::RunStatus::Phase::Idle);
    quit(root);
}

// A run that came to its terminal, then the route set again: the page starts afresh, with no word
// of the terminal and only the board's row highlighted.
TEST_F(HandRoute, ANewRouteAfterTheTerminalLeavesNoEndNoteAndNoOldRow) {
    app::AppRoot root;
    start(root);
    setRoute(root);
    app::RunWiring& run = root.run();
    run.model().setSpeed(60);
    run.model().start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.model().status().phase == run::RunStatus::Phase::Ended; }, 60000));
    auto* note = run.page().findChild<QLabel*>(QStringLiteral("runNote"));
    auto* state = run.page().findChild<QLabel*>(QStringLiteral("runState"));
    auto* stops = run.page().findChild<QTreeWidget*>(QStringLiteral("runStops"));
    ASSERT_TRUE(note && state && stops);
    ASSERT_TRUE(note->text().contains(QStringLiteral("終点に着きました")));
    const int rows = stops->topLevelItemCount();
    ASSERT_GT(rows, 2);
    ASSERT_TRUE(stops->topLevelItem(rows - 1)->font(1).bold());
    ASSERT_TRUE(root.door().enterRoute(QStringLiteral("35"), QStringLiteral("1")));
    EXPECT_EQ(run.model().status().phase, run::RunStatus::Phase::Idle);
    EXPECT_EQ(root.fares().FarePos, 0);
    EXPECT_FALSE(note->text().contains(QStringLiteral("終点"))) << note->text().toStdString();
    EXPECT_FALSE(state->text().contains(QStringLiteral("終点"))) << state->text().toStdString();
    for (int r = 0; r < stops->topLevelItemCount(); ++r) EXPECT_EQ(stops->topLevelItem(r)->font(1).bold(), r == 0) << r;
    quit(root);
}

TEST_F(HandRoute, TheRemotesRunStartAndPauseDriveTheRunAndItsStateFollows) {
    app::AppRoot root;
    start(root);
    setRoute(root);
    app::PanelRemoteBackend& remote = root.remote().backend();
    remote::Command c;
    c.control = remote::Control::RunStart;
    ASSERT_TRUE(remote.perform(c).accepted);
    EXPECT_EQ(root.run().model().status().phase, run::RunStatus::Phase::Running);
    EXPECT_TRUE(remote.state().runActive);
    EXPECT_TRUE(remote.state().enabled(remote::Control::RunPause));
    c.control = remote::Control::RunPause;
    ASSERT_TRUE(remote.perform(c).accepted);
    EXPECT_EQ(root.run().model().status().phase, run::RunStatus::Phase::Paused);
    EXPECT_FALSE(remote.state().runActive);
    EXPECT_FALSE(remote.perform(c).accepted);  // nothing to pause
    quit(root);
}

// The sample route with a times file of its own: two good trips and a line that does not read.
TEST_F(HandRoute, TheChosenTripAndSpeedComeBackAndBadLinesAreNamed) {
    const QString folder = dir.filePath(QStringLiteral("data"));
    {
        app::AppRoot root;
        start(root);
        setRoute(root);
        const int rows = root.fares().FareCount;
        timetable::TripFileWriter w(rows);
        std::vector<int> a(static_cast<size_t>(rows)), b(a.size());
        for (int r = 0; r < rows; ++r) {
            a[static_cast<size_t>(r)] = 6 * 3600 + 60 * r;
            b[static_cast<size_t>(r)] = 7 * 3600 + 90 * r;
        }
        w.add(QStringLiteral("first"), QStringLiteral("daily"), {}, QStringLiteral("0"), a.data(), a.data());
        w.add(QStringLiteral("second"), QStringLiteral("daily"), {}, QStringLiteral("0"), b.data(), b.data());
        QFile f(folder + QStringLiteral("/35times.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(w.bytes() + "broken,daily,,0,6:xx\r\n");
        f.close();
        ASSERT_TRUE(root.door().enterRoute(QStringLiteral("35"), QStringLiteral("1")));  // read again
        app::RunWiring& run = root.run();
        ASSERT_EQ(run.tripList().size(), 2u);
        auto* problems = run.page().findChild<QPlainTextEdit*>(QStringLiteral("runProblems"));
        ASSERT_NE(problems, nullptr);
        EXPECT_TRUE(problems->toPlainText().contains(QStringLiteral("4 行目")))
            << problems->toPlainText().toStdString();
        // The second trip and ×10 chosen on the page.
        auto* trips = run.page().findChild<QTreeWidget*>(QStringLiteral("runTrips"));
        for (int i = 0; i < trips->topLevelItemCount(); ++i)
            if (trips->topLevelItem(i)->text(4) == QStringLiteral("second"))
                trips->setCurrentItem(trips->topLevelItem(i));
        EXPECT_EQ(run.model().trip().tripId, QStringLiteral("second"));
        auto* speed = run.page().findChild<QComboBox*>(QStringLiteral("runSpeed"));
        emit speed->activated(speed->findData(10));
        // A stop clicked in the list: the board goes there.
        auto* stops = run.page().findChild<QTreeWidget*>(QStringLiteral("runStops"));
        ASSERT_EQ(stops->topLevelItemCount(), rows);
        emit stops->itemClicked(stops->topLevelItem(3), 1);
        EXPECT_EQ(root.fares().FarePos + 1, 4);
        quit(root);
    }
    app::AppRoot root;
    start(root);
    EXPECT_EQ(root.run().model().speed(), 10);
    setRoute(root);
    EXPECT_EQ(root.run().model().trip().tripId, QStringLiteral("second"));
    quit(root);
}

// The run page's stops come from the route's stop model: with a stops file beside the fare data the
// board's names stay on the list; a file that no longer fits the fare data is named and passed over.
TEST_F(HandRoute, TheStopListIsTheRoutesStopsWithOrWithoutAStopsFile) {
    const QString folder = dir.filePath(QStringLiteral("data"));
    app::AppRoot root;
    start(root);
    setRoute(root);
    const int rows = root.fares().FareCount;
    ASSERT_GT(rows, 2);
    app::RunWiring& run = root.run();
    auto* stops = run.page().findChild<QTreeWidget*>(QStringLiteral("runStops"));
    auto* problems = run.page().findChild<QPlainTextEdit*>(QStringLiteral("runProblems"));
    ASSERT_TRUE(stops && problems);
    QStringList board;
    for (int r = 1; r <= rows; ++r) board << root.fares().FareRows(r).StopName;
    const auto listed = [&] {
        QStringList names;
        for (int i = 0; i < stops->topLevelItemCount(); ++i) names << stops->topLevelItem(i)->text(1);
        return names;
    };
    EXPECT_EQ(listed(), board);  // by hand: the fare data alone

    const auto writeStopsFile = [&](int count) {
        std::vector<stops::StopRow> file(static_cast<size_t>(count));
        for (int r = 0; r < count; ++r) file[static_cast<size_t>(r)].name = QStringLiteral("feed %1").arg(r + 1);
        QFile f(folder + QStringLiteral("/35stops.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(stops::writeStops(file));
    };
    writeStopsFile(rows);
    ASSERT_TRUE(root.door().enterRoute(QStringLiteral("35"), QStringLiteral("1")));
    EXPECT_EQ(listed(), board);  // the board's names, as the board shows them
    EXPECT_FALSE(problems->toPlainText().contains(QStringLiteral("35stops.csv")))
        << problems->toPlainText().toStdString();

    writeStopsFile(rows - 1);
    ASSERT_TRUE(root.door().enterRoute(QStringLiteral("35"), QStringLiteral("1")));
    EXPECT_EQ(listed(), board);
    EXPECT_TRUE(problems->toPlainText().contains(
        QStringLiteral("35stops.csv: 停留所が %1 行あり、運賃データの %2 行と合いません").arg(rows - 1).arg(rows)))
        << problems->toPlainText().toStdString();
    quit(root);
}

}  // namespace
}  // namespace fb::app
