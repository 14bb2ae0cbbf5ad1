// Drawing a stop name and one frame of its scroll.

#include "controls/stopname/StopNameDisplay.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

const QString kEight = QString::fromUtf8("中央通り三丁目前");
const QString kLong = QString::fromUtf8("県立中央病院前・市役所本庁舎・中央通り三丁目");

void BM_SetChimeiEightCharacters(benchmark::State& state) {
    fb::controls::StopNameDisplay c;
    c.setTsugiwaMode(static_cast<qint16>(state.range(0)));
    c.setFontBold(state.range(1) != 0);
    for (auto _ : state) {
        c.SetChimei(kEight);
        benchmark::DoNotOptimize(c.canvas().constBits());
    }
}
BENCHMARK(BM_SetChimeiEightCharacters)
    ->ArgNames({"prefix", "bold"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond);

// One frame of a running scroll: the steps due, the move and the repaint of the shown display.
void BM_ScrollFrame(benchmark::State& state) {
    fb::controls::StopNameDisplay c;
    qint64 now = 0;
    c.setClock([&now] { return now; });
    c.setSpeed(400);
    c.setScrollStartWait(0);
    c.SetChimei(kLong);
    // Painted into an image the size of the display, as the window system's backing store would be.
    QImage surface(c.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        now += fb::controls::chimei::kStepMicros;
        c.runDueSteps();
        c.render(&surface);
        benchmark::DoNotOptimize(surface.constBits());
    }
    state.counters["left"] = c.canvasLeft();
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
