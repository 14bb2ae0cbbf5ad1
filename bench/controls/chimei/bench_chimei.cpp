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

// A switch of language on the board: the name in another language drawn with its prefix, as the
// turn does every few seconds; it has to fit well inside one of the scroll's frames (15.6 ms).
void BM_LanguageSwitch(benchmark::State& state) {
    struct Line {
        const char* language;
        const char* name;
    };
    static const Line lines[] = {
        {"en", "Kashiwa-machi 1-chome"}, {"ko", "가시와마치 1초메"}, {"zh-Hans", "柏町一丁目"}, {"ja", "柏町一丁目"}};
    const Line& l = lines[state.range(0)];
    fb::controls::StopNameDisplay c;
    c.setTsugiwaMode(2);
    QImage surface(c.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        if (QLatin1String(l.language) == QLatin1String("ja"))
            c.SetChimei(QString::fromUtf8(l.name));
        else
            c.showInLanguage(QString::fromLatin1(l.language), QString::fromUtf8(l.name), true);
        c.render(&surface);
        benchmark::DoNotOptimize(surface.constBits());
    }
    state.SetLabel(l.language);
}
BENCHMARK(BM_LanguageSwitch)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
