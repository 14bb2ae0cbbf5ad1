// The synthesis cache's entry reader on arbitrary bytes: a parsed entry writes back as the same
// bytes, and the same bytes found as a file in the cache are either that sound or removed.

#include "speech/SynthesisCache.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The key the entry names itself, so that the checks after it are reached too.
    QByteArray key = "fuzz";
    if (size >= 24) {
        const quint32 length = qFromLittleEndian<quint32>(data + 20);
        if (length <= size - 24 && 40 + static_cast<std::size_t>(length) <= size)
            key = QByteArray(reinterpret_cast<const char*>(data) + 40, length);
    }
    const std::optional<fb::speech::Pcm> pcm = fb::speech::SynthesisCache::parseEntry(bytes, key);
    if (pcm) {
        if (pcm->samples.empty() || pcm->rate <= 0 || pcm->channels <= 0) __builtin_trap();
        if (fb::speech::SynthesisCache::entryBytes(key, *pcm) != bytes) __builtin_trap();
    }

    static QTemporaryDir dir;
    if (!dir.isValid()) return 0;
    fb::speech::SynthesisCache cache(dir.path());
    const QString path = cache.pathFor(key);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return 0;
        f.write(bytes.data(), bytes.size());
    }
    const std::optional<fb::speech::Pcm> found = cache.find(key);
    if (found.has_value() != pcm.has_value()) __builtin_trap();
    if (!found && QFileInfo::exists(path)) __builtin_trap();
    QFile::remove(path);
    return 0;
}
