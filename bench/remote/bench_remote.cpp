// What a remote user waits for: a command over the socket until the new state comes back, and what
// the server spends on a frame of the mirror.

#include "remote/MirrorFrames.h"
#include "remote/RemoteServer.h"

#include "support/FakeRemoteBackend.h"

#include "RemoteClient.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using fbtest::FakeRemoteBackend;

// A press of データ送り (or データ戻し at the end of the route) from the client's send to the state
// with the new row at the client, on loopback. The target is 30 ms.
void BM_CommandToEchoedState(benchmark::State& state) {
    FakeRemoteBackend backend;
    backend.stops = QStringList(40, QStringLiteral("中央病院"));
    backend.current.rows = 40;
    fb::remote::RemoteServer server(backend);
    if (!server.start(0, false)) {
        state.SkipWithError("no port");
        return;
    }
    fbtest::SocketClient client;
    if (!client.open(server.socketUrl()) || !client.next(QStringLiteral("state"))) {
        state.SkipWithError("no socket");
        return;
    }
    std::vector<double> ms;
    int forward = 1;
    for (auto _ : state) {
        // Within the socket's rate limit, as a hand on a phone is.
        fbtest::spinFor(1000 / fb::remote::kCommandsPerSecond + 5);
        QElapsedTimer t;
        t.start();
        const int want = backend.current.row + (forward ? 1 : -1);
        client.send(forward ? R"({"press":"forward"})" : R"({"press":"back"})");
        bool seen = false;
        fbtest::spinUntil([&] {
            while (auto s = client.next(QStringLiteral("state"), 0))
                if (s->value(QStringLiteral("row")).toInt() == want) seen = true;
            return seen;
        });
        ms.push_back(t.nsecsElapsed() / 1e6);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (!seen) {
            std::fprintf(stderr, "no state for row %d (at %d)\n", want, backend.current.row);
            state.SkipWithError("no state");
            break;
        }
        if (want == 40) forward = 0;
        if (want == 1) forward = 1;
    }
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["max_ms"] = ms.back();
}
BENCHMARK(BM_CommandToEchoedState)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

QImage boardLike() {
    QImage img(612, 347, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0x80, 0x80, 0x80));
    return img;
}

void dots(QImage& img, int phase) {
    const QRect strip(81, 21, 432, 56);
    QPainter p(&img);
    p.fillRect(strip, QColor(0x40, 0x40, 0x40));
    p.setClipRect(strip);
    for (int k = phase / 3; 3 * k - phase < strip.width(); ++k)
        for (int j = 0; 3 * j + 2 <= strip.height(); ++j)
            if ((k * 5 + j * 7) % 13 < 5) p.fillRect(strip.x() + 3 * k - phase, strip.y() + 3 * j, 2, 2, QColor(255, 192, 128));
}

// One scroll step of the stop-name strip turned into a frame; arg: pixels moved, deflate.
void BM_ScrollStepFrame(benchmark::State& state) {
    const int step = static_cast<int>(state.range(0));
    fb::remote::FrameEncoder enc(state.range(1) != 0);
    QImage a = boardLike(), b = boardLike();
    int phase = 0;
    dots(a, phase);
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        phase += step;
        dots(b, phase);
        state.ResumeTiming();
        bytes += enc.update(a, b, QRegion(81, 21, 432, 56)).size();
        std::swap(a, b);
    }
    state.counters["bytes_per_frame"] = benchmark::Counter(static_cast<double>(bytes) / state.iterations());
}
BENCHMARK(BM_ScrollStepFrame)->Args({1, 1})->Args({4, 1})->Args({4, 0})->Args({20, 1})->Unit(benchmark::kMicrosecond);

// The strip changed in a way that is no move (a new name): palette and deflate.
void BM_NewNameFrame(benchmark::State& state) {
    fb::remote::FrameEncoder enc(true);
    QImage a = boardLike(), b = boardLike();
    dots(a, 0);
    dots(b, 1);
    QPainter(&b).fillRect(300, 30, 50, 30, QColor(0x79, 0xB9, 0xFF));
    qint64 bytes = 0;
    for (auto _ : state) bytes += enc.update(a, b, QRegion(81, 21, 432, 56)).size();
    state.counters["bytes_per_frame"] = benchmark::Counter(static_cast<double>(bytes) / state.iterations());
}
BENCHMARK(BM_NewNameFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
