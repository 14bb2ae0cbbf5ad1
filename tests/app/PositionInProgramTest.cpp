// Runs by position in the running program: a real feed's route driven as an NMEA log, fed live
// through a private gpsd (gpsfake on a free port), the board stepping at every stop in order; the
// page 「運行」 choosing the source and showing the fix; a simulated drive of the chosen trip.

#include "app/AppRoot.h"
#include "app/ConsoleWiring.h"
#include "app/RunWiring.h"
#include "console/ConsoleWindow.h"
#include "console/RunPage.h"
#include "library/LibraryImport.h"
#include "library/RouteLibrary.h"
#include "panel/ControlPanel.h"
#include "position/Drive.h"
#include "position/TrackFile.h"
#include "route/FareTable.h"
#include "route/RouteController.h"
#include "run/RunSettings.h"
#include "stops/ShapeFile.h"
#include "stops/StopsFile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include "support/ProgramFixture.h"

namespace fb::app {
namespace {

// Checks that the board follows a bus by its position, fed by gpsd or by a simulated drive, and
// that a route's shape is used as its line or passed over. Each test imports the shared feed,
// chooses route 74 on the console and works with the tracker that this choice sets up, so the
// import and the choice must come first. The two drives note the row at each positionChanged and
// compare the list with rows 2 to the last, which catches a step skipped, repeated or taken
// backwards. The shape tests write their file before choosing the route, then compare lines by
// their points.
class PositionInProgram : public fbtest::ProgramTest {
protected:
    // Imports the feed, scans the folder the import reports and picks the route by its number. A
    // failure is recorded without ending the test and an empty route comes back, so the drives
    // assert on chooseRoute next.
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
    // The route's stops from stop to stop with a bend of 100 m to the side between the first two,
    // moved north by shiftM, written as its Nshape.csv; the route then chosen.
    position::RouteLine chooseShaped(app::AppRoot& root, double shiftM) {
        const library::LibraryRoute route = importedRoute(74);
        const stops::StopsRead read = stops::loadStops(QDir(route.folder).filePath(stops::stopsFileName(74)));
        EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
        std::vector<stops::ShapePoint> shape;
        std::vector<position::LatLon> line;
        for (size_t i = 0; i < read.rows.size(); ++i) {
            const stops::StopRow& s = read.rows[i];
            // A degree of latitude is about 111195 m, so a shift of 1000 m adds about 0.009
            // degrees. Longitude stays, which moves the shape north without changing its form.
            shape.push_back({*s.lat + shiftM / 111195.0, *s.lon});
            // The bend goes in halfway between the first two stops, so 17 stops give a shape of 18
            // points. A line straight from stop to stop lacks that point, and the shape tests tell
            // the two apart by it.
            if (i == 0 && read.rows.size() > 1)
                shape.push_back(
                    {(*s.lat + *read.rows[1].lat) / 2 + (shiftM + 100) / 111195.0, (*s.lon + *read.rows[1].lon) / 2});
        }
        for (const stops::ShapePoint& p : shape) line.push_back({p.lat, p.lon});
        QFile f(QDir(route.folder).filePath(stops::shapeFileName(74)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stops::writeShape(shape));
        // Closed before the route is chosen, so that the bytes are in the file when the program
        // looks for a shape.
        f.close();
        EXPECT_TRUE(root.console().chooseRoute(route));
        return position::RouteLine(line);
    }
    // The route's stops driven with 20 m of noise, a stop passed, 20 s at each other stop.
    std::vector<position::Fix> drive(RunWiring& run, std::vector<position::DriveStop>* stopsOut) {
        const position::StopTracker& t = run.position().tracker();
        std::vector<position::DriveStop> stops;
        qint64 at = QDateTime(QDate(2027, 1, 4), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch();
        for (int r = 1; r <= t.rows(); ++r) {
            // Driving time is the distance at 9 m/s plus 12 s: 450 m take 50 + 12 = 62 s. The
            // clock already holds the departure from the stop before, so its standing time is
            // counted too.
            if (r > 1) at += static_cast<qint64>(1000.0 * ((t.stopAlong(r) - t.stopAlong(r - 1)) / 9.0 + 12));
            position::DriveStop s;
            s.along = t.stopAlong(r);
            s.arriveMs = at;
            // Row 4 is driven past, its arrival and departure being the same moment. The test
            // still expects a step there: the board follows the route, not the halts.
            s.stops = r != 4;
            if (s.stops) at += 20'000;
            s.departMs = at;
            stops.push_back(s);
        }
        // The first stop is reached at 07:59:45 and left at 08:00:20, so the track opens with 35 s
        // of standing there.
        stops.front().arriveMs -= 15'000;
        *stopsOut = stops;
        return position::driveTrack(t.line(), stops, {1000, 20, 5});
    }
};

// Port 0 lets the system pick; the probe closes the port again as it goes out of scope, leaving
// the number for gpsd. A result of 0 means that listening failed, and the caller asserts against
// it.
quint16 freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

TEST_F(PositionInProgram, ALiveRunFromGpsdFedByGpsfakeStepsEveryStopInOrder) {
    const QString gpsfake = QStandardPaths::findExecutable(QStringLiteral("gpsfake"));
    if (gpsfake.isEmpty())
        GTEST_SKIP() << "gpsfake is not installed (Debian's gpsd-clients): the live run is not tried";
    app::AppRoot root;
    start(root);
    ASSERT_TRUE(root.console().chooseRoute(importedRoute(74)));
    RunWiring& run = root.run();
    const int rows = root.fares().FareCount;
    ASSERT_EQ(rows, 17);
    std::vector<position::DriveStop> stops;
    const std::vector<position::Fix> fixes = drive(run, &stops);
    QFile log(dir.filePath(QStringLiteral("ride.nmea")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write(position::writeNmea(fixes));
    log.close();

    // A private gpsd on a free port of its own, one sentence every 10 ms: twenty fixes a second.
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    QProcess fake;
    fake.setProcessChannelMode(QProcess::MergedChannels);
    // With -1 the log is played once; in a loop it would carry the bus back to the first stop. -c
    // is the pause between sentences in seconds.
    fake.start(gpsfake, {QStringLiteral("-q"), QStringLiteral("-1"), QStringLiteral("-P"), QString::number(port),
                         QStringLiteral("-c"), QStringLiteral("0.01"), log.fileName()});
    ASSERT_TRUE(fake.waitForStarted(5000));
    // Ends gpsfake on an early return from a failed ASSERT as well as at the test's end. Declared
    // after the process, it is destroyed first, while its reference still holds.
    struct Reap {
        QProcess& p;
        ~Reap() {
            p.terminate();
            if (!p.waitForFinished(3000)) p.kill();
            p.waitForFinished(1000);
        }
    } reap{fake};

    root.console().open();
    ASSERT_TRUE(run.chooseSource(QStringLiteral("gpsd:127.0.0.1:%1").arg(port)));
    EXPECT_EQ(root.consoleSettings().value(QStringLiteral("run/source")).toString(),
              QStringLiteral("gpsd:127.0.0.1:%1").arg(port));
    auto* source = run.page().findChild<QComboBox*>(QStringLiteral("runSource"));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->currentData().toString(), QStringLiteral("gpsd"));

    // The first fixes come once gpsfake has its daemon up; F5 then starts the run where the bus is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.position().view().fixAgeMs >= 0; }, 20000))
        << fake.readAll().constData();
    // Connected after the route is chosen and before the run starts, so the list holds the run's
    // own steps. FarePos counts from 0 and the list from 1: FarePos 1 is noted as row 2.
    std::vector<int> seen;
    QObject::connect(&root.route(), &route::RouteController::positionChanged,
                     [&] { seen.push_back(root.fares().FarePos + 1); });
    run.model().start();
    ASSERT_EQ(run.model().status().phase, run::RunStatus::Phase::Running) << run.model().status().note.toStdString();
    auto* fix = run.page().findChild<QLabel*>(QStringLiteral("runFix"));
    ASSERT_NE(fix, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fix->text().contains(QStringLiteral("精度")); }, 5000))
        << fix->text().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.model().status().phase == run::RunStatus::Phase::Ended; }, 120000))
        << "row " << root.fares().FarePos + 1 << ": " << run.model().status().note.toStdString();
    // With 17 rows the list is 2 to 17, 16 steps. Row 1 is not in it because the run starts there
    // without a change of position.
    std::vector<int> expected;
    for (int r = 2; r <= rows; ++r) expected.push_back(r);
    EXPECT_EQ(seen, expected);
    quit(root);
}

TEST_F(PositionInProgram, ASimulatedDriveOfTheChosenTripRunsTheRouteAndTheChoiceIsKept) {
    app::AppRoot root;
    start(root);
    ASSERT_TRUE(root.console().chooseRoute(importedRoute(74)));
    RunWiring& run = root.run();
    root.console().open();
    auto* source = run.page().findChild<QComboBox*>(QStringLiteral("runSource"));
    ASSERT_NE(source, nullptr);
    const int simulated = source->findData(QStringLiteral("simulated"));
    source->setCurrentIndex(simulated);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand to reach whatever listens for such a choice.
    emit source->activated(simulated);
    EXPECT_EQ(root.consoleSettings().value(QStringLiteral("run/source")).toString(), QStringLiteral("simulated"));
    auto* speed = run.page().findChild<QComboBox*>(QStringLiteral("runSpeed"));
    const int sixty = speed->findData(60);
    speed->setCurrentIndex(sixty);
    emit speed->activated(sixty);
    std::vector<int> seen;
    QObject::connect(&root.route(), &route::RouteController::positionChanged,
                     [&] { seen.push_back(root.fares().FarePos + 1); });
    run.model().start();
    ASSERT_EQ(run.model().status().phase, run::RunStatus::Phase::Running) << run.model().status().note.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.model().status().phase == run::RunStatus::Phase::Ended; }, 120000))
        << "row " << root.fares().FarePos + 1 << ": " << run.model().status().note.toStdString();
    std::vector<int> expected;
    for (int r = 2; r <= root.fares().FareCount; ++r) expected.push_back(r);
    EXPECT_EQ(seen, expected);
    // Back to the timetable: the position view goes.
    const int timetable = source->findData(QStringLiteral("timetable"));
    source->setCurrentIndex(timetable);
    emit source->activated(timetable);
    EXPECT_EQ(&run.model().timetable(), run.model().source());
    quit(root);
}

TEST_F(PositionInProgram, TheRoutesShapeIsItsLineWhenItFitsItsStops) {
    app::AppRoot root;
    start(root);
    const position::RouteLine shape = chooseShaped(root, 0);
    const position::RouteLine& line = root.run().position().tracker().line();
    EXPECT_EQ(line.points(), shape.points());
    // The program's line has been through the text of the CSV, so its length may differ slightly;
    // a metre is allowed, while the number of points must match exactly.
    EXPECT_NEAR(line.length(), shape.length(), 1.0);
    EXPECT_FALSE(root.run()
                     .page()
                     .findChild<QPlainTextEdit*>(QStringLiteral("runProblems"))
                     ->toPlainText()
                     .contains(QStringLiteral("shape.csv")));
    quit(root);
}

TEST_F(PositionInProgram, AShapeFarFromTheStopsIsPassedOverWithANote) {
    app::AppRoot root;
    start(root);
    // The file is well formed and is turned down for its distance from the stops. The route must
    // still get a line, and the note must name the file.
    const position::RouteLine shape = chooseShaped(root, 1000);
    const position::RouteLine& line = root.run().position().tracker().line();
    EXPECT_LT(line.points(), shape.points());  // straight from stop to stop
    const QString problems = root.run().page().findChild<QPlainTextEdit*>(QStringLiteral("runProblems"))->toPlainText();
    EXPECT_TRUE(problems.contains(QStringLiteral("74shape.csv を使わず"))) << problems.toStdString();
    quit(root);
}

}  // namespace
}  // namespace fb::app
