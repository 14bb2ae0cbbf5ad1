// English names made from a stop's name and reading, on arbitrary text: the name, a zero byte, then
// the reading. What comes out is one line, bounded by what went in, and search folds it alike twice.
// The same bytes as a names.csv: a damaged file gives no rows, and what is read writes back alike.

#include "gtfs/EnglishNames.h"
#include "gtfs/Romaji.h"
#include "gtfs/StopNames.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray in(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype zero = in.indexOf('\0');
    const QString name = QString::fromUtf8(zero < 0 ? in : in.left(zero));
    const QString reading = zero < 0 ? QString() : QString::fromUtf8(in.mid(zero + 1));
    const QString english = fb::gtfs::englishFromReading(name, reading);
    if (english.contains(QLatin1Char('\n')) || english.contains(QLatin1Char('\r'))) __builtin_trap();
    // Each character of the reading gives a few letters, each sign word its English, at most.
    if (english.size() > 8 * (name.size() + reading.size()) + 64) __builtin_trap();
    bool ok = false;
    const QString romaji = fb::gtfs::hepburn(reading, &ok);
    if (romaji.size() > 4 * reading.size() + 4) __builtin_trap();
    const QString folded = fb::gtfs::foldRomaji(english);
    if (fb::gtfs::foldRomaji(folded) != folded && !folded.contains(QLatin1String("oo")) &&
        !folded.contains(QLatin1String("ou")) && !folded.contains(QLatin1String("uu")))
        __builtin_trap();
    const fb::gtfs::StopNamesRead names = fb::gtfs::readStopNames(in);
    if (!names.error.isEmpty() && !names.rows.empty()) __builtin_trap();
    if (names.error.isEmpty()) {
        const fb::gtfs::StopNamesRead again = fb::gtfs::readStopNames(fb::gtfs::writeStopNames(names.rows));
        if (!again.error.isEmpty() || again.rows != names.rows) __builtin_trap();
    }
    return 0;
}
