// English through flite, whole, as a synthesizer makes it for the tape: the time it takes for a
// tape's line and a long notice with each voice, and that time per second of the speech made
// ("synth_per_speech_s": below 1 is faster than it is said).
//   bench_flite
// The first synthesis of a voice (its registration) is counted apart, by FirstOfAVoice, since the
// program pays it once, at the first English line.

#include "announce/FliteSynthesizer.h"

#include <benchmark/benchmark.h>

namespace {

const QString kLine = QStringLiteral("The next stop is Kashiwa-machi 1-chome.");
const QString kNotice = QStringLiteral(
    "Thank you for riding with us. This bus is bound for Obihiro Sta. Please hold on to the straps or "
    "handrails, as the bus may sway. When you get off, please press the button to let the driver know.");

void Synthesis(benchmark::State& state, const char* voice, const QString& text) {
    QString why;
    auto f = fb::announce::FliteSynthesizer::create(QString::fromLatin1(voice), &why);
    if (!f) {
        state.SkipWithError(why.toUtf8().constData());
        return;
    }
    std::atomic<bool> never{false};
    double speech = 0;
    for (auto _ : state) {
        const fb::speech::Synthesis s = f->synthesize(text, {}, never);
        speech = static_cast<double>(s.pcm.samples.size()) / s.pcm.rate;
        benchmark::DoNotOptimize(s.pcm.samples.data());
    }
    state.counters["speech_s"] = speech;
    // Seconds of work per second of speech, from the time per iteration.
    state.counters["synth_per_speech_s"] = benchmark::Counter(
        speech * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void FirstOfAVoice(benchmark::State& state) {
    // Registering a voice is what the first line waits for on top of its synthesis: run first, once.
    for (auto _ : state) {
        QString why;
        auto f = fb::announce::FliteSynthesizer::create(QStringLiteral("slt"), &why);
        benchmark::DoNotOptimize(f.get());
    }
}

}  // namespace

BENCHMARK(FirstOfAVoice)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Synthesis, slt_line, "slt", kLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Synthesis, slt_notice, "slt", kNotice)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Synthesis, rms_line, "rms", kLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Synthesis, awb_line, "awb", kLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Synthesis, kal_line, "kal", kLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Synthesis, kal_notice, "kal", kNotice)->Unit(benchmark::kMillisecond);
