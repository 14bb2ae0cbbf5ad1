/*
 * Makes sound files for tests: writeSound stores float samples through libsndfile, tone computes a
 * sine to feed it, and writeBytes stores raw bytes unchanged.
 */
#include "SoundFiles.h"

#include <QFile>

#include <sndfile.h>

#include <cmath>
#include <numbers>

namespace fbtest {

bool writeSound(const QString& path, const std::vector<float>& samples, int rate, int channels, int format) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!f) return false;
    // A frame holds one sample per channel: 6 samples in 2 channels are 3 frames, and channels
    // must not be 0.
    const auto frames = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
    const bool ok = sf_writef_float(f, samples.data(), frames) == frames;
    // Closes first, so the handle is released after a short write too.
    return sf_close(f) == 0 && ok;
}

std::vector<float> tone(int ms, int rate, double freq, double amp) {
    // Widened before multiplying, as ms * rate can exceed an int: 100000 ms at 44100 Hz gives 4.41
    // billion.
    const auto n = static_cast<std::size_t>(static_cast<long long>(ms) * rate / 1000);
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<float>(amp * std::sin(2 * std::numbers::pi * freq * static_cast<double>(i) / rate));
    return s;
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace fbtest
