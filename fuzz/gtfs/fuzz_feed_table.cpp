// The CSV reader of feed files on arbitrary bytes. The first byte gives the size of the pieces the
// file arrives in (1 to 64 bytes; 0: the whole file at once); the rest is the file. Whatever the
// pieces, the reader must give the same lines, fields, fault and warning as for the whole file:
// a line cut by the end of a read must never be split differently.

#include "gtfs/FeedTable.h"
#include "gtfs/GtfsFeed.h"

#include <QHash>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Read {
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;
    QString error, warning;
    int opened = 0;
    bool operator==(const Read&) const = default;
};

Read readAll(const QByteArray& bytes, qint64 piece) {
    fb::gtfs::FeedLimits limits;
    limits.lineBytes = 512;  // small, so that the limits are reached too
    limits.fields = 16;
    QHash<QString, QByteArray> files;
    files.insert(QStringLiteral("fare_rules.txt"), bytes);
    const fb::gtfs::Feed feed = fb::gtfs::Feed::fromFiles(files, limits, piece);
    fb::gtfs::TableReader t(feed, QStringLiteral("fare_rules.txt"), 1000);
    Read r;
    r.opened = static_cast<int>(t.open());
    while (r.opened == static_cast<int>(fb::gtfs::TableReader::Opened::Ok) && t.next()) {
        std::vector<std::string> row;
        for (int c = 0; c < 16; ++c) row.emplace_back(t.field(c));
        r.rows.push_back(std::move(row));
        r.lines.push_back(t.line());
    }
    r.error = t.error();
    r.warning = t.warning();
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int piece = data[0] % 65;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const Read whole = readAll(bytes, 0);
    if (piece > 0 && !(readAll(bytes, piece) == whole)) std::abort();
    return 0;
}
