// From a press of the tape's 送り to the first audible sample leaving the mixer, with the real
// speech engine, for a short announcement and a long one. The mixer is pulled by a thread that
// stands in for the audio device (512 frames at 48 kHz a period, as the program asks of SDL), so
// the figure covers the reading, the synthesis, the hand-over to the sound channel and the mixing.
//   bench_tape_speech --benchmark_filter=FirstSound
// Argument "stream" 1 is the program's way (the sound plays while it is made); 0 hands the whole
// announcement over once it is made, for comparison.

#include "announce/AnnouncementTape.h"
#include "announce/JapaneseSpeech.h"
#include "announce/LazySpeech.h"
#include "base/Cp932.h"
#include "base/SoundPlayer.h"
#include "sound/Mixer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

const QString kSentence = QStringLiteral("次は、市役所前です。お降りの方は、ボタンでお知らせください。");

QString announcement(int characters) {
    QString t;
    while (t.size() < characters) t += kSentence;
    return t.left(characters);
}

// No chime is set; the sound channels are not part of this measurement.
struct NoSound final : fb::base::SoundPlayer {
    void PlaySnd(const QString&, const QString&, bool) override {}
};

// The audio device: pulls a period from the mixer every period, in real time, and notes when the
// first sample above -60 dBFS comes out.
class FakeDevice {
public:
    static constexpr int kRate = 48000;
    static constexpr int kPeriod = 512;

    explicit FakeDevice(fb::sound::Mixer& m) : mixer_(m), thread_([this] { run(); }) {}
    ~FakeDevice() {
        quit_ = true;
        thread_.join();
    }
    void arm() {
        heard_ = false;
        armed_ = true;
    }
    bool heard() const { return heard_; }
    Clock::time_point heardAt() const { return heardAt_; }

private:
    void run() {
        std::vector<float> buf(kPeriod * 2);
        auto next = Clock::now();
        const auto period = std::chrono::nanoseconds(1000000000LL * kPeriod / kRate);
        while (!quit_) {
            const auto at = Clock::now();
            mixer_.mix(buf.data(), kPeriod);
            if (armed_ && !heard_) {
                for (int i = 0; i < kPeriod; ++i)
                    if (std::fabs(buf[static_cast<size_t>(2 * i)]) > 0.001f) {
                        heardAt_ = at + std::chrono::nanoseconds(1000000000LL * i / kRate);
                        armed_ = false;
                        heard_ = true;
                        break;
                    }
            }
            next += period;
            std::this_thread::sleep_until(next);
        }
    }

    fb::sound::Mixer& mixer_;
    std::atomic<bool> quit_{false};
    std::atomic<bool> armed_{false};
    std::atomic<bool> heard_{false};
    Clock::time_point heardAt_{};
    std::thread thread_;
};

struct Rig {
    QTemporaryDir dir;
    QTemporaryDir home;
    fb::settings::SettingsRecord settings;
    NoSound sound;
    fb::sound::Mixer mixer{FakeDevice::kRate, 2};
    std::unique_ptr<FakeDevice> device;
    std::unique_ptr<fb::announce::AnnouncementTape> tape;

    bool make(int characters, bool stream, bool lazy = false) {
        if (!dir.isValid() || !home.isValid()) return false;
        QFile f(QDir(dir.path()).filePath(QStringLiteral("35tp.csv")));
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write(fb::base::cp932::encode(QStringLiteral("\"%1\",0,0\r\n").arg(announcement(characters))).bytes);
        f.close();
        settings.select(fb::settings::OptionButton::PreAnnounceByFlag);
        // Wired as the program wires it to its sound channels.
        fb::announce::PcmSink sink;
        sink.playPcm = [this](const QString& ch, std::vector<float> samples, int rate, int channels) {
            auto p = std::make_shared<fb::sound::Pcm>();
            p->samples = std::move(samples);
            p->rate = rate;
            p->channels = channels;
            mixer.play(ch.toStdString(), std::move(p));
        };
        sink.stopChannel = [this](const QString& ch) { mixer.stop(ch.toStdString()); };
        sink.isPlaying = [this](const QString& ch) { return mixer.isPlaying(ch.toStdString()); };
        if (stream)
            sink.openStream = [this](const QString& ch, int rate, int channels) {
                auto s = std::make_shared<fb::sound::PcmStream>(rate, channels);
                mixer.play(ch.toStdString(), s);
                fb::announce::PcmStreamWriter w;
                w.append = [s](std::vector<float> v) { return s->append(std::move(v)); };
                w.close = [s] { s->close(); };
                return w;
            };
        fb::announce::JapaneseSpeech::Options o;
        o.settingsFile = home.filePath(QStringLiteral("speech.ini"));
        tape = std::make_unique<fb::announce::AnnouncementTape>(settings, sound);
        if (lazy)  // as the program starts it: made by the first announcement
            tape->InitTape(std::make_unique<fb::announce::LazySpeech>(
                [sink, o](QString* error) -> std::unique_ptr<fb::speech::SpeechEngine> {
                    return fb::announce::JapaneseSpeech::create(sink, o, error);
                }));
        else
            tape->InitTape(fb::announce::JapaneseSpeech::create(std::move(sink), o));
        device = std::make_unique<FakeDevice>(mixer);
        return tape->TapeAvailable();
    }
};

void BM_ForwardToFirstSound(benchmark::State& state) {
    Rig rig;
    const bool lazy = state.range(2) != 0;
    if (!rig.make(static_cast<int>(state.range(0)), state.range(1) != 0, lazy)) {
        state.SkipWithError("no speech engine");
        return;
    }
    for (auto _ : state) {
        rig.tape->LoadTapeData(rig.dir.path(), QStringLiteral("35"));
        rig.device->arm();
        const auto t0 = Clock::now();
        rig.tape->cmdTapeNextClick();
        // This thread is the UI thread: it goes on running events while the sound is on its way.
        while (!rig.device->heard()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QThread::usleep(100);
        }
        state.SetIterationTime(std::chrono::duration<double>(rig.device->heardAt() - t0).count());
        rig.tape->StopTape();
        QCoreApplication::processEvents();
    }
}
// lazy 1: the first announcement of a program whose speech engine is not yet started, as at every
// start (one iteration; run alone, --benchmark_filter=lazy:1, so that nothing started the speech
// library before it).
BENCHMARK(BM_ForwardToFirstSound)
    ->ArgNames({"chars", "stream", "lazy"})
    ->Args({30, 1, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForwardToFirstSound)
    ->ArgNames({"chars", "stream", "lazy"})
    ->Args({30, 1, 0})
    ->Args({400, 1, 0})
    ->Args({30, 0, 0})
    ->Args({400, 0, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
