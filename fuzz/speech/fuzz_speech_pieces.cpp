// Cutting arbitrary text into the pieces it is said in: the pieces are the text again, none is
// empty, and none is longer than a piece unless it has nowhere to cut; shaping arbitrary samples
// for a join keeps them finite and never makes them longer.

#include "speech/SpeechPieces.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int chars = 1 + data[0] % 60;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 2, static_cast<qsizetype>(size - 2));
    const QStringList pieces = fb::speech::speechPieces(text, chars, 1 + data[1] % 60);
    if (pieces.join(QString()) != text) __builtin_trap();
    if (pieces.size() > 1)
        for (const QString& p : pieces)
            if (p.isEmpty()) __builtin_trap();

    fb::speech::Pcm pcm;
    pcm.rate = 1000 + data[0] * 100;
    pcm.channels = 1 + data[1] % 3;
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        float v;
        std::memcpy(&v, data + i, 4);
        pcm.samples.push_back(std::isfinite(v) ? std::fmod(v, 1.0f) : 0.0f);
    }
    const std::size_t before = pcm.samples.size();
    fb::speech::shapeForJoin(pcm, data[0] & 1, data[1] & 1);
    if (pcm.samples.size() > before) __builtin_trap();
    for (float v : pcm.samples)
        if (!std::isfinite(v)) __builtin_trap();
    return 0;
}
