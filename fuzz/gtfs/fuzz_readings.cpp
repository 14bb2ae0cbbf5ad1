// A changed reading over files of an imported feed that may have been edited or damaged: the
// first byte picks which file the rest replaces (0: the announcement file 1tp.csv, 1: the fare
// data 1.hy3, 2: readings.csv, 3: the route's stops 1stops.csv). Two stops share one reading on route 1, so the fare data are read.
// The change either fails leaving every file as it was, or is written and reads back.

#include "base/Cp932.h"
#include "gtfs/PatternSteps.h"
#include "gtfs/Readings.h"
#include "route/Hy3Format.h"
#include "stops/StopsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

const QStringList kStops{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")};

QByteArray baseReadings() {
    return fb::gtfs::writeReadings({
        {QStringLiteral("乙"), QStringLiteral("みどり"), fb::gtfs::ReadingSource::Feed, QStringLiteral("みどり"), {1}},
        {QStringLiteral("丙"), QString(), fb::gtfs::ReadingSource::Default, {}, {1}},
        {QStringLiteral("丁"), QStringLiteral("みどり"), fb::gtfs::ReadingSource::Feed, QStringLiteral("みどり"), {1}},
    });
}

QByteArray baseTape() {
    return fb::base::cp932::encode(QStringLiteral("\"ご乗車ありがとうございます。このバスは、ミドリゆきです。\",0,0\r\n"
                                                  "\"次は、ミドリです。\",1,1\r\n\"次は、丙です。\",1,1\r\n"
                                                  "\"次は、終点、ミドリです。\",1,1\r\n"))
        .bytes;
}

QByteArray baseFare() {
    std::vector<fb::route::hy3::Record> records;
    for (const QString& s : kStops) {
        fb::route::hy3::Record r;
        r.nameBytes = fb::gtfs::boardName(s).bytes;
        r.ticket = 1;
        records.push_back(r);
    }
    return fb::route::hy3::serialize(records);
}

QByteArray baseStops() {
    std::vector<fb::stops::StopRow> rows;
    for (const QString& s : kStops) {
        fb::stops::StopRow r;
        r.name = s;
        rows.push_back(r);
    }
    return fb::stops::writeStops(rows);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) __builtin_trap();
}

QMap<QString, QByteArray> snapshot(const QString& dir) {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        files.insert(name, readFile(QDir(dir).filePath(name)));
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static QTemporaryDir dir;
    if (!dir.isValid()) __builtin_trap();
    const QString out = dir.path();
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const int pick = data[0] % 4;
    writeFile(QDir(out).filePath(QStringLiteral("1tp.csv")), pick == 0 ? rest : baseTape());
    writeFile(QDir(out).filePath(QStringLiteral("1.hy3")), pick == 1 ? rest : baseFare());
    writeFile(QDir(out).filePath(fb::gtfs::kReadingsFile), pick == 2 ? rest : baseReadings());
    writeFile(QDir(out).filePath(fb::stops::stopsFileName(1)), pick == 3 ? rest : baseStops());

    const fb::gtfs::ReadingsRead before = fb::gtfs::loadReadings(out);
    for (const fb::gtfs::ReadingRow& r : before.rows) (void)fb::gtfs::announcementOf(out, r);
    const QMap<QString, QByteArray> files = snapshot(out);
    const fb::gtfs::ReadingChange c = fb::gtfs::changeReading(out, QStringLiteral("乙"), QStringLiteral("おつ"));
    if (!c.error.isEmpty()) {
        if (!c.rewritten.isEmpty() || snapshot(out) != files) __builtin_trap();  // all or nothing
        return 0;
    }
    const fb::gtfs::ReadingsRead after = fb::gtfs::loadReadings(out);
    if (!after.error.isEmpty()) __builtin_trap();
    bool user = false;
    for (const fb::gtfs::ReadingRow& r : after.rows)
        if (r.stopName == QStringLiteral("乙"))
            user = r.source == fb::gtfs::ReadingSource::User && r.reading == QStringLiteral("おつ");
    if (!user) __builtin_trap();
    // Nothing but the files named and readings.csv changed.
    const QMap<QString, QByteArray> now = snapshot(out);
    for (auto it = files.begin(); it != files.end(); ++it)
        if (now.value(it.key()) != it.value() && it.key() != fb::gtfs::kReadingsFile && !c.rewritten.contains(it.key()))
            __builtin_trap();
    if (now.size() != files.size()) __builtin_trap();  // no staging left behind
    return 0;
}
