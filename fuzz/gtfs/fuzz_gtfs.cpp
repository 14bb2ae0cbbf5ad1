// The GTFS feed reader and importer on arbitrary bytes. The first byte picks what the rest is:
// one file of a small fixed feed (replacing it), the whole feed as a zip, or the readings.csv of
// an earlier import. The route library's reading of who the feed is runs on the same feed.

#include "base/Csv.h"
#include "gtfs/GtfsImport.h"
#include "gtfs/LanguageTapes.h"
#include "library/LibraryImport.h"
#include "stops/StopsFile.h"
#include "timetable/ServiceCalendar.h"
#include "timetable/TripTimes.h"

#include <QSet>

#include <cstdint>

namespace {

QHash<QString, QByteArray> baseFeed() {
    QHash<QString, QByteArray> f;
    auto put = [&f](const char* name, const char* text) { f.insert(QString::fromLatin1(name), QByteArray(text)); };
    put("agency.txt", "agency_id,agency_name\nA,\xe9\x81\x93\xe5\x8d\x97\n");
    put("stops.txt",
        "stop_id,stop_name,stop_lat,stop_lon,zone_id,parent_station\n"
        "S0,\xe9\xa7\x85\xe5\x89\x8d,0,0,Z0,\nS1,\xe5\xb8\x82\xe5\xbd\xb9\xe6\x89\x80,0,0,Z1,\nS2,B,0,0,,P\nP,P,0,0,Z2,"
        "\nS3,Q,0,0,Z3,P\n");
    put("routes.txt", "route_id,agency_id,route_short_name,route_long_name\nR1,A,12,Line\nR2,,,Two\n");
    put("trips.txt", "route_id,service_id,trip_id,direction_id,trip_headsign\nR1,W,T1,0,H\nR1,W,T2,1,\nR2,S,T3,0,\n");
    put("stop_times.txt",
        "trip_id,arrival_time,departure_time,stop_id,stop_sequence\nT1,08:00:00,08:00:00,S0,1\nT1,,,S1,2\n"
        "T1,08:10:00,08:11:00,S2,3\nT2,25:00:00,25:00:00,S2,1\nT2,25:05:00,25:05:00,S0,2\nT3,9:00:00,9:00:00,S1,5\nT3,"
        "9:01:00,9:01:00,S0,9\n");
    put("calendar.txt",
        "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\nW,1,1,1,1,1,0,0,"
        "20240401,20250331\n");
    put("calendar_dates.txt", "service_id,date,exception_type\nW,20240429,2\nS,20240429,1\n");
    put("fare_attributes.txt", "fare_id,price\nA,200\nB,250\nC,170\n");
    put("fare_rules.txt",
        "fare_id,route_id,origin_id,destination_id,contains_id\nA,R1,Z0,Z1,\nB,,Z0,Z3,\nC,R2,,,Z1\nC,R2,,,Z0\nA,R2,,,"
        "\n");
    put("translations.txt",
        "trans_id,lang,translation\n\xe9\xa7\x85\xe5\x89\x8d,ja-Hrkt,"
        "\xe3\x81\x88\xe3\x81\x8d\xe3\x81\xbe\xe3\x81\x88\n");
    return f;
}

// Returns the first file of that name, or null when there is none. The pointer reaches into
// r.files, so it holds only while the result lives unchanged.
const QByteArray* file(const fb::gtfs::ImportResult& r, const QString& name) {
    for (const auto& f : r.files)
        if (f.name == name) return &f.bytes;
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const QHash<QString, QByteArray> base = baseFeed();
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    // The ten files the seeds were made for, the zip, the readings, then feed_info.txt: a seed keeps
    // its meaning when a file is added.
    static const QStringList names = [] {
        QStringList n = fb::gtfs::feedFileNames();
        n.removeAll(QStringLiteral("feed_info.txt"));
        return n;
    }();
    const int pick = data[0] % (names.size() + 3);
    fb::gtfs::FeedLimits limits;
    limits.lineBytes = 64 * 1024;  // small enough for the fuzzer to reach
    limits.optionalRows = limits.stopTimeRows = limits.fareRuleRows = 20000;
    fb::gtfs::Feed feed;
    fb::gtfs::ImportOptions options;
    if (pick == names.size()) {
        feed = fb::gtfs::Feed::fromZip(rest, limits);
    } else if (pick == names.size() + 1) {
        const fb::gtfs::ReadingsRead rr = fb::gtfs::readReadings(rest);
        if (!rr.error.isEmpty() && !rr.rows.empty()) __builtin_trap();  // a damaged file gives no rows
        options.previousReadings = rr.rows;
        feed = fb::gtfs::Feed::fromFiles(base, limits);
    } else {
        QHash<QString, QByteArray> files = base;
        files.insert(pick < names.size() ? names.at(pick) : QStringLiteral("feed_info.txt"), rest);
        feed = fb::gtfs::Feed::fromFiles(files, limits);
    }
    {
        QString why;
        const fb::library::FeedIdentity id = fb::library::identifyFeed(feed, &why);
        if (id.key.isEmpty() == why.isEmpty()) __builtin_trap();  // a key, or a reason
    }
    const fb::gtfs::ImportResult r = fb::gtfs::importFeed(feed, options);
    if (!r.error.isEmpty()) {
        if (!r.files.empty()) __builtin_trap();  // a fault leaves nothing to write
        return 0;
    }
    // Whatever is written loads on the board: a count of 2..301, tickets within the 50 cells,
    // numbers of five digits, each used once; its timetable reads back whole.
    QSet<int> numbers;
    for (const fb::gtfs::RouteEntry& e : r.routes) {
        if (e.number < 0 || e.number > fb::gtfs::kMaxRouteNumber || numbers.contains(e.number)) __builtin_trap();
        numbers.insert(e.number);
        if (e.stops < 2 || e.stops > fb::route::hy3::kMaxRows || e.tickets < 1 || e.tickets > fb::gtfs::kMaxTickets)
            __builtin_trap();
        if (static_cast<int>(e.records.size()) != e.stops || e.announcements.size() != e.stops) __builtin_trap();
        for (const auto& rec : e.records) {
            if (rec.ticket < 1 || rec.ticket > e.tickets || rec.nameBytes.size() > fb::route::hy3::kMaxNameBytes)
                __builtin_trap();
            for (const auto c : rec.columns)
                if (c < 0) __builtin_trap();  // a missing fare is a blank cell, never -1
        }
        // Its stops read back, with their names in every language; each tape of another language
        // follows lines of its Ntp.csv, in order, one text each.
        const QByteArray* stopsFile = file(r, fb::stops::stopsFileName(e.number));
        if (!stopsFile || !fb::stops::readStops(*stopsFile, e.stops).error.isEmpty()) __builtin_trap();
        for (const fb::gtfs::Language l : fb::gtfs::kOtherLanguages) {
            const QByteArray* tape = file(r, fb::gtfs::languageTapeFileName(e.number, l));
            if (!tape) continue;
            if (!tape->startsWith("\xEF\xBB\xBFline,text\r\n")) __builtin_trap();
            const fb::base::csv::Table t = fb::base::csv::parse(QString::fromUtf8(*tape));
            if (!t.error.isEmpty() || t.lines.size() < 2) __builtin_trap();
            int last = 0;
            for (size_t k = 1; k < t.lines.size(); ++k) {
                const QStringList& f = t.lines[k].fields;
                const int line = f.value(0).toInt();
                if (f.size() != 2 || line <= last || line > e.stops || f.at(1).isEmpty() ||
                    f.at(1).contains(QLatin1Char('\n')))
                    __builtin_trap();
                last = line;
            }
        }
        const QByteArray* times = file(r, fb::timetable::tripFileName(e.number));
        if (!times) __builtin_trap();
        const fb::timetable::TripTable tt = fb::timetable::readTrips(*times, e.stops);
        if (!tt.problems.isEmpty() || tt.rows != e.stops || static_cast<int>(tt.trips.size()) > e.trips)
            __builtin_trap();
    }
    for (const auto& f : r.files)
        if (f.name.endsWith(QLatin1String(".hy3"))) {
            const fb::route::hy3::Parsed p = fb::route::hy3::parse(f.bytes);
            if (p.count < 2 || p.count > fb::route::hy3::kMaxRows || p.completeRecords != p.count) __builtin_trap();
        }
    const QByteArray* services = file(r, fb::gtfs::kServicesFile);
    const QByteArray* readings = file(r, fb::gtfs::kReadingsFile);
    if (!services || !readings) __builtin_trap();
    if (!fb::timetable::readServices(*services).problems.isEmpty()) __builtin_trap();
    if (!fb::gtfs::readReadings(*readings).error.isEmpty()) __builtin_trap();
    return 0;
}
