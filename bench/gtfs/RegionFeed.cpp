/*
 * Writes synthetic GTFS feeds as CSV text into a directory, in one of four shapes that load
 * different tables. Each shape writes its stops first and gives up if that fails, then fills the
 * other seven tables through buffered writers and succeeds only if all of them did. Rows come from
 * arithmetic on loop indexes, with nothing random, so a shape has the same content on every run.
 * Ids tie the tables together: a stop, zone, service or fare named in one must be written in
 * another.
 */
#include "RegionFeed.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace fbbench {

namespace {

// Collects rows in memory and hands them to the file in blocks of about 1 MiB, since a feed can
// have millions of short rows. A failed open or write leaves ok_ false for good; later rows are
// then dropped at each flush, so the buffer still stays bounded.
class Out {
public:
    Out(const QString& dir, const char* name) : f_(QDir(dir).filePath(QString::fromLatin1(name))) {
        // WriteOnly truncates, so a feed written over an older one leaves no old rows in these
        // files.
        ok_ = f_.open(QIODevice::WriteOnly);
        buf_.reserve(1 << 20);
    }
    // Hands over the rest before f_ closes, but a failure here can no longer be reported, so
    // callers ask ok() first.
    ~Out() { flush(); }
    Out& operator<<(const char* s) {
        buf_ += s;
        if (buf_.size() > (1 << 20) - 4096) flush();
        return *this;
    }
    Out& operator<<(const QByteArray& s) {
        buf_ += s;
        if (buf_.size() > (1 << 20) - 4096) flush();
        return *this;
    }
    // The int counters of the loops widen to this overload and come out as plain digits, with no
    // grouping that could add a comma to the CSV.
    Out& operator<<(long long n) { return *this << QByteArray::number(n); }
    void flush() {
        if (ok_ && !buf_.isEmpty()) ok_ = f_.write(buf_) == buf_.size();
        buf_.clear();
    }
    // Flushes first so that the answer covers the last, partly filled block as well.
    bool ok() {
        flush();
        return ok_;
    }

private:
    QFile f_;
    QByteArray buf_;
    bool ok_ = false;
};

// Seconds after midnight as HH:MM:SS, so 84510 gives 23:28:30. Hours are not wrapped at 24.
QByteArray hms(int s) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return QByteArray(b);
}

// Every index into this list is taken modulo 10, so its length and those moduli must change
// together.
const char* kStopNames[] = {"駅前", "中央", "市役所前", "病院前", "学校前", "団地", "公園", "本町", "北口", "南口"};

// The trips name these two services and the routes name agency A, so the ids here must match
// theirs.
void common(const QString& dir, Out& agency, Out& calendar) {
    (void)dir;
    agency << "agency_id,agency_name,agency_url,agency_timezone\nA,地域バス株式会社,https://example.jp/,Asia/Tokyo\n";
    calendar << "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\n"
                "weekday,1,1,1,1,1,0,0,20240401,20250331\nweekend,0,0,0,0,0,1,1,20240401,20250331\n";
}

// With zoneEvery 80, stop 161 is 中央16 in zone Z2. With 0 each stop gets a zone of its own number,
// which the per-stop fare rules rely on.
bool stops(const QString& dir, int n, int zoneEvery) {
    Out s(dir, "stops.txt");
    s << "stop_id,stop_name,stop_lat,stop_lon,zone_id\n";
    for (int i = 0; i < n; ++i)
        s << "S" << i << "," << kStopNames[i % 10] << (i / 10) << ",35." << (i % 1000) << ",139." << (i % 997) << ",Z"
          << (zoneEvery > 0 ? i / zoneEvery : i) << "\n";
    return s.ok();
}

// The stop_times load: 500 routes of 100 trips with 40 calls make 2,000,000 rows, against only
// 2,500 fare rules.
bool writeTimes(const QString& dir) {
    constexpr int kStops = 4000, kRoutes = 500, kTrips = 100, kCalls = 40, kZoneEvery = 80;
    if (!stops(dir, kStops, kZoneEvery)) return false;
    Out agency(dir, "agency.txt"), calendar(dir, "calendar.txt");
    common(dir, agency, calendar);
    Out routes(dir, "routes.txt"), trips(dir, "trips.txt"), times(dir, "stop_times.txt");
    routes << "route_id,agency_id,route_short_name,route_long_name,route_type\n";
    trips << "route_id,service_id,trip_id,trip_headsign,direction_id\n";
    times << "trip_id,arrival_time,departure_time,stop_id,stop_sequence,pickup_type,drop_off_type\n";
    for (int r = 0; r < kRoutes; ++r) {
        routes << "R" << r << ",A," << (r + 1) << "," << kStopNames[r % 10] << "線" << r << ",3\n";
        for (int t = 0; t < kTrips; ++t) {
            const bool back = t % 2 == 1;  // two directions: two patterns a route
            const QByteArray trip = "R" + QByteArray::number(r) + "_" + QByteArray::number(t);
            trips << "R" << r << "," << (t % 5 == 4 ? "weekend" : "weekday") << "," << trip << ","
                  << kStopNames[(r + 3) % 10] << "," << (back ? 1 : 0) << "\n";
            const int start = 6 * 3600 + t * 600;
            for (int k = 0; k < kCalls; ++k) {
                // The way back calls at the same stops in reverse: route 1 runs from S7 to S124
                // and back from S124 to S7. Routes start 7 stops apart and step by 3, so they
                // share stops.
                const int stop = (r * 7 + (back ? kCalls - 1 - k : k) * 3) % kStops;
                const QByteArray at = hms(start + k * 90);
                times << trip << "," << at << "," << at << ",S" << stop << "," << (k + 1) << ",0,0\n";
            }
        }
    }
    Out attrs(dir, "fare_attributes.txt"), rules(dir, "fare_rules.txt");
    attrs << "fare_id,price,currency_type,payment_method,transfers\n";
    rules << "fare_id,route_id,origin_id,destination_id,contains_id\n";
    constexpr int kZones = kStops / kZoneEvery;
    for (int d = 0; d < kZones; ++d) attrs << "F" << d << "," << (160 + 30 * d) << ",JPY,0,0\n";
    // The fare depends only on how many zones apart the ends are, so Z3 to Z5 and Z5 to Z3 both
    // take F2, 220 yen. The empty route_id makes a rule hold for all routes.
    for (int a = 0; a < kZones; ++a)
        for (int b = 0; b < kZones; ++b) rules << "F" << (a > b ? a - b : b - a) << ",,Z" << a << ",Z" << b << ",\n";
    return routes.ok() && trips.ok() && times.ok() && attrs.ok() && rules.ok() && agency.ok() && calendar.ok();
}

// Routes of a zone a stop, each with a fare for every pair of its stops.
bool writeOdFares(const QString& dir, int kRoutes, int kTrips, int kCalls) {
    constexpr int kStops = 20000;
    if (!stops(dir, kStops, 0)) return false;  // a zone a stop, as Japanese feeds have it
    Out agency(dir, "agency.txt"), calendar(dir, "calendar.txt");
    common(dir, agency, calendar);
    Out routes(dir, "routes.txt"), trips(dir, "trips.txt"), times(dir, "stop_times.txt");
    Out attrs(dir, "fare_attributes.txt"), rules(dir, "fare_rules.txt");
    routes << "route_id,agency_id,route_short_name,route_long_name,route_type\n";
    trips << "route_id,service_id,trip_id,direction_id\n";
    times << "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n";
    attrs << "fare_id,price,currency_type,payment_method,transfers\n";
    // The rules below pick from these fares by price, so the dearest one they compute must stay
    // within 1500; that allows up to 270 calls a trip.
    for (int p = 160; p <= 1500; p += 10) attrs << "k_" << p << "," << p << ",JPY,0,0\n";
    rules << "fare_id,route_id,origin_id,destination_id,contains_id\n";
    for (int r = 0; r < kRoutes; ++r) {
        const QByteArray route = "1" + QByteArray::number(100000 + r);
        routes << route << ",A,," << kStopNames[r % 10] << "線" << r << ",3\n";
        // Gives both the stop of a call and its zone, as the two share a number here. Numbers wrap
        // at the last stop: route 1818 goes from S19998 to S5.
        auto stopOf = [&](int k) { return (r * 11 + k * 7) % kStops; };
        for (int t = 0; t < kTrips; ++t) {
            const QByteArray trip = route + "_" + QByteArray::number(t);
            trips << route << ",weekday," << trip << ",0\n";
            for (int k = 0; k < kCalls; ++k) {
                const QByteArray at = hms(7 * 3600 + t * 3600 + k * 120);
                times << trip << "," << at << "," << at << ",S" << stopOf(k) << "," << (k + 1) << "\n";
            }
        }
        // Trips run one way only, so just the pairs with j after i get a rule. Stops 5 apart cost
        // 160 + 10 * 2 = 180 yen.
        for (int i = 0; i < kCalls; ++i)
            for (int j = i + 1; j < kCalls; ++j)
                rules << "k_" << (160 + 10 * ((j - i) / 2)) << "," << route << ",Z" << stopOf(i) << ",Z" << stopOf(j)
                      << ",\n";
    }
    return routes.ok() && trips.ok() && times.ok() && attrs.ok() && rules.ok() && agency.ok() && calendar.ok();
}

// 990 pairs a route make 1,980,000 rules, against 360,000 stop times.
bool writeFares(const QString& dir) { return writeOdFares(dir, 2000, 4, 45); }

// 1,225 pairs a route make 6,198,500 rules, with 2,024,000 stop times beside them.
bool writeRules(const QString& dir) { return writeOdFares(dir, 5060, 8, 50); }

// Few stops but long, frequent trips: 1,000,000 stop times and 495,000 rules over 2,000 stops.
// Neighbouring routes start 13 stops apart and so have 87 of their 100 stops in common.
bool writeCity(const QString& dir) {
    constexpr int kStops = 2000, kRoutes = 100, kTrips = 100, kCalls = 100;
    if (!stops(dir, kStops, 0)) return false;
    Out agency(dir, "agency.txt"), calendar(dir, "calendar.txt");
    common(dir, agency, calendar);
    Out routes(dir, "routes.txt"), trips(dir, "trips.txt"), times(dir, "stop_times.txt");
    Out attrs(dir, "fare_attributes.txt"), rules(dir, "fare_rules.txt");
    routes << "route_id,agency_id,route_short_name,route_long_name,route_type\n";
    trips << "route_id,service_id,trip_id,direction_id\n";
    times << "trip_id,arrival_time,departure_time,stop_id,stop_sequence,pickup_type,drop_off_type\n";
    attrs << "fare_id,price,currency_type,payment_method,transfers\n";
    for (int d = 0; d < kCalls; ++d) attrs << "F" << d << "," << (160 + 10 * d) << ",JPY,0,0\n";
    rules << "fare_id,route_id,origin_id,destination_id,contains_id\n";
    for (int r = 0; r < kRoutes; ++r) {
        routes << "R" << r << ",A," << (r + 1) << ",線" << r << ",3\n";
        auto stopOf = [&](int k) { return (r * 13 + k) % kStops; };
        for (int t = 0; t < kTrips; ++t) {
            // Numbered across the whole feed, so trip 5 of route 3 is T305 and no two routes share
            // a trip id.
            const QByteArray trip = "T" + QByteArray::number(r * kTrips + t);
            trips << "R" << r << ",weekday," << trip << ",0\n";
            for (int k = 0; k < kCalls; ++k) {
                const QByteArray at = hms(6 * 3600 + t * 300 + k * 60);
                times << trip << "," << at << "," << at << ",S" << stopOf(k) << "," << (k + 1) << ",0,0\n";
            }
        }
        // The price rises every third stop, so 10 stops apart is F3, 190 yen. Each rule names its
        // route, as several routes may serve the same pair.
        for (int i = 0; i < kCalls; ++i)
            for (int j = i + 1; j < kCalls; ++j)
                rules << "F" << (j - i) / 3 << ",R" << r << ",Z" << stopOf(i) << ",Z" << stopOf(j) << ",\n";
    }
    return routes.ok() && trips.ok() && times.ok() && attrs.ok() && rules.ok() && agency.ok() && calendar.ok();
}

}  // namespace

bool writeRegionFeed(RegionKind kind, const QString& dir) {
    if (!QDir().mkpath(dir)) return false;
    switch (kind) {
    case RegionKind::Times: return writeTimes(dir);
    case RegionKind::Fares: return writeFares(dir);
    case RegionKind::City: return writeCity(dir);
    case RegionKind::Rules: return writeRules(dir);
    }
    // Reached only by a value outside the four kinds, which then counts as a failure.
    return false;
}

}  // namespace fbbench
