// Latency of a sound from PlaySnd to the first mixed sample (also from a suspended device), MIDI
// rendering speed, mixing cost.

#include "SoundGen.h"
#include "sound/MidiRenderer.h"
#include "sound/SoundSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

const QString kSoundFont = QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");

QTemporaryDir& tmp() {
    static QTemporaryDir dir;
    return dir;
}

QString chimeFile() {
    static const QString path = [] {
        const QString p = tmp().filePath(QStringLiteral("step.wav"));
        fb::sndgen::writeWav(p, fb::sndgen::chime({{1318.5, 0.0, 0.22}, {1046.5, 0.26, 0.55}}, 1.5, 0.5));
        return p;
    }();
    return path;
}

// From the call to the audio callback's first frame of the new sound, on the real (or dummy) device.
void BM_PlaySndToFirstSample(benchmark::State& state) {
    fb::sound::SoundSystem sys;
    const QString path = chimeFile();
    const std::string voice = fb::sound::SoundSystem::alias(QStringLiteral("S1")).toStdString();
    sys.PlaySnd(path, QStringLiteral("S1"), false);  // opens the device
    if (!sys.hasDevice()) {
        state.SkipWithError("no audio device");
        return;
    }
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        sys.PlaySnd(path, QStringLiteral("S1"), false);
        while (sys.mixer().framesPlayed(voice) == 0) std::this_thread::yield();
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
}
BENCHMARK(BM_PlaySndToFirstSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// The same from a device suspended while nothing sounded: the output is opened again first.
void BM_SuspendedDeviceToFirstSample(benchmark::State& state) {
    fb::sound::SoundSystem::Options o;
    o.idleSuspendMs = 1;
    fb::sound::SoundSystem sys(o);
    const QString path = chimeFile();
    const std::string voice = fb::sound::SoundSystem::alias(QStringLiteral("S1")).toStdString();
    sys.PlaySnd(path, QStringLiteral("S1"), false);
    if (!sys.hasDevice()) {
        state.SkipWithError("no audio device");
        return;
    }
    for (auto _ : state) {
        sys.stopChannel(QStringLiteral("S1"));
        while (!sys.deviceSuspended()) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto t0 = std::chrono::steady_clock::now();
        sys.PlaySnd(path, QStringLiteral("S1"), false);
        while (sys.mixer().framesPlayed(voice) == 0) std::this_thread::yield();
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
}
BENCHMARK(BM_SuspendedDeviceToFirstSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The decoding part alone: PlaySnd of a 1.5 s chime without a device.
void BM_PlaySndDecode(benchmark::State& state) {
    fb::sound::SoundSystem::Options o;
    o.useDevice = false;
    fb::sound::SoundSystem sys(o);
    const QString path = chimeFile();
    for (auto _ : state) sys.PlaySnd(path, QStringLiteral("S1"), false);
}
BENCHMARK(BM_PlaySndDecode)->Unit(benchmark::kMillisecond);

// A 30-second tune with the synthesiser already loaded, as at every MIDI play but the first.
void BM_RenderMidi30s(benchmark::State& state) {
    fb::sound::MidiRenderer midi(kSoundFont);
    const QByteArray tune = fb::sndgen::longTune(30);
    if (!midi.load(fb::sound::kMaxMidiRate)) {
        state.SkipWithError("no soundfont");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        const fb::sound::Pcm p = midi.render(tune, 48000);
        seconds = static_cast<double>(p.frames()) / p.rate;
    }
    state.counters["audio_s"] = seconds;
}
BENCHMARK(BM_RenderMidi30s)->Unit(benchmark::kMillisecond);

// The first MIDI play: soundfont load and the render of the sample tune.
void BM_FirstMidiPlay(benchmark::State& state) {
    const QByteArray tune = fb::sndgen::sampleTune();
    for (auto _ : state) {
        fb::sound::MidiRenderer midi(kSoundFont);
        benchmark::DoNotOptimize(midi.render(tune, 48000));
    }
}
BENCHMARK(BM_FirstMidiPlay)->Unit(benchmark::kMillisecond)->Iterations(5);

// One audio callback's work: 512 frames of five voices at foreign rates into 48 kHz stereo.
void BM_MixFiveVoices(benchmark::State& state) {
    fb::sound::Mixer mixer(48000, 2);
    const int rates[] = {44100, 22050, 8000, 48000, 16000};
    const char* names[] = {"S1", "S2", "S3", "S4", "SP"};
    std::vector<float> out(512 * 2);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 5; ++i) {
            auto p = std::make_shared<fb::sound::Pcm>();
            p->samples.assign(static_cast<std::size_t>(rates[i]) * (i % 2 + 1), 0.1f);
            p->rate = rates[i];
            p->channels = i % 2 + 1;
            mixer.play(names[i], p);
        }
        state.ResumeTiming();
        mixer.mix(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixFiveVoices)->Unit(benchmark::kMicrosecond);

}  // namespace
