// Building both windows and running the start-up order, and drawing the built-in panel picture.

#include "app/AppRoot.h"
#include "board/PanelPicture.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

static void BM_StartBothWindows(benchmark::State& state) {
    for (auto _ : state) {
        fb::app::AppRoot root;
        root.start();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_StartBothWindows)->Unit(benchmark::kMillisecond);

static void BM_PanelPicture(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(fb::board::makePanelPicture());
}
BENCHMARK(BM_PanelPicture)->Unit(benchmark::kMillisecond);
