// The trace open_jtalk writes (-ot), as a replaced or broken program may write it. The reading
// taken from it is the trace's own fields and punctuation, never more characters than it has bytes.

#include "jtalk/OpenJTalk.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView trace(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString reading = fb::jtalk::readingFromTrace(trace);
    if (reading.size() > qsizetype(size)) __builtin_trap();
    return 0;
}
