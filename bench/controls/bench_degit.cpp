// One board step: fifty fare cells of size class 0 take a new value each.

#include "controls/segment/SegmentDisplay.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

static void BM_SetValueOnFiftyCells(benchmark::State& state) {
    QWidget board;
    std::vector<fb::controls::SegmentDisplay*> cells;
    for (int i = 0; i < 50; ++i) {
        auto* d = new fb::controls::SegmentDisplay(&board);
        d->setDegitStyle(1);
        d->move((i % 10) * 60, (i / 10) * 30);
        cells.push_back(d);
    }
    int step = 0;
    for (auto _ : state) {
        ++step;
        // Each value differs from the one before, by 10 or by the wrap from 990 back to 100. Cell
        // 7 runs 101 lower than the formula for the rest, so it takes 79 at step 1 and -1 at step
        // 83.
        for (int i = 0; i < 50; ++i)
            cells[static_cast<size_t>(i)]->setValue(100 + 10 * ((i + step) % 90) - (i == 7 ? 101 : 0));
        benchmark::DoNotOptimize(cells.front()->face().constBits());
    }
}
BENCHMARK(BM_SetValueOnFiftyCells)->Unit(benchmark::kMicrosecond);

static void BM_CreateFiftyCells(benchmark::State& state) {
    for (auto _ : state) {
        QWidget board;
        // The board owns the cells and deletes them as each pass ends, so the time includes
        // destroying them.
        for (int i = 0; i < 50; ++i) new fb::controls::SegmentDisplay(&board);
    }
}
BENCHMARK(BM_CreateFiftyCells)->Unit(benchmark::kMicrosecond);
