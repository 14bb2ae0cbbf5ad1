#include "sound/WaveDecoder.h"

#include <QFile>
#include <QLibrary>

#include <sndfile.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace fb::sound {
namespace {

// libsndfile is opened with the first sound file rather than linked, so that a start that plays
// nothing does not load it and the codec libraries it brings.
struct SndFile {
    decltype(&sf_open_virtual) openVirtual;
    decltype(&sf_command) command;
    decltype(&sf_readf_float) readfFloat;
    decltype(&sf_close) close;
};

template <typename F>
bool resolve(QLibrary& lib, const char* name, F& f) {
    f = reinterpret_cast<F>(lib.resolve(name));
    return f != nullptr;
}

// Null when libsndfile is not installed: then no file decodes.
const SndFile* sndfile() {
    static const std::optional<SndFile> loaded = []() -> std::optional<SndFile> {
        QLibrary lib(QStringLiteral("sndfile"), 1);  // never unloaded
        if (!lib.load()) return std::nullopt;
        SndFile s{};
        if (!resolve(lib, "sf_open_virtual", s.openVirtual) || !resolve(lib, "sf_command", s.command) ||
            !resolve(lib, "sf_readf_float", s.readfFloat) || !resolve(lib, "sf_close", s.close))
            return std::nullopt;
        return s;
    }();
    return loaded ? &*loaded : nullptr;
}

// A file position that may lie past the end, as with a real file; damaged headers seek there.
struct Source {
    QIODevice* device;
    qint64 pos = 0;
};

Source* src(void* user) { return static_cast<Source*>(user); }

sf_count_t vLength(void* user) { return src(user)->device->size(); }

sf_count_t vSeek(sf_count_t offset, int whence, void* user) {
    Source* s = src(user);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = s->pos;
    else if (whence == SEEK_END)
        base = s->device->size();
    if (offset > 0 && base > std::numeric_limits<qint64>::max() - offset) return -1;
    const qint64 to = base + offset;
    if (to < 0) return -1;
    s->pos = to;
    return to;
}

sf_count_t vRead(void* ptr, sf_count_t count, void* user) {
    Source* s = src(user);
    // A position past the end reads as end of file, not as an error.
    if (count <= 0 || s->pos >= s->device->size() || !s->device->seek(s->pos)) return 0;
    const qint64 n = s->device->read(static_cast<char*>(ptr), count);
    if (n <= 0) return 0;
    s->pos += n;
    return n;
}

sf_count_t vWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t vTell(void* user) { return src(user)->pos; }

}  // namespace

Pcm decodeWave(QIODevice& device) {
    Pcm pcm;
    const SndFile* const lib = sndfile();
    if (!lib || !device.isOpen() || device.isSequential()) return pcm;
    SF_VIRTUAL_IO io{vLength, vSeek, vRead, vWrite, vTell};
    SF_INFO info{};
    Source source{&device, 0};
    SNDFILE* sf = lib->openVirtual(&io, SFM_READ, &info, &source);
    if (!sf) return pcm;
    if (info.samplerate > 0 && info.samplerate <= 1'000'000 && info.channels > 0 && info.channels <= 64) {
        // Ignore the header's frame count: damaged files lie about it. Read until the data end.
        lib->command(sf, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
        const std::size_t ch = static_cast<std::size_t>(info.channels);
        const std::size_t maxFrames = static_cast<std::size_t>(info.samplerate) * kMaxSoundSeconds;
        std::size_t have = 0;
        const std::size_t chunk = 16384;
        if (info.frames > 0)
            pcm.samples.reserve(std::min<std::size_t>(static_cast<std::size_t>(info.frames), maxFrames) * ch);
        while (have < maxFrames) {
            const std::size_t want = std::min(chunk, maxFrames - have);
            pcm.samples.resize((have + want) * ch);
            const sf_count_t got = lib->readfFloat(sf, pcm.samples.data() + have * ch, static_cast<sf_count_t>(want));
            if (got <= 0) break;
            have += static_cast<std::size_t>(got);
        }
        pcm.samples.resize(have * ch);
        for (float& s : pcm.samples)
            if (!(s >= -1.0f && s <= 1.0f)) s = s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : 0.0f);  // also NaN
        pcm.rate = info.samplerate;
        pcm.channels = info.channels;
    }
    lib->close(sf);
    if (pcm.frames() == 0) pcm = Pcm{};
    return pcm;
}

Pcm decodeWaveFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Pcm{};
    return decodeWave(f);
}

}  // namespace fb::sound
