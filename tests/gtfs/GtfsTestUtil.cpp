/*
 * Turns small text feeds into a folder, zip bytes or a Feed object, and picks single results out
 * of an import for the tests. The texts stay QStrings in a map and become UTF-8 only at each
 * conversion, so a test may edit the map between conversions. The lookups scan linearly and answer
 * a miss with null, empty bytes or false, so the caller's own check has to fail.
 */
#include "GtfsTestUtil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <zip.h>

namespace gtfstest {

fb::gtfs::Feed feedOf(const MiniFeed& f) {
    QHash<QString, QByteArray> files;
    for (auto it = f.files.begin(); it != f.files.end(); ++it) files.insert(it.key(), it.value().toUtf8());
    return fb::gtfs::Feed::fromFiles(files);
}

void MiniFeed::write(const QString& dir) const {
    QDir().mkpath(dir);
    for (auto it = files.begin(); it != files.end(); ++it) {
        QFile f(QDir(dir).filePath(it.key()));
        if (f.open(QIODevice::WriteOnly)) f.write(it.value().toUtf8());
    }
}

QByteArray MiniFeed::zip(const QString& folderInZip, QChar separator) const {
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* buf = zip_source_buffer_create(nullptr, 0, 0, &ze);
    zip_t* z = zip_open_from_source(buf, ZIP_TRUNCATE, &ze);
    // zip_close drops the archive's reference to buf; this extra one keeps the written bytes alive
    // until they are copied out below.
    zip_source_keep(buf);
    // With a last argument of 0, zip_source_buffer neither copies nor frees its data, which libzip
    // reads only in zip_close. The arrays must live until then; when the vector grows, their heap
    // data stays in place.
    std::vector<QByteArray> keep;
    for (auto it = files.begin(); it != files.end(); ++it) {
        keep.push_back(it.value().toUtf8());
        zip_source_t* s =
            zip_source_buffer(z, keep.back().constData(), static_cast<zip_uint64_t>(keep.back().size()), 0);
        const QByteArray name = (folderInZip.isEmpty() ? it.key() : folderInZip + separator + it.key()).toUtf8();
        zip_file_add(z, name.constData(), s, ZIP_FL_ENC_UTF_8);
    }
    zip_close(z);
    QByteArray out;
    zip_stat_t st;
    // The size is known only after zip_close has written the archive; if either call fails, the
    // result stays empty.
    if (zip_source_stat(buf, &st) == 0 && zip_source_open(buf) == 0) {
        out.resize(static_cast<qsizetype>(st.size));
        zip_source_read(buf, out.data(), st.size);
        zip_source_close(buf);
    }
    zip_source_free(buf);
    zip_error_fini(&ze);
    return out;
}

MiniFeed lineFeed(int n, const QStringList& fareRules, const QStringList& fareAttributes, const QStringList& names,
                  const QString& shortName) {
    MiniFeed f;
    QString stops = QStringLiteral("stop_id,stop_name,stop_lat,stop_lon,zone_id\n");
    QString times = QStringLiteral("trip_id,arrival_time,departure_time,stop_id,stop_sequence\n");
    for (int k = 0; k < n; ++k) {
        const QString name = k < names.size() ? names[k] : QStringLiteral("停留所%1").arg(k);
        // The name goes in last, so a percent marker inside it is not taken for a placeholder.
        // Each stop has its own zone: S2 lies in Z2 and has stop_sequence 3.
        stops += QStringLiteral("S%1,%2,42.0,141.0,Z%1\n").arg(k).arg(name);
        times += QStringLiteral("T1,08:00:00,08:00:00,S%1,%2\n").arg(k).arg(k + 1);
    }
    f.files[QStringLiteral("stops.txt")] = stops;
    f.files[QStringLiteral("stop_times.txt")] = times;
    f.files[QStringLiteral("routes.txt")] =
        QStringLiteral("route_id,agency_id,route_short_name,route_long_name,route_type\nR1,A,%1,試験線,3\n")
            .arg(shortName);
    f.files[QStringLiteral("trips.txt")] = QStringLiteral("route_id,service_id,trip_id,direction_id\nR1,W,T1,0\n");
    // An empty list leaves the file out altogether instead of writing a bare header.
    if (!fareAttributes.isEmpty())
        f.files[QStringLiteral("fare_attributes.txt")] =
            QStringLiteral("fare_id,price,currency_type,payment_method,transfers\n") +
            fareAttributes.join(QLatin1Char('\n')) + QLatin1Char('\n');
    if (!fareRules.isEmpty())
        f.files[QStringLiteral("fare_rules.txt")] =
            QStringLiteral("fare_id,route_id,origin_id,destination_id,contains_id\n") +
            fareRules.join(QLatin1Char('\n')) + QLatin1Char('\n');
    return f;
}

// The pointer leads into r.routes, so r must outlive it and stay unchanged.
const fb::gtfs::RouteEntry* findRoute(const fb::gtfs::ImportResult& r, const QString& routeId, int part) {
    for (const auto& e : r.routes)
        if (e.routeId == routeId && e.part == part) return &e;
    return nullptr;
}

QByteArray fileBytes(const fb::gtfs::ImportResult& r, const QString& name) {
    for (const auto& f : r.files)
        if (f.name == name) return f.bytes;
    return {};
}

bool warned(const fb::gtfs::ImportResult& r, const QString& fragment) {
    for (const QString& w : r.warnings)
        if (w.contains(fragment)) return true;
    return false;
}

QMap<QString, QByteArray> snapshot(const QString& dir) {
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(dir).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            // The trailing slash records empty folders too and keeps a folder distinct from an
            // empty file of the same name.
            out.insert(rel + QLatin1Char('/'), {});
            continue;
        }
        QFile f(path);
        out.insert(rel, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return out;
}

}  // namespace gtfstest
