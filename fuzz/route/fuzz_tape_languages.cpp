// The reader of a tape's lines in another language on arbitrary bytes, for tapes of several
// lengths: a file is taken whole or not at all, and what is taken fits the tape.

#include "route/TapeLanguageFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (std::int32_t rows : {0, 1, 4, 300}) {
        const fb::route::tapelanguages::Parsed p = fb::route::tapelanguages::parse(bytes, rows);
        if (!p.ok() && !p.lines.empty()) __builtin_trap();
        for (const auto& [row, text] : p.lines) {
            if (row < 1 || row > rows) __builtin_trap();
            if (text.isEmpty() || text.size() > fb::route::tapelanguages::kMaxTextChars) __builtin_trap();
        }
    }
    return 0;
}
