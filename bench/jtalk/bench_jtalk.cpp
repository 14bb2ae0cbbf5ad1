// Open JTalk's synthesis as a user waits for it: the text in, the program started (once a piece of
// up to 200 characters), the voice loaded, the WAV written and read back as samples. The figure to
// read is synthesis_per_speech: seconds of waiting per second of speech made (0.03 means a
// 5-second announcement is ready in 0.15 s).
//   bench_jtalk --benchmark_filter=SynthesisEndToEnd
// ReadingEndToEnd is the analysis alone (hy3 say --reading, the reading under each line of check-tape).

#include "jtalk/OpenJTalkSynthesizer.h"
#include "jtalk/VoiceCatalog.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <optional>

namespace {

using namespace fb::jtalk;

const std::atomic<bool> kGoOn{false};

const QString kTexts[] = {
    QStringLiteral("次は、市役所前です。"),
    QStringLiteral("ご乗車ありがとうございます。このバスは、駅前経由、市民病院行きです。次は、市役所前です。"
                   "お降りの方は、ボタンでお知らせください。"),
    // Several pieces: a long announcement with its English part left out.
    QStringLiteral("ご乗車ありがとうございます。このバスは、駅前経由、市民病院行きです。次は、市役所前です。"
                   "お降りの方は、ボタンでお知らせください。バスが停まってから席をお立ちください。"
                   "走行中は危険ですので、席をお立ちにならないようお願いいたします。"
                   "車内での携帯電話のご使用はご遠慮ください。整理券をお取りください。"),
};

std::optional<OpenJTalkSynthesizer> voice() {
    const Installation i = findInstallation();
    if (i.program.isEmpty()) return std::nullopt;
    const VoiceCatalog c = scanVoices(defaultVoiceFolders());
    if (c.voices.empty()) return std::nullopt;
    return OpenJTalkSynthesizer(i, c.voices.front());
}

void SynthesisEndToEnd(benchmark::State& state) {
    const auto v = voice();
    if (!v) {
        state.SkipWithError("Open JTalk or its voice is not installed");
        return;
    }
    const QString& text = kTexts[state.range(0)];
    double speech = 0;
    for (auto _ : state) {
        const fb::speech::Synthesis s = v->synthesize(text, {}, kGoOn);
        if (!s.error.isEmpty()) {
            state.SkipWithError(s.error.toStdString().c_str());
            return;
        }
        speech += double(s.pcm.samples.size()) / s.pcm.rate / s.pcm.channels;
    }
    state.counters["characters"] = double(text.size());
    state.counters["speech_s"] = speech / double(state.iterations());
    // Wall time per iteration over speech per iteration.
    state.counters["synthesis_per_speech"] =
        benchmark::Counter(speech, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(SynthesisEndToEnd)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void ReadingEndToEnd(benchmark::State& state) {
    const auto v = voice();
    if (!v) {
        state.SkipWithError("Open JTalk or its voice is not installed");
        return;
    }
    const QString& text = kTexts[state.range(0)];
    for (auto _ : state) {
        const fb::jtalk::Reading r = v->reading(text, kGoOn);
        benchmark::DoNotOptimize(r.kana.size());
    }
}
BENCHMARK(ReadingEndToEnd)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
