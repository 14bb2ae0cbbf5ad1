// The GTFS feed reader and importer on arbitrary bytes. The first byte picks what the rest is:
// one file of a small fixed feed (replacing it), or the whole feed as a zip.

#include "gtfs/GtfsImport.h"

#include <QSet>

#include <cstdint>

namespace {

fb::gtfs::FeedFiles baseFeed() {
    fb::gtfs::FeedFiles f;
    auto put = [&f](const char* name, const char* text) { f.files.insert(QString::fromLatin1(name), QByteArray(text)); };
    put("stops.txt",
        "stop_id,stop_name,stop_lat,stop_lon,zone_id,parent_station\n"
        "S0,\xe9\xa7\x85\xe5\x89\x8d,0,0,Z0,\nS1,\xe5\xb8\x82\xe5\xbd\xb9\xe6\x89\x80,0,0,Z1,\nS2,B,0,0,,P\nP,P,0,0,Z2,\n");
    put("routes.txt", "route_id,route_short_name,route_long_name\nR1,12,Line\nR2,,Two\n");
    put("trips.txt", "route_id,trip_id,direction_id\nR1,T1,0\nR1,T2,1\nR2,T3,0\n");
    put("stop_times.txt",
        "trip_id,stop_id,stop_sequence\nT1,S0,1\nT1,S1,2\nT1,S2,3\nT2,S2,1\nT2,S0,2\nT3,S1,5\nT3,S0,9\n");
    put("fare_attributes.txt", "fare_id,price\nA,200\nB,250\nC,170\n");
    put("fare_rules.txt", "fare_id,route_id,origin_id,destination_id,contains_id\nA,R1,Z0,Z1,\nB,,Z0,Z2,\nC,R2,,,Z1\nC,R2,,,Z0\nA,R2,,,\n");
    put("translations.txt", "trans_id,lang,translation\n\xe9\xa7\x85\xe5\x89\x8d,ja-Hrkt,\xe3\x81\x88\xe3\x81\x8d\xe3\x81\xbe\xe3\x81\x88\n");
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const fb::gtfs::FeedFiles base = baseFeed();
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const QStringList& names = fb::gtfs::wantedFiles();
    const int pick = data[0] % (names.size() + 1);
    fb::gtfs::FeedFiles feed;
    if (pick == names.size()) {
        feed = fb::gtfs::readZip(rest);
    } else {
        feed = base;
        feed.files.insert(names.at(pick), rest);
    }
    const fb::gtfs::ImportResult r = fb::gtfs::importFeed(feed);
    if (!r.error.isEmpty()) {
        if (!r.files.empty()) __builtin_trap();  // a fault leaves nothing to write
        return 0;
    }
    // Whatever is written loads on the board: a count of 2..301, tickets within the 50 cells,
    // numbers of five digits, each used once.
    QSet<int> numbers;
    for (const fb::gtfs::RouteEntry& e : r.routes) {
        if (e.number < 0 || e.number > fb::gtfs::kMaxRouteNumber || numbers.contains(e.number)) __builtin_trap();
        numbers.insert(e.number);
        if (e.stops < 2 || e.stops > fb::hy3::kMaxRows || e.tickets < 1 || e.tickets > fb::gtfs::kMaxTickets) __builtin_trap();
        if (static_cast<int>(e.records.size()) != e.stops || e.announcements.size() != e.stops) __builtin_trap();
        for (const auto& rec : e.records)
            if (rec.ticket < 1 || rec.ticket > e.tickets) __builtin_trap();
    }
    for (const auto& f : r.files)
        if (f.name.endsWith(QLatin1String(".hy3"))) {
            const fb::hy3::Parsed p = fb::hy3::parse(f.bytes);
            if (p.count < 2 || p.count > fb::hy3::kMaxRows || p.completeRecords != p.count) __builtin_trap();
        }
    return 0;
}
