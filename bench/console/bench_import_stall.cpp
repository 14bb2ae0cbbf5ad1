// While a feed of the shared feed's size imports from the console, the user-interface thread keeps
// answering: a 1 ms timer on it measures the longest gap, from the click to the list showing the
// imported routes.

#include "console/RouteLibraryController.h"
#include "console/RouteListModel.h"
#include "console/RoutePage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

const QString kFeed = QStringLiteral(FB_SHARED_DIR "/gtfs/donanbus");

void BM_ImportKeepsTheUiAnswering(benchmark::State& state) {
    if (!QFileInfo::exists(kFeed)) {
        state.SkipWithError("no shared feed");
        return;
    }
    double worstGap = 0;
    for (auto _ : state) {
        QTemporaryDir root;
        fb::console::RoutePage page;
        page.show();
        fb::console::RouteLibraryController library(page, root.path());
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 gap = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            gap = std::max(gap, now - last);
            last = now;
        });
        QEventLoop loop;
        QObject::connect(&library, &fb::console::RouteLibraryController::scanned, &loop, &QEventLoop::quit);
        clock.start();
        tick.start();
        library.startImport(kFeed);
        loop.exec();
        tick.stop();
        worstGap = std::max(worstGap, gap / 1e6);
        if (page.model().rowCount() == 0) state.SkipWithError("nothing imported");
    }
    state.counters["longest_ui_gap_ms"] = worstGap;
}
BENCHMARK(BM_ImportKeepsTheUiAnswering)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
