/*
 * Runs the say command: works out the mode and texts from the arguments, picks an engine and
 * voice, then prints readings or writes a WAV file. runSay drives it all; sayLines splits an input
 * file into texts, readingsOf spreads them over threads, and wavFile packs samples for
 * writeAtomically. Each text goes through speech::spokenForm before the voice gets it. Output and
 * messages leave through the SayIo callbacks, and the return value is the exit status: 0 for
 * success, 1 for a failure, 2 for wrong usage.
 */
#include "Say.h"

#include "Hy3Csv.h"
#include "Output.h"
#include "base/Cp932.h"
#include "speech/SpokenText.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <thread>

namespace fb::hy3tool {

const char kSayUsage[] =
    "usage: hy3 say --reading TEXT... | hy3 say -f FILE | hy3 say -o OUT.wav TEXT | hy3 say --engine";

namespace {

// Passed to reading and synthesize; being const, it stays false for the whole run and the worker
// threads can share it.
const std::atomic<bool> kGoOn{false};

// Appends the low bytes of v, lowest first, as WAV fields need: 36 in 4 bytes becomes 24 00 00 00
// in hex.
void putLe(QByteArray& b, quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += char((v >> (8 * i)) & 0xff);
}

}  // namespace

QStringList sayLines(const QByteArray& bytes) {
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(b);
    // One bad UTF-8 sequence switches the whole file to CP932; the two are not mixed by line.
    if (utf8.hasError()) text = base::cp932::decode(b);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line end leaves one empty piece after it. Only that one goes: "a\n\n" still gives a
    // and an empty line, and an empty file gives no lines.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

QByteArray wavFile(const speech::Pcm& pcm) {
    // The header needs usable values even when pcm has none, so the fallbacks are one channel and
    // 48000.
    const int channels = std::max(pcm.channels, 1);
    const int rate = pcm.rate > 0 ? pcm.rate : 48000;
    QByteArray data;
    data.reserve(qsizetype(pcm.samples.size() * 2));
    for (float s : pcm.samples) {
        const float c = std::clamp(s, -1.0f, 1.0f);
        // Full scale maps to 32767 and -32767. The cast through quint16 keeps the two's complement
        // bits, so -1 is stored as FF FF.
        putLe(data, quint32(quint16(qint16(std::lround(c * 32767.0f)))), 2);
    }
    QByteArray w = "RIFF";
    // The size counts what follows this field: 4 bytes for WAVE, 24 for the fmt chunk and 8 for
    // the data chunk's head make 36, plus the samples.
    putLe(w, quint32(36 + data.size()), 4);
    w += "WAVEfmt ";
    putLe(w, 16, 4);
    putLe(w, 1, 2);
    putLe(w, quint32(channels), 2);
    putLe(w, quint32(rate), 4);
    // Bytes per second, then bytes per frame: mono at 48000 gives 96000 and 2.
    putLe(w, quint32(rate * channels * 2), 4);
    putLe(w, quint32(channels * 2), 2);
    putLe(w, 16, 2);
    w += "data";
    putLe(w, quint32(data.size()), 4);
    return w + data;
}

// For texts A, B, A only A and B are read, and index puts the results back as A, B, A.
std::vector<jtalk::Reading> readingsOf(const jtalk::OpenJTalkSynthesizer& voice, const QStringList& texts) {
    QStringList distinct;
    QHash<QString, qsizetype> index;
    for (const QString& t : texts)
        if (!index.contains(t)) {
            index.insert(t, distinct.size());
            distinct << t;
        }
    // Sized before the threads start, so elements stay in place. Each i is handed out once by
    // next, so no two threads write the same element and no lock is needed.
    std::vector<jtalk::Reading> done(size_t(distinct.size()));
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        for (qsizetype i = next++; i < distinct.size(); i = next++)
            done[size_t(i)] = voice.reading(speech::spokenForm(distinct[i]), kGoOn);
    };
    std::vector<std::thread> workers;
    // Counts from 1 because the calling thread runs work as well.
    for (int w = 1; w < std::min<qsizetype>(jtalk::kMaxProcesses, distinct.size()); ++w) workers.emplace_back(work);
    work();
    for (std::thread& t : workers) t.join();
    std::vector<jtalk::Reading> out;
    out.reserve(size_t(texts.size()));
    for (const QString& t : texts) out.push_back(done[size_t(index.value(t))]);
    return out;
}

int runSay(const QStringList& args, const SayIo& io, const QString& chosenVoice, const jtalk::Lookup& lookup) {
    auto usage = [&] {
        io.err(QString::fromUtf8(kSayUsage));
        return 2;
    };
    if (args.isEmpty()) return usage();
    const QString mode = args[0];
    // Chosen before the mode is looked at, since --engine must describe an unusable choice too.
    const jtalk::EngineChoice choice = jtalk::chooseEngine(chosenVoice, lookup);
    if (mode == QLatin1String("--engine")) {
        if (args.size() != 1) return usage();
        if (choice.usable() && !choice.note.isEmpty()) io.err(QStringLiteral("hy3: %1").arg(choice.note));
        return io.out(jtalk::describeEngine(choice) + QLatin1Char('\n')) ? 0 : 1;
    }

    QStringList texts;
    QString wavPath;
    if (mode == QLatin1String("--reading")) {
        if (args.size() < 2) return usage();
        texts = args.mid(1);
    } else if (mode == QLatin1String("-f")) {
        if (args.size() != 2) return usage();
        QFile f(args[1]);
        if (!f.open(QIODevice::ReadOnly)) {
            io.err(QStringLiteral("hy3: %1: 開けません (%2)").arg(args[1], f.errorString()));
            return 1;
        }
        if (f.size() > kMaxSayFileBytes) {
            io.err(QStringLiteral("hy3: %1: 大きすぎます (読むのは %2 バイトまで)").arg(args[1]).arg(kMaxSayFileBytes));
            return 1;
        }
        texts = sayLines(f.read(kMaxSayFileBytes + 1));
        if (texts.size() > kMaxSayLines) {
            io.err(QStringLiteral("hy3: %1: 行が多すぎます (読むのは %2 行まで)").arg(args[1]).arg(kMaxSayLines));
            return 1;
        }
    } else if (mode == QLatin1String("-o")) {
        if (args.size() != 3) return usage();
        wavPath = args[1];
        texts = {args[2]};
    } else {
        return usage();
    }

    // Comes after the argument checks, so wrong usage returns 2 even without an engine. The voice
    // is dereferenced below only once this has passed. note holds the reason here, but a mere
    // remark when the choice is usable.
    if (!choice.usable()) {
        io.err(QStringLiteral("hy3: Open JTalk の声で読めません: %1").arg(choice.note));
        return 1;
    }
    if (!choice.note.isEmpty()) io.err(QStringLiteral("hy3: %1").arg(choice.note));
    const jtalk::OpenJTalkSynthesizer voice(choice.installation, *choice.voice, lookup.timeoutMs);

    if (!wavPath.isEmpty()) {
        const speech::Synthesis s = voice.synthesize(speech::spokenForm(texts[0]), {}, kGoOn);
        if (!s.error.isEmpty()) {
            io.err(QStringLiteral("hy3: %1").arg(s.error));
            return 1;
        }
        // Nothing is written until synthesis has succeeded, so a failure there leaves an older
        // file alone.
        const QString e = writeAtomically(wavPath, wavFile(s.pcm));
        if (!e.isEmpty()) {
            io.err(QStringLiteral("hy3: %1: 書き込めません (%2)").arg(wavPath, e));
            return 1;
        }
        return 0;
    }

    // One output line per input line, whatever happens to one of them.
    int status = 0;
    const std::vector<jtalk::Reading> readings = readingsOf(voice, texts);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const jtalk::Reading& r = readings[size_t(i)];
        if (!r.error.isEmpty()) {
            io.err(texts.size() > 1 ? QStringLiteral("hy3: %1 行目: %2").arg(i + 1).arg(r.error)
                                    : QStringLiteral("hy3: %1").arg(r.error));
            // The failure is remembered while the remaining lines are still printed.
            status = 1;
        }
        if (!io.out(r.kana + QLatin1Char('\n'))) return 1;
    }
    return status;
}

}  // namespace fb::hy3tool
