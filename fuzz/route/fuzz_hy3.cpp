// The fare data reader on arbitrary bytes: parse, then load through the simulator's path.

#include "base/Messages.h"
#include "route/FareTable.h"
#include "route/Hy3Format.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const fb::route::hy3::Parsed p = fb::route::hy3::parse(bytes);
    for (const auto& r : p.records) (void)r.name();

    // The whole loading path, through a real file.
    static QTemporaryDir dir;
    if (!dir.isValid()) return 0;
    {
        QFile f(dir.filePath(QStringLiteral("1.hy3")));
        if (!f.open(QIODevice::WriteOnly)) return 0;
        f.write(bytes);
    }
    fb::route::FareTable table;
    fb::base::RecordingSink sink;
    const std::int16_t section = size > 0 ? static_cast<std::int16_t>(1 + data[0] % 300) : 1;
    fb::route::loadRoute(table, dir.path(), QStringLiteral("1"), section, sink);
    // A committed route always starts inside the rows it holds.
    if (table.loadedRows() > 0 && (table.FarePos < 0 || table.FarePos >= table.loadedRows())) __builtin_trap();
    return 0;
}
