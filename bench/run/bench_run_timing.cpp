// The timetable run on the real clock. How late each step of the board comes against its time in
// the running program (a route without times at its shortest interval, at ×60 twelve steps a
// second, through the panel's door, with the board's update; every step is printed; with the
// sample tape, a synchronous 2.6-second chime before every row and a synchronous step sound too),
// and how much of a core a run takes while it waits for its next departure.

#include "app/AppRoot.h"
#include "app/ConsoleWiring.h"
#include "app/RunWiring.h"
#include "console/ConsoleSettings.h"
#include "options/OptionsDialog.h"
#include "panel/ControlPanel.h"
#include "route/FareTable.h"
#include "route/RouteController.h"
#include "run/RunModel.h"
#include "ui/Dialogs.h"
#include "views/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace {

// The event loop for ms milliseconds, or until the run tells of a change.
void runLoop(int ms, const fb::run::RunModel* model = nullptr) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (model) QObject::connect(model, &fb::run::RunModel::stateChanged, &loop, &QEventLoop::quit);
    loop.exec();
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Program {
    QTemporaryDir dir;
    fb::app::AppRoot root;
    Program() {
        root.settingsFile().setFilePath(dir.filePath(QStringLiteral("fareboard.in4")));
        root.start();
        const QString folder = dir.filePath(QStringLiteral("data"));
        QDir().mkpath(folder);
        QFile::copy(QStringLiteral(FB_BINARY_DIR "/samples/35.hy3"), folder + QStringLiteral("/35.hy3"));
        fb::settings::SettingsRecord s = root.options().GetOptionInfo();
        s.FareDataDir = folder;
        root.options().SetOptionInfo(s);
    }
    ~Program() {
        fb::ui::ScopedDialogAnswer yes([](QDialog& d) {
            auto* box = qobject_cast<QMessageBox*>(&d);
            if (box && box->button(QMessageBox::Yes)) box->button(QMessageBox::Yes)->click();
        });
        root.panel().close();
    }
    // The sample tape, a synchronous chime before every row and a synchronous step sound.
    void withSounds() {
        const QString folder = dir.filePath(QStringLiteral("data"));
        QFile::copy(QStringLiteral(FB_BINARY_DIR "/samples/35tp.csv"), folder + QStringLiteral("/35tp.csv"));
        fb::settings::SettingsRecord s = root.options().GetOptionInfo();
        s.AnnounceDataDir = folder;
        s.select(fb::settings::OptionButton::PreAnnounceAlways);
        s.select(fb::settings::OptionButton::PreAnnounceSync);
        s.PreAnnounceSound = QStringLiteral(FB_BINARY_DIR "/samples/chime.wav");
        s.select(fb::settings::OptionButton::StepSoundAlways);
        s.select(fb::settings::OptionButton::StepSoundSync);
        s.StepSound = QStringLiteral(FB_BINARY_DIR "/samples/step.wav");
        root.options().SetOptionInfo(s);
    }
    void setRoute(int intervalSeconds) {
        root.consoleSettings().setValue(QStringLiteral("run/interval"), intervalSeconds);
        root.route().setRoute(QStringLiteral("35"), QStringLiteral("1"));
    }
};

}  // namespace

// Every step's lateness: the board's position told against the step's time, at ×N (the first
// argument), without or with the tape and its synchronous sounds (the second).
static void BM_StepLateness(benchmark::State& state) {
    Program p;
    const int speed = static_cast<int>(state.range(0));
    if (state.range(1)) p.withSounds();
    std::vector<double> late;
    for (auto _ : state) {
        p.setRoute(fb::run::kMinIntervalSeconds);
        fb::run::RunModel& model = p.root.run().model();
        model.setSpeed(speed);
        const int rows = p.root.fares().FareCount;
        QElapsedTimer clock;
        std::vector<qint64> at;
        const auto c = QObject::connect(&p.root.route(), &fb::route::RouteController::positionChanged,
                                        [&] { at.push_back(clock.nsecsElapsed()); });
        clock.start();
        model.start();
        while (model.status().phase != fb::run::RunStatus::Phase::Ended &&
               clock.elapsed() < rows * 200 * 60 / speed + 5000)
            runLoop(rows * 200 * 60 / speed + 5000, &model);
        QObject::disconnect(c);
        // The first step as the run starts, then one at every interval.
        for (size_t i = 0; i < at.size(); ++i) {
            const double due = i * fb::run::kMinIntervalSeconds * 1e9 / speed;
            late.push_back((at[i] - due) / 1e6);
            std::fprintf(stderr, "x%d%s step %zu: %.3f ms late\n", speed, state.range(1) ? " sounds" : "", i + 1,
                         late.back());
        }
        if (static_cast<int>(at.size()) != rows - 1) state.SkipWithError("the run did not reach the terminal");
    }
    std::sort(late.begin(), late.end());
    if (late.empty()) return;
    state.counters["steps"] = static_cast<double>(late.size());
    state.counters["late_min_ms"] = late.front();
    state.counters["late_median_ms"] = late[late.size() / 2];
    state.counters["late_max_ms"] = late.back();
    state.counters["late_mean_ms"] = std::accumulate(late.begin(), late.end(), 0.0) / late.size();
}
BENCHMARK(BM_StepLateness)
    ->Args({60, 0})
    ->Args({30, 0})
    ->Args({10, 0})
    ->Args({60, 1})
    ->Args({10, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// A run at ×1 waiting a minute for its next departure, the console open with its countdown: the
// share of one core it takes over ten seconds of waiting.
static void BM_CpuWhileWaiting(benchmark::State& state) {
    Program p;
    p.root.console().open();
    double share = 0;
    for (auto _ : state) {
        p.setRoute(60);
        fb::run::RunModel& model = p.root.run().model();
        model.setSpeed(1);
        model.start();
        runLoop(200);
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runLoop(10000);
        share = (cpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9);
        model.stop();
    }
    state.counters["cpu_share_percent"] = share * 100;
}
BENCHMARK(BM_CpuWhileWaiting)->Unit(benchmark::kSecond)->Iterations(1);
