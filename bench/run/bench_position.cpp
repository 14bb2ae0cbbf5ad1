// A run by position in the running program, fed as gpsd feeds it: a stand-in daemon on a loopback
// socket sends TPV reports of a drive along route 74 of the shared feed (20 m of noise). How long
// from the report that shows the bus has left a stop to the board's step (socket, report, stop
// tracker, executor, panel door, board), and how much of a core a live run at one fix a second
// takes with the console open on 「運行」.

#include "app/AppRoot.h"
#include "app/ConsoleWiring.h"
#include "app/RunWiring.h"
#include "console/ConsoleSettings.h"
#include "console/ConsoleWindow.h"
#include "library/LibraryImport.h"
#include "library/RouteLibrary.h"
#include "panel/ControlPanel.h"
#include "position/Drive.h"
#include "route/FareTable.h"
#include "route/RouteController.h"
#include "ui/Dialogs.h"
#include "views/SettingsStore.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The per-user folders of a benchmark's own, set before anything asks for them.
const QTemporaryDir& home() {
    static QTemporaryDir dir;
    static const bool set = [] {
        for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            qputenv(v, dir.filePath(QString::fromLatin1(v)).toLocal8Bit());
        return true;
    }();
    (void)set;
    return dir;
}

void runLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

QByteArray tpv(const fb::position::Fix& f) {
    return QStringLiteral(R"({"class":"TPV","mode":3,"time":"%1","lat":%2,"lon":%3,"speed":%4,"eph":%5})"
                          "\n")
        .arg(QDateTime::fromMSecsSinceEpoch(f.timeMs, Qt::UTC).toString(Qt::ISODateWithMs))
        .arg(f.lat, 0, 'f', 8)
        .arg(f.lon, 0, 'f', 8)
        .arg(f.speedMps, 0, 'f', 2)
        .arg(f.accuracyM, 0, 'f', 1)
        .toUtf8();
}

struct Program {
    QTemporaryDir dir;
    fb::app::AppRoot root;
    QTcpServer daemon;
    QTcpSocket* client = nullptr;
    std::vector<fb::position::Fix> fixes;

    Program() {
        root.settingsFile().setFilePath(dir.filePath(QStringLiteral("fareboard.in4")));
        root.start();
        std::atomic<bool> cancel{false};
        const fb::library::ImportOutcome o = fb::library::importIntoLibrary(
            QStringLiteral(FB_SOURCE_DIR "/../shared/gtfs/donanbus"), fb::library::defaultRoot(), {}, cancel);
        std::vector<fb::library::LibraryRoute> routes;
        QString problem;
        fb::library::scanFeed(o.feedFolder, routes, &problem);
        for (const fb::library::LibraryRoute& r : routes)
            if (r.number == 74) root.console().chooseRoute(r);
        daemon.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&daemon, &QTcpServer::newConnection, [this] { client = daemon.nextPendingConnection(); });
        root.run().chooseSource(QStringLiteral("gpsd:127.0.0.1:%1").arg(daemon.serverPort()));
        const fb::position::StopTracker& t = root.run().position().tracker();
        std::vector<fb::position::DriveStop> stops;
        qint64 at = QDateTime(QDate(2027, 1, 4), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch();
        for (int r = 1; r <= t.rows(); ++r) {
            if (r > 1) at += static_cast<qint64>(1000.0 * ((t.stopAlong(r) - t.stopAlong(r - 1)) / 9.0 + 12));
            fb::position::DriveStop s;
            s.along = t.stopAlong(r);
            s.arriveMs = at;
            at += 20'000;
            s.departMs = at;
            stops.push_back(s);
        }
        fixes = fb::position::driveTrack(t.line(), stops, {1000, 20, 3});
        for (int i = 0; i < 100 && !client; ++i) runLoop(20);
    }
    ~Program() {
        fb::ui::ScopedDialogAnswer yes([](QDialog& d) {
            auto* box = qobject_cast<QMessageBox*>(&d);
            if (box && box->button(QMessageBox::Yes)) box->button(QMessageBox::Yes)->click();
        });
        root.panel().close();
    }
};

}  // namespace

// Reports ten a second (the receiver's clock ten times the wall's); for every step of the board,
// the time from the report that moved it onto the socket to the board's step.
static void BM_FixToStep(benchmark::State& state) {
    home();
    Program p;
    std::vector<double> ms;
    for (auto _ : state) {
        if (!p.client) {
            state.SkipWithError("the program did not connect to the stand-in gpsd");
            return;
        }
        fb::app::RunWiring& run = p.root.run();
        QElapsedTimer clock;
        clock.start();
        qint64 sentAt = 0;
        const auto c = QObject::connect(&p.root.route(), &fb::route::RouteController::positionChanged, [&] {
            ms.push_back((clock.nsecsElapsed() - sentAt) / 1e6);
            std::fprintf(stderr, "row %d: %.3f ms after its report\n", p.root.fares().FarePos + 1, ms.back());
        });
        bool started = false;
        for (const fb::position::Fix& f : p.fixes) {
            sentAt = clock.nsecsElapsed();
            p.client->write(tpv(f));
            p.client->flush();
            if (!started) {
                runLoop(50);
                run.model().start();
                started = true;
            }
            runLoop(100);
            if (run.model().status().phase == fb::run::RunStatus::Phase::Ended) break;
        }
        QObject::disconnect(c);
        if (run.model().status().phase != fb::run::RunStatus::Phase::Ended)
            state.SkipWithError("the run did not reach the terminal");
    }
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return;
    state.counters["steps"] = static_cast<double>(ms.size());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
}
BENCHMARK(BM_FixToStep)->Unit(benchmark::kSecond)->Iterations(1);

// A live run at one report a second with the console open on 「運行」 (its position view kept up):
// the share of one core over thirty seconds of the drive.
static void BM_CpuLiveRun(benchmark::State& state) {
    home();
    Program p;
    double share = 0;
    for (auto _ : state) {
        if (!p.client) {
            state.SkipWithError("the program did not connect to the stand-in gpsd");
            return;
        }
        p.root.console().open();
        size_t i = 0;
        QTimer feed;
        QObject::connect(&feed, &QTimer::timeout, [&] {
            if (i < p.fixes.size()) p.client->write(tpv(p.fixes[i++]));
        });
        feed.start(1000);
        runLoop(1500);
        p.root.run().model().start();
        runLoop(3000);
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runLoop(30000);
        share = (cpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9);
        std::fprintf(stderr, "board on row %d after %zu reports\n", p.root.fares().FarePos + 1, i);
        p.root.run().model().stop();
    }
    state.counters["cpu_share_percent"] = share * 100;
}
BENCHMARK(BM_CpuLiveRun)->Unit(benchmark::kSecond)->Iterations(1);
