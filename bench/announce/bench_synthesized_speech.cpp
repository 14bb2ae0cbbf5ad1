// The Japanese voice as the program wires it (a synthesizer behind SynthesizedSpeech, its cache, the
// tape and the sound system with SDL's dummy driver, whose thread pulls the mixer in real time).
//
//   Forward: from a press of the tape's 送り to the first sample of the line's speech leaving the
//     mixer for the device. cached 1: every line was made ahead and kept; cached 0: the route was
//     set just now with lines never made before (the lines ahead are being made as the press comes).
//     No chime is set: a chime's length is the user's, and the speech follows it. synthesizer 1 is
//     espeak-ng slowed to Open JTalk's pace (a process start and 0.03 of real time), where a long
//     line's first piece is what is waited for.
//   Synthesis: the time a synthesizer takes per second of speech it makes, over typical lines
//     (counter "per_second_of_speech"; 0.1 is a tenth of real time).
//   FirstForward: the first press of a voice never used, which makes the synthesizer.
//   CacheFind: reading one kept entry back (open, read, checksum, conversion) for a typical line,
//     a 400-character line kept whole (as before lines were kept in pieces) and the first piece of it.
//   TapeCache: a 300-row tape made ahead into an empty cache: the bytes it holds then and the time
//     the making took.
//
//   bench_synthesized_speech [--benchmark_filter=BM_Forward|FirstForward|Synthesis|TapeCache]
// Another synthesizer is measured the same way by one more entry of kSynthesizers.

#include "announce/AnnouncementTape.h"
#include "announce/EspeakSynthesizer.h"
#include "announce/SynthesizedSpeech.h"
#include "base/Cp932.h"
#include "sound/SoundSystem.h"
#include "speech/SpeechPieces.h"
#include "speech/SynthesisCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using fb::announce::SynthesizedSpeech;

struct NamedSynthesizer {
    const char* name;
    std::function<std::shared_ptr<const fb::speech::Synthesizer>(QString* error)> make;
};

// espeak-ng's sound made at the pace of Open JTalk as measured here: a process started for each
// text (about 40 ms) and 0.03 of real time for the speech, slept on the worker (called off at once).
class PacedSynthesizer final : public fb::speech::Synthesizer {
public:
    static constexpr auto kStart = std::chrono::milliseconds(40);
    static constexpr double kPerSecondOfSpeech = 0.03;

    explicit PacedSynthesizer(std::shared_ptr<const fb::speech::Synthesizer> inner) : inner_(std::move(inner)) {}
    QString identity() const override { return QStringLiteral("paced:") + inner_->identity(); }
    QString language() const override { return inner_->language(); }
    fb::speech::Synthesis synthesize(const QString& text, const fb::speech::VoiceTuning& tuning,
                                     const std::atomic<bool>& cancel) const override {
        const auto t0 = Clock::now();
        fb::speech::Synthesis s = inner_->synthesize(text, tuning, cancel);
        const double seconds =
            s.pcm.rate > 0 ? static_cast<double>(s.pcm.samples.size()) / s.pcm.channels / s.pcm.rate : 0;
        const auto until =
            t0 + kStart +
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds * kPerSecondOfSpeech));
        while (Clock::now() < until) {
            if (cancel.load()) {
                s.pcm = {};
                s.cancelled = true;
                return s;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return s;
    }

private:
    std::shared_ptr<const fb::speech::Synthesizer> inner_;
};

// The synthesizers measured; the first is the program's Japanese voice.
const NamedSynthesizer kSynthesizers[] = {
    {"espeak-ng:ja", [](QString* e) { return fb::announce::EspeakSynthesizer::japanese(e); }},
    {"paced like open_jtalk",
     [](QString* e) -> std::shared_ptr<const fb::speech::Synthesizer> {
         std::shared_ptr<const fb::speech::Synthesizer> inner = fb::announce::EspeakSynthesizer::japanese(e);
         if (!inner) return nullptr;
         return std::make_shared<PacedSynthesizer>(std::move(inner));
     }},
};

// Stop names made of common parts, so that a long tape has as many different lines as rows.
QString stopName(int i) {
    static const char* const first[] = {"市役所", "中央", "本町", "港", "駅前", "県立病院", "東",   "西",
                                        "南",     "北",   "新",   "旭", "栄",   "緑が丘",   "若葉", "桜"};
    static const char* const second[] = {"前", "一丁目", "二丁目", "三丁目", "通り",   "入口", "団地",     "公園",
                                         "橋", "北口",   "南口",   "中学校", "小学校", "車庫", "センター", "神社"};
    return QString::fromUtf8(first[i % 16]) + QString::fromUtf8(second[(i / 16) % 16]) +
           (i >= 256 ? QString::number(i / 256 + 1) : QString());
}

QString line(int i) {
    switch (i % 3) {
    case 0: return QStringLiteral("次は、%1です。").arg(stopName(i));
    case 1: return QStringLiteral("次は、%1です。お降りの方は、ボタンでお知らせください。").arg(stopName(i));
    default:
        return QStringLiteral("%1です。%2へおいでの方は、こちらでお降りください。").arg(stopName(i), stopName(i + 7));
    }
}

bool writeTape(const QString& folder, const QString& route, const QStringList& lines) {
    QFile f(QDir(folder).filePath(route + QStringLiteral("tp.csv")));
    if (!f.open(QIODevice::WriteOnly)) return false;
    QString text;
    for (const QString& l : lines) text += QStringLiteral("\"%1\",0,0\r\n").arg(l);
    return f.write(fb::base::cp932::encode(text).bytes) > 0;
}

// Notes when the first frame of the speech channel leaves the mixer, looking from a thread of its own.
class FirstFrame {
public:
    explicit FirstFrame(fb::sound::Mixer& m) : mixer_(m), thread_([this] { run(); }) {}
    ~FirstFrame() {
        quit_ = true;
        thread_.join();
    }
    void arm() {
        heard_ = false;
        armed_ = true;
    }
    bool heard() const { return heard_; }
    Clock::time_point at() const { return at_; }

private:
    void run() {
        const std::string voice = fb::sound::SoundSystem::alias(fb::sound::SoundSystem::speechChannel()).toStdString();
        while (!quit_) {
            if (armed_ && mixer_.framesPlayed(voice) > 0) {
                at_ = Clock::now();
                armed_ = false;
                heard_ = true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
    fb::sound::Mixer& mixer_;
    std::atomic<bool> quit_{false};
    std::atomic<bool> armed_{false};
    std::atomic<bool> heard_{false};
    Clock::time_point at_{};
    std::thread thread_;
};

struct Rig {
    QTemporaryDir dir;
    fb::settings::SettingsRecord settings;
    fb::sound::SoundSystem sound;
    std::shared_ptr<fb::speech::SynthesisCache> cache;
    SynthesizedSpeech* engine = nullptr;
    std::unique_ptr<fb::announce::AnnouncementTape> tape;
    std::unique_ptr<FirstFrame> first;
    Clock::time_point handed{};  // when the engine last gave the sound system a sound (UI thread)
    double handover = 0;         // the last press: the part of its wait before that

    // lazy: the synthesizer is made by the engine at its first need, as in the program.
    bool make(const NamedSynthesizer& synth, QString* why, bool lazy = false) {
        if (!dir.isValid()) return false;
        settings.select(fb::settings::OptionButton::PreAnnounceByFlag);
        cache = std::make_shared<fb::speech::SynthesisCache>(dir.filePath(QStringLiteral("cache")));
        fb::announce::PcmSink sink;
        sink.playPcm = [this](const QString& ch, std::vector<float> samples, int rate, int channels) {
            handed = Clock::now();
            sound.playPcm(ch, std::move(samples), rate, channels);
        };
        sink.stopChannel = [this](const QString& ch) { sound.stopChannel(ch); };
        sink.isPlaying = [this](const QString& ch) { return sound.isPlaying(ch); };
        sink.openStream = [this](const QString& ch, int rate, int channels) {
            handed = Clock::now();
            const std::shared_ptr<fb::sound::PcmStream> stream = sound.openStream(ch, rate, channels);
            fb::announce::PcmStreamWriter w;
            w.append = [stream](std::vector<float> samples) { return stream->append(std::move(samples)); };
            w.close = [stream] { stream->close(); };
            return w;
        };
        SynthesizedSpeech::Options o;
        o.channel = fb::sound::SoundSystem::speechChannel();
        o.cache = cache;
        o.voiceStore.file = dir.filePath(QStringLiteral("speech.ini"));
        std::unique_ptr<SynthesizedSpeech> e;
        if (lazy) {
            e = std::make_unique<SynthesizedSpeech>(std::move(sink), synth.make, o);
        } else {
            const std::shared_ptr<const fb::speech::Synthesizer> s = synth.make(why);
            if (!s) return false;
            e = std::make_unique<SynthesizedSpeech>(std::move(sink), s, o);
        }
        engine = e.get();
        tape = std::make_unique<fb::announce::AnnouncementTape>(settings, sound);
        tape->InitTape(std::move(e));
        // The device is opened by the first sound, as at a program's first chime.
        sound.playPcm(QStringLiteral("S1"), std::vector<float>(480, 0.0f), 48000, 1);
        first = std::make_unique<FirstFrame>(sound.mixer());
        return tape->TapeAvailable() && sound.hasDevice();
    }
    bool waitPrepared(int ms) {
        QElapsedTimer t;
        t.start();
        while (engine->preparing()) {
            if (t.elapsed() > ms) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::usleep(500);
        }
        return true;
    }
    // Runs events for a while.
    void idle(std::chrono::microseconds d) {
        const auto until = Clock::now() + d;
        while (Clock::now() < until) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QThread::usleep(100);
        }
    }
    // One press; the time to the first frame of its speech.
    double press() {
        first->arm();
        const auto t0 = Clock::now();
        tape->cmdTapeNextClick();
        // This thread is the UI thread: it runs events while the sound is on its way.
        while (!first->heard()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QThread::usleep(50);
        }
        const double s = std::chrono::duration<double>(first->at() - t0).count();
        handover = std::chrono::duration<double>(handed - t0).count();
        tape->StopTape();
        QCoreApplication::processEvents();
        return s;
    }
};

// A line of about chars characters (0: the tape's own, short and long alike).
QString lineOf(int i, int chars) {
    if (chars == 0) return line(i);
    QString t;
    for (int k = 0; t.size() < chars; ++k) t += line(i + 7 * k);
    return t.left(chars);
}

void BM_Forward(benchmark::State& state) {
    const bool cached = state.range(0) != 0;
    const int chars = static_cast<int>(state.range(1));
    const NamedSynthesizer& named = kSynthesizers[state.range(2)];
    state.SetLabel(named.name);
    Rig rig;
    QString why;
    if (!rig.make(named, &why)) {
        state.SkipWithError(why.isEmpty() ? "no sound device" : qPrintable(why));
        return;
    }
    const QString folder = rig.dir.path();
    int round = 0;
    double worst = 0;
    double handoverWorst = 0;
    double handoverSum = 0;
    int presses = 0;
    std::mt19937 random(35);
    std::uniform_int_distribution<int> phase(0, 20000);
    if (cached) {
        QStringList lines;
        for (int i = 0; i < 30; ++i) lines << lineOf(i, chars);
        writeTape(folder, QStringLiteral("35"), lines);
        rig.tape->LoadTapeData(folder, QStringLiteral("35"));
        if (!rig.waitPrepared(120000)) {
            state.SkipWithError("the lines were not made ahead");
            return;
        }
    }
    for (auto _ : state) {
        if (!cached) {
            // A route never heard before, set just now: its lines are being made ahead.
            state.PauseTiming();
            QStringList lines;
            for (int i = 0; i < 30; ++i) lines << lineOf(1000 + 30 * round + i, chars);
            ++round;
            writeTape(folder, QStringLiteral("35"), lines);
            rig.tape->LoadTapeData(folder, QStringLiteral("35"));
            state.ResumeTiming();
        } else if (rig.tape->GetTapePos() >= rig.tape->GetTapeCount()) {
            rig.tape->LoadTapeData(folder, QStringLiteral("35"));
        }
        // The press comes at any moment of the device's period, not just after the last sound.
        state.PauseTiming();
        rig.idle(std::chrono::microseconds(phase(random)));
        state.ResumeTiming();
        const double took = rig.press();
        if (qEnvironmentVariableIsSet("FB_BENCH_TRACE"))
            fprintf(stderr, "%d %.2f ms\n", rig.tape->GetTapePos(), took * 1000);
        worst = std::max(worst, took);
        handoverWorst = std::max(handoverWorst, rig.handover);
        handoverSum += rig.handover;
        ++presses;
        state.SetIterationTime(took);
    }
    state.counters["worst_ms"] = worst * 1000;
    // The engine's own share (press to the sound handed to the sound system); the rest is the device's.
    state.counters["handover_ms"] = presses > 0 ? handoverSum / presses * 1000 : 0;
    state.counters["handover_worst_ms"] = handoverWorst * 1000;
}
BENCHMARK(BM_Forward)
    ->ArgNames({"cached", "chars", "synthesizer"})
    ->Args({1, 0, 0})
    ->Args({0, 0, 0})
    ->Args({1, 400, 0})
    ->Args({0, 400, 0})
    ->Args({1, 400, 1})
    ->Args({0, 0, 1})
    ->Args({0, 400, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The first press of a program whose voice was never used: the synthesizer (the speech library, the
// voice and the reading dictionary) is made by that press, on the engine's worker. One iteration; run
// alone (--benchmark_filter=FirstForward) so that nothing started the speech library before it.
void BM_FirstForward(benchmark::State& state) {
    for (auto _ : state) {
        Rig rig;
        QString why;
        if (!rig.make(kSynthesizers[0], &why, true)) {
            state.SkipWithError("no sound device");
            return;
        }
        writeTape(rig.dir.path(), QStringLiteral("35"), {line(1)});
        rig.tape->LoadTapeData(rig.dir.path(), QStringLiteral("35"));
        state.SetIterationTime(rig.press());
    }
}
BENCHMARK(BM_FirstForward)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Synthesis(benchmark::State& state) {
    const NamedSynthesizer& named = kSynthesizers[state.range(0)];
    state.SetLabel(named.name);
    QString why;
    const std::shared_ptr<const fb::speech::Synthesizer> s = named.make(&why);
    if (!s) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    const std::atomic<bool> never{false};
    double speech = 0;
    int i = 0;
    for (auto _ : state) {
        const fb::speech::Synthesis out = s->synthesize(line(i++ % 300), {}, never);
        if (out.pcm.rate > 0) speech += static_cast<double>(out.pcm.samples.size()) / out.pcm.channels / out.pcm.rate;
    }
    state.counters["speech_seconds"] = speech;
    state.counters["per_second_of_speech"] =
        benchmark::Counter(speech, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Synthesis)
    ->DenseRange(0, static_cast<int>(std::size(kSynthesizers)) - 1)
    ->ArgName("synthesizer")
    ->Unit(benchmark::kMillisecond);

void BM_CacheFind(benchmark::State& state) {
    QString why;
    const std::shared_ptr<const fb::speech::Synthesizer> s = kSynthesizers[0].make(&why);
    QTemporaryDir dir;
    if (!s || !dir.isValid()) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    fb::speech::SynthesisCache cache(dir.filePath(QStringLiteral("cache")));
    const QString long400 = lineOf(3, 400);
    const QString text = state.range(0) == 0   ? line(1)
                         : state.range(0) == 1 ? long400
                                               : fb::speech::speechPieces(long400).front();
    const std::atomic<bool> never{false};
    const QByteArray key = fb::speech::SynthesisCache::keyOf(s->identity(), {}, text);
    if (!cache.store(key, s->synthesize(text, {}, never).pcm)) {
        state.SkipWithError("cannot keep the entry");
        return;
    }
    double worst = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::optional<fb::speech::Pcm> pcm = cache.find(key);
        const double took = std::chrono::duration<double>(Clock::now() - t0).count();
        worst = std::max(worst, took);
        if (!pcm) state.SkipWithError("the entry is gone");
        benchmark::DoNotOptimize(pcm);
    }
    state.SetLabel(state.range(0) == 0 ? "typical line" : state.range(0) == 1 ? "400 characters whole" : "first piece");
    state.counters["entry_KiB"] = static_cast<double>(cache.totalBytes()) / 1024;
    state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_CacheFind)->DenseRange(0, 2)->ArgName("line")->Unit(benchmark::kMillisecond);

void BM_TapeCache(benchmark::State& state) {
    for (auto _ : state) {
        Rig rig;
        QString why;
        if (!rig.make(kSynthesizers[0], &why)) {
            state.SkipWithError(qPrintable(why));
            return;
        }
        QStringList lines;
        for (int i = 0; i < 300; ++i) lines << line(i);
        writeTape(rig.dir.path(), QStringLiteral("35"), lines);
        QElapsedTimer t;
        t.start();
        rig.tape->LoadTapeData(rig.dir.path(), QStringLiteral("35"));
        if (!rig.waitPrepared(600000)) {
            state.SkipWithError("the lines were not made ahead");
            return;
        }
        state.SetIterationTime(static_cast<double>(t.elapsed()) / 1000);
        const qint64 bytes = rig.cache->totalBytes();
        state.counters["cache_MiB"] = static_cast<double>(bytes) / (1 << 20);
        state.counters["per_row_KiB"] = static_cast<double>(bytes) / 1024 / 300;
        state.counters["bound_MiB"] = static_cast<double>(rig.cache->maxBytes()) / (1 << 20);
    }
}
BENCHMARK(BM_TapeCache)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
