// The WAV file open_jtalk leaves behind, as a hung, dying or replaced program may leave it: cut,
// padded, with sizes that lie. It is read whole or refused, never read past its end.

#include "jtalk/WavFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fb::jtalk::WavRead r =
        fb::jtalk::readWav(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!r.error.isEmpty() && !r.pcm.samples.empty()) __builtin_trap();
    // Two bytes a sample: never more samples than the file has bytes for.
    if (r.pcm.samples.size() * 2 > size) __builtin_trap();
    if (!r.pcm.samples.empty() && (r.pcm.rate < fb::jtalk::kMinWavRate || r.pcm.rate > fb::jtalk::kMaxWavRate))
        __builtin_trap();
    if (r.pcm.channels < 0 || r.pcm.channels > 2) __builtin_trap();
    if (r.pcm.channels > 0 && r.pcm.samples.size() % size_t(r.pcm.channels) != 0) __builtin_trap();
    for (float s : r.pcm.samples)
        if (!(s >= -1.0f && s <= 1.0f)) __builtin_trap();
    return 0;
}
