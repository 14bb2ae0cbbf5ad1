// The header of a .htsvoice file a user dropped into the voice folder: damaged, foreign or hostile.
// The first eight bytes are the file's size as the folder reports it (the rest is its head).

#include "jtalk/VoiceCatalog.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    std::int64_t fileSize = 0;
    std::memcpy(&fileSize, data, 8);
    const QByteArrayView head(reinterpret_cast<const char*>(data + 8), static_cast<qsizetype>(size - 8));
    const fb::jtalk::VoiceHeader h = fb::jtalk::checkVoiceHeader(head, fileSize);
    if (h.error.isEmpty()) {
        // Taken: a voice the engine can be handed.
        if (fileSize > fb::jtalk::kMaxVoiceBytes || fileSize <= 0) __builtin_trap();
        if (h.samplingRate < 8000 || h.samplingRate > 192000) __builtin_trap();
        if (!head.startsWith("[GLOBAL]")) __builtin_trap();
    }
    // The same head as its own whole file.
    fb::jtalk::checkVoiceHeader(head, head.size());
    return 0;
}
