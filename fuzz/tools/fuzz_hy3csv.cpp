// The spreadsheet form of fare data on arbitrary bytes: whatever `hy3 build` accepts must write a
// file that `hy3 dump` reads back to the same records.

#include "Hy3Csv.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const fb::hy3tool::BuildResult b = fb::hy3tool::buildBytes(bytes);
    if (!b.error.isEmpty()) {
        if (!b.records.empty()) __builtin_trap();
        return 0;
    }
    if (b.records.empty()) return 0;
    const QByteArray file = fb::route::hy3::serialize(b.records);
    const fb::hy3tool::DumpResult d = fb::hy3tool::dump(file);
    if (!d.error.isEmpty()) __builtin_trap();
    const fb::hy3tool::BuildResult again = fb::hy3tool::build(d.csv);
    if (!again.error.isEmpty() || fb::route::hy3::serialize(again.records) != file) __builtin_trap();
    return 0;
}
