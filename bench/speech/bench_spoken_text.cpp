// What the reading rules add before a voice starts: a tape line, a whole 300-line tape with the
// user's words, and a hostile 100,000-character text (it must stay linear).

#include "speech/SpokenText.h"

#include <benchmark/benchmark.h>

namespace {

const QString kLine = QStringLiteral("次は、港南町2丁目、一中前です。お降りの方はお知らせください。");

std::vector<fb::speech::Phrase> userWords(int n) {
    std::vector<fb::speech::Phrase> words;
    for (int i = 0; i < n; ++i) words.push_back({QStringLiteral("名所%1").arg(i), QStringLiteral("めいしょ")});
    words.push_back({QStringLiteral("港南"), QStringLiteral("こうなん")});
    return words;
}

void tapeLine(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(fb::speech::spokenForm(kLine));
}
BENCHMARK(tapeLine)->Unit(benchmark::kMicrosecond);

void tapeOf300LinesWithWords(benchmark::State& state) {
    const std::vector<fb::speech::Phrase> words = userWords(int(state.range(0)));
    for (auto _ : state)
        for (int i = 0; i < 300; ++i) benchmark::DoNotOptimize(fb::speech::spokenForm(kLine, words));
}
BENCHMARK(tapeOf300LinesWithWords)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void longText(benchmark::State& state) {
    const QString kinds[] = {QString(100000, u'町'), QString(100000, u'('), QString(100000, u'9'),
                             kLine.repeated(100000 / kLine.size())};
    const QString& text = kinds[state.range(0)];
    for (auto _ : state) benchmark::DoNotOptimize(fb::speech::spokenForm(text));
}
BENCHMARK(longText)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
