/*
 * Computes bell tones and a key beep as float samples, stores them as mono WAV, and encodes note
 * lists byte by byte as MIDI files. writeAll() produces the sample set: it builds the waves with
 * chime() and keyBeep(), saves them through writeWav() and adds the tune from sampleTune(). The
 * tune functions only compose notes and leave the encoding to smf(). No state is kept between
 * calls.
 */
#include "SoundGen.h"

#include <QDir>
#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fb::sndgen {

// Strikes are summed in double precision and scaled at the end, so only the ratios between their
// amp values matter. One that starts past the end adds nothing; start times must not be negative,
// as they become unsigned indices.
std::vector<float> chime(const std::vector<Strike>& strikes, double seconds, double peak) {
    const auto n = static_cast<std::size_t>(seconds * kRate);
    std::vector<double> acc(n, 0.0);
    // A vibraphone-like bar: the fundamental, a weak octave and a fourth partial that dies fast.
    struct Partial {
        // decayScale shortens the strike's decay: at 0.6 s the fourth partial falls to 1/e in 0.09
        // s.
        double ratio, amp, decayScale;
    };
    const Partial partials[] = {{1.0, 1.0, 1.0}, {2.0, 0.18, 0.6}, {3.0, 0.05, 0.4}, {4.0, 0.22, 0.15}};
    for (const Strike& s : strikes) {
        const auto first = static_cast<std::size_t>(s.at * kRate);
        for (std::size_t i = first; i < n; ++i) {
            const double t = static_cast<double>(i - first) / kRate;
            // Raised-cosine rise, 0.5 at 2 ms and 1 from 4 ms, so the strike does not begin with a
            // click.
            const double attack = t < 0.004 ? 0.5 - 0.5 * std::cos(std::numbers::pi * t / 0.004) : 1.0;
            double v = 0;
            for (const Partial& p : partials) {
                // A partial at or above 22050 Hz, half the sample rate, would fold back as a false
                // lower tone.
                if (s.freq * p.ratio >= kRate / 2.0) continue;
                v += p.amp * std::exp(-t / (s.decay * p.decayScale)) *
                     std::sin(2 * std::numbers::pi * s.freq * p.ratio * t);
            }
            acc[i] += s.amp * attack * v;
        }
    }
    // A short fade so the file never ends on a step.
    const std::size_t fade = std::min<std::size_t>(n, kRate / 50);
    for (std::size_t i = 0; i < fade; ++i) acc[n - 1 - i] *= static_cast<double>(i) / fade;
    double top = 0;
    for (double v : acc) top = std::max(top, std::fabs(v));
    std::vector<float> out(n);
    // top is 0 when there are no strikes; the result is then silence and not a division by zero.
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(top > 0 ? acc[i] * peak / top : 0.0);
    return out;
}

std::vector<float> keyBeep() {
    const double seconds = 0.07;
    const auto n = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The lowest of three lines: up over 2 ms, level at 1, down over the last 20 ms.
        const double env = std::min({1.0, t / 0.002, (seconds - t) / 0.02});
        const double v = std::sin(2 * std::numbers::pi * 2000 * t) + 0.2 * std::sin(2 * std::numbers::pi * 6000 * t);
        // a click at the press
        const double click = t < 0.003 ? 0.6 * std::exp(-t / 0.0007) : 0.0;
        // The sines sum to 1.2 at most, hence the division. Tone (0.3) and click (0.18) together
        // stay within 0.48, so no scaling pass is needed.
        out[i] = static_cast<float>(0.3 * env * v / 1.2 + click * 0.3);
    }
    return out;
}

bool writeWav(const QString& path, const std::vector<float>& samples, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!f) return false;
    const sf_count_t n = static_cast<sf_count_t>(samples.size());
    const bool ok = sf_writef_float(f, samples.data(), n) == n;
    // Closes the file even after a short write; closing can fail too, so both results count.
    return sf_close(f) == 0 && ok;
}

namespace {

// MIDI variable-length number: seven bits a byte, high part first, top bit set on all but the last
// byte. buf fills from the low end and is emitted backwards: 240 gives 81 70 in hex.
void varLen(QByteArray& out, std::uint32_t v) {
    unsigned char buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    while ((v >>= 7) != 0) buf[n++] = static_cast<unsigned char>(0x80 | (v & 0x7F));
    while (n > 0) out.append(static_cast<char>(buf[--n]));
}

// High byte first, as MIDI files require: 480 in two bytes is 01 E0 in hex.
void be(QByteArray& out, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

QByteArray smf(const std::vector<Note>& notes, double bpm, const std::vector<int>& programs) {
    constexpr int kTicks = 480;
    struct Event {
        std::uint32_t tick;
        int order;  // note-offs before note-ons at the same tick
        unsigned char bytes[3];
    };
    std::vector<Event> events;
    for (const Note& n : notes) {
        // 0.9 beats become 432 ticks. A note must span at least one tick, or its off would sort
        // ahead of its on.
        const auto on = static_cast<std::uint32_t>(std::lround(n.at * kTicks));
        const auto off = static_cast<std::uint32_t>(std::lround((n.at + n.length) * kTicks));
        const auto ch = static_cast<unsigned char>(n.channel & 0x0F);
        events.push_back({on,
                          1,
                          {static_cast<unsigned char>(0x90 | ch), static_cast<unsigned char>(n.key),
                           static_cast<unsigned char>(n.velocity)}});
        events.push_back({off, 0, {static_cast<unsigned char>(0x80 | ch), static_cast<unsigned char>(n.key), 0}});
    }
    // The unsigned deltas below need rising ticks. Offs go first so that a key struck again at the
    // tick of its release is not silenced at once.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });

    QByteArray track;
    // Microseconds per beat: 120 beats per minute give 500000, stored as 07 A1 20 in hex.
    const auto tempo = static_cast<std::uint32_t>(std::lround(60'000'000.0 / bpm));
    varLen(track, 0);
    track.append("\xFF\x51\x03", 3);
    be(track, tempo, 3);
    for (std::size_t ch = 0; ch < programs.size(); ++ch) {
        varLen(track, 0);
        track.append(static_cast<char>(0xC0 | ch));
        track.append(static_cast<char>(programs[ch] & 0x7F));
    }
    std::uint32_t now = 0;
    for (const Event& e : events) {
        varLen(track, e.tick - now);
        now = e.tick;
        track.append(reinterpret_cast<const char*>(e.bytes), 3);
    }
    varLen(track, kTicks / 2);  // a little room for the last notes to ring
    // The explicit length keeps the closing zero byte, which would otherwise end the string.
    track.append("\xFF\x2F\x00", 3);

    QByteArray out("MThd");
    be(out, 6, 4);
    be(out, 0, 2);  // format 0
    be(out, 1, 2);  // one track
    be(out, kTicks, 2);
    out.append("MTrk");
    // The length precedes the data, which is why the track is built in a buffer of its own.
    be(out, static_cast<std::uint32_t>(track.size()), 4);
    out.append(track);
    return out;
}

QByteArray sampleTune() {
    // A music-box phrase over a soft bass: two bars at 120 beats per minute, about five seconds.
    const int melody[][2] = {{72, 1}, {76, 1}, {79, 1}, {84, 1}, {83, 1}, {79, 1}, {81, 2}};
    std::vector<Note> notes;
    double at = 0;
    for (const auto& m : melody) {
        // Sounds for 0.9 of its slot, leaving a gap before the next note. The slots add up to 8
        // beats, four over each bass note.
        notes.push_back({m[0], at, m[1] * 0.9, 96, 0});
        at += m[1];
    }
    notes.push_back({48, 0, 3.8, 70, 1});
    notes.push_back({53, 4, 3.8, 70, 1});
    return smf(notes, 120, {10, 32});  // Music Box, Acoustic Bass
}

QByteArray longTune(double seconds) {
    const double bpm = 120;
    const int beats = static_cast<int>(seconds * bpm / 60);
    const int scale[] = {60, 62, 64, 65, 67, 69, 71, 72};
    const int chords[][3] = {{48, 52, 55}, {53, 57, 60}, {55, 59, 62}, {48, 52, 55}};
    std::vector<Note> notes;
    for (int b = 0; b < beats; ++b) {
        // 3 and 5 share no factor with 8, so both lines pass through all eight scale notes before
        // repeating. Beat 1 plays 65, then 84 half a beat later.
        notes.push_back({scale[(b * 3) % 8], static_cast<double>(b), 0.45, 90, 0});
        notes.push_back({scale[(b * 5 + 2) % 8] + 12, b + 0.5, 0.45, 80, 0});
        if (b % 4 == 0)
            for (int k : chords[(b / 4) % 4]) notes.push_back({k, static_cast<double>(b), 3.9, 70, 1});
    }
    return smf(notes, bpm, {0, 48});  // Piano, Strings
}

// Stops at the first failure with an empty list; files already written stay in the folder.
std::vector<QString> writeAll(const QString& folder) {
    if (!QDir().mkpath(folder)) return {};
    struct Wave {
        const char* name;
        std::vector<float> samples;
    };
    // Note frequencies in Hz.
    const double C5 = 523.25, E5 = 659.26, F5 = 698.46, G5 = 783.99, A5 = 880.0, B5 = 987.77, C6 = 1046.5, E6 = 1318.5,
                 F6 = 1396.9, G6 = 1568.0;
    // sampleSettings() refers to these file names, so a rename has to be made in both places.
    const Wave waves[] = {
        // a soft two-tone chime when the route is set
        {"route-set.wav", chime({{G5, 0.0, 0.45}, {E5, 0.42, 0.6}}, 1.8, 0.45)},
        {"key.wav", keyBeep()},
        // pin-pon: a short high tone, then a longer lower one
        {"step.wav", chime({{E6, 0.0, 0.22}, {C6, 0.26, 0.55}}, 1.5, 0.5)},
        {"step1.wav", chime({{A5, 0.0, 0.22}, {F5, 0.26, 0.55}}, 1.5, 0.5)},
        {"step2.wav", chime({{C6, 0.0, 0.5}}, 1.2, 0.5)},
        {"step3.wav", chime({{G6, 0.0, 0.18}, {E6, 0.22, 0.18}, {C6, 0.44, 0.55}}, 1.7, 0.5)},
        // before announcements: rising four tones
        {"chime.wav", chime({{F5, 0.0, 0.6}, {A5, 0.3, 0.6}, {C6, 0.6, 0.6}, {F6, 0.9, 0.9}}, 2.6, 0.45)},
        {"pre1.wav", chime({{C5, 0.0, 0.6}, {E5, 0.28, 0.6}, {G5, 0.56, 0.8}}, 2.2, 0.45)},
        {"pre2.wav", chime({{G5, 0.0, 0.6}, {E5, 0.28, 0.6}, {C5, 0.56, 0.8}}, 2.2, 0.45)},
        {"pre3.wav", chime({{B5, 0.0, 0.5}, {G5, 0.45, 0.9}}, 2.0, 0.45)},
    };
    std::vector<QString> written;
    for (const Wave& w : waves) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(w.name));
        if (!writeWav(path, w.samples)) return {};
        written.push_back(QString::fromLatin1(w.name));
    }
    QFile mid(QDir(folder).filePath(QStringLiteral("sample.mid")));
    if (!mid.open(QIODevice::WriteOnly) || mid.write(sampleTune()) < 0) return {};
    written.push_back(QStringLiteral("sample.mid"));
    return written;
}

}  // namespace fb::sndgen
