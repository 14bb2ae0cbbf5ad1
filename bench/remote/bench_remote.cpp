// What a remote user waits for: a command over the socket until the new state comes back, and what
// the server spends on a frame of the mirror.

#include "remote/MirrorFrames.h"
#include "remote/RemoteServer.h"

#include "app/PanelRemoteBackend.h"
#include "support/FakeRemoteBackend.h"
#include "support/OperationRig.h"

#include "RemoteClient.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using fbtest::FakeRemoteBackend;

// Presses データ送り (or データ戻し at an end of the route) from the client's send until the state
// with the new row is at the client, on loopback, within the socket's rate limit as a hand on a
// phone is. The target is 30 ms.
void measureRoundTrips(benchmark::State& state, fb::remote::RemoteBackend& backend, const std::function<int()>& row,
                       int rows) {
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
    bool forward = true;
    for (auto _ : state) {
        fbtest::spinFor(1000 / fb::remote::kCommandsPerSecond + 5);
        QElapsedTimer t;
        t.start();
        const int want = row() + (forward ? 1 : -1);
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
            std::fprintf(stderr, "no state for row %d (at %d)\n", want, row());
            state.SkipWithError("no state");
            break;
        }
        if (want == rows) forward = false;
        if (want == 1) forward = true;
    }
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["max_ms"] = ms.back();
}

// Over the fake backend: the server's own share.
void BM_CommandToEchoedState(benchmark::State& state) {
    FakeRemoteBackend backend;
    backend.stops = QStringList(40, QStringLiteral("中央病院"));
    backend.current.rows = 40;
    measureRoundTrips(
        state, backend, [&] { return backend.current.row; }, 40);
}
BENCHMARK(BM_CommandToEchoedState)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

// Over the real windows on the sample route 35: the door, the step, DispData, the board's reading.
void BM_CommandToEchoedStateOnTheBoard(benchmark::State& state) {
    fbtest::OperationRig rig;
    rig.settings.FareDataDir = QStringLiteral(FB_BINARY_DIR "/samples");
    rig.board.show();
    rig.panel.show();
    fb::app::PanelRemoteBackend backend(rig.door, rig.panel, rig.board, rig.fares);
    if (!rig.door.enterRoute(QStringLiteral("35"), QStringLiteral("1")) || rig.fares.FareCount < 2) {
        state.SkipWithError("no sample route");
        return;
    }
    measureRoundTrips(
        state, backend, [&] { return rig.fares.FarePos + 1; }, rig.fares.FareCount);
}
BENCHMARK(BM_CommandToEchoedStateOnTheBoard)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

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
            if ((k * 5 + j * 7) % 13 < 5)
                p.fillRect(strip.x() + 3 * k - phase, strip.y() + 3 * j, 2, 2, QColor(255, 192, 128));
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
