// From a 送り press to the first synthesised sample (and to the sound reaching the player) for a
// 30-character announcement with kanji, with the real speech engine.

#include "announce/AnnouncementTape.h"
#include "announce/JapaneseSpeech.h"
#include "base/Cp932.h"
#include "base/SoundPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

const QString kText = QStringLiteral("次は、市役所前です。お降りの方は、ボタンでお知らせください。");

// No chime is set; the sound channels are not part of this measurement.
struct NoSound final : fb::SoundPlayer {
    void PlaySnd(const QString&, const QString&, bool) override {}
};

struct FirstSample {
    std::mutex mutex;
    std::condition_variable cv;
    bool seen = false;
    Clock::time_point at;
    void mark() {
        const std::lock_guard lock(mutex);
        if (seen) return;
        seen = true;
        at = Clock::now();
        cv.notify_all();
    }
};

struct Rig {
    QTemporaryDir dir;
    fb::SettingsRecord settings;
    NoSound sound;
    FirstSample first;
    bool played = false;
    std::unique_ptr<fb::AnnouncementTape> tape;

    bool make() {
        if (!dir.isValid()) return false;
        QFile f(QDir(dir.path()).filePath(QStringLiteral("35tp.csv")));
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write(fb::cp932::encode(QStringLiteral("\"%1\",0,0\r\n").arg(kText)).bytes);
        f.close();
        settings.select(fb::OptionButton::PreAnnounceByFlag);
        fb::PcmSink sink;
        sink.playPcm = [this](const QString&, std::vector<float>, int, int) { played = true; };
        sink.stopChannel = [](const QString&) {};
        sink.isPlaying = [this](const QString&) { return played; };
        fb::JapaneseSpeech::Options o;
        o.settingsOrganization = QStringLiteral("fareboard-bench");
        o.onFirstSamples = [this] { first.mark(); };
        tape = std::make_unique<fb::AnnouncementTape>(settings, sound);
        tape->InitTape(fb::JapaneseSpeech::create(std::move(sink), o));
        return tape->TapeAvailable();
    }
};

void BM_ForwardToFirstSample(benchmark::State& state) {
    Rig rig;
    if (!rig.make()) {
        state.SkipWithError("no speech engine");
        return;
    }
    for (auto _ : state) {
        rig.tape->LoadTapeData(rig.dir.path(), QStringLiteral("35"));
        {
            const std::lock_guard lock(rig.first.mutex);
            rig.first.seen = false;
        }
        const auto t0 = Clock::now();
        rig.tape->cmdTapeNextClick();
        std::unique_lock lock(rig.first.mutex);
        rig.first.cv.wait(lock, [&] { return rig.first.seen; });
        state.SetIterationTime(std::chrono::duration<double>(rig.first.at - t0).count());
        lock.unlock();
        rig.tape->StopTape();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ForwardToFirstSample)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ForwardToPlayback(benchmark::State& state) {
    Rig rig;
    if (!rig.make()) {
        state.SkipWithError("no speech engine");
        return;
    }
    for (auto _ : state) {
        rig.tape->LoadTapeData(rig.dir.path(), QStringLiteral("35"));
        rig.played = false;
        const auto t0 = Clock::now();
        rig.tape->cmdTapeNextClick();
        while (!rig.played) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QThread::usleep(50);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        rig.tape->StopTape();
    }
}
BENCHMARK(BM_ForwardToPlayback)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
