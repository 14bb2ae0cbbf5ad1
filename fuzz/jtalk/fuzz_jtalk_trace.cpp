// The trace open_jtalk writes (-ot), as a replaced or broken program may write it. The reading
// taken from it is katakana and punctuation of the trace's own fields, never more than it holds.

#include "jtalk/OpenJTalk.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView trace(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString reading = fb::jtalk::readingFromTrace(trace);
    if (reading.toUtf8().size() > qsizetype(size) * 2) __builtin_trap();
    return 0;
}
