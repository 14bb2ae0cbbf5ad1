// `hy3 dump` on arbitrary fare data bytes: it succeeds only for a file that holds every row it
// declares (or, when asked for partial rows, for the rows that are whole), and what it prints
// builds back to exactly those rows.

#include "Hy3Csv.h"
#include "base/Cp932.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const fb::route::hy3::Parsed p = fb::route::hy3::parse(bytes);
    for (const bool partial : {false, true}) {
        const fb::hy3tool::DumpResult d = fb::hy3tool::dump(bytes, partial);
        if (!d.error.isEmpty()) {
            if (!d.csv.isEmpty()) __builtin_trap();
            continue;
        }
        if (p.completeRecords < p.count && !partial) __builtin_trap();
        const std::vector<fb::route::hy3::Record> whole(p.records.begin(), p.records.begin() + p.completeRecords);
        // Names whose bytes have no text form cannot come back; every other file must.
        bool textual = true;
        for (const fb::route::hy3::Record& r : whole)
            textual = textual && fb::base::cp932::encode(r.name()).bytes == r.nameBytes;
        if (!textual) continue;
        const fb::hy3tool::BuildResult b = fb::hy3tool::build(d.csv);
        if (!b.error.isEmpty() || fb::route::hy3::serialize(b.records) != fb::route::hy3::serialize(whole))
            __builtin_trap();
    }
    return 0;
}
