// The announcement check of `hy3 check-tape` on arbitrary bytes: the first two bytes (little-endian)
// give the length of the announcement file, the rest is the fare data it is compared with
// (0xFFFF: none).

#include "TapeCheck.h"

#include <cstdint>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const unsigned len = data[0] | (data[1] << 8);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    std::optional<QByteArray> fare;
    if (len != 0xFFFF) fare = bytes.mid(len);
    const fb::hy3tool::TapeCheck c = fb::hy3tool::checkTape(bytes.left(len), fare);
    if (!c.error.isEmpty() && !c.report.isEmpty()) __builtin_trap();
    return 0;
}
