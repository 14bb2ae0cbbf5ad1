/*
 * Reads the tables of a GTFS feed into a FeedModel, turning text ids into indexes as it goes and
 * stopping at the first fault. readFeedModel() runs a FeedReader, whose run() calls its steps in a
 * fixed order, as later tables look up ids that earlier ones added. The usual pattern is
 * openTable(), a loop over next(), then closeTable(), which tells a real end from a read cut
 * short. The stop times and the fares may be read on two threads. Progress goes through done(),
 * and warnings and errors through the ImportLog.
 */
#include "gtfs/FeedModel.h"

#include "gtfs/FeedTable.h"
#include "stops/StopsFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <thread>

namespace fb::gtfs {

namespace {

QString fromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Fills the model it extends, one file after the other.
struct FeedReader : FeedModel {
    const Feed& feed;
    ImportLog& log;
    const ImportOptions& opt;
    const FeedLimits lim;
    LineList badTimes;
    qint64 totalBytes = 0, doneBytes = 0;
    // The bytes done as the fares' thread counts them, when the fares are read beside the stop times.
    static thread_local qint64* sideDone;
    // Both threads report progress, so the fares' thread adds to its own counter and doneBytes
    // stays with the other; no lock is needed.
    qint64& done() { return sideDone ? *sideDone : doneBytes; }

    FeedReader(const Feed& f, ImportLog& l) : feed(f), log(l), opt(l.options()), lim(f.limits()) {}

    bool fail(const QString& e) { return log.fail(e); }
    void warn(const QString& w) { log.warn(w); }
    bool cancelled() { return log.cancelled(); }
    void report(double fraction, const QString& phase) { log.report(fraction, phase); }

    // done() holds the tables already closed, so the open table's bytes are added while it is
    // being read, and left out once closeTable() has put them into done(). Otherwise they would
    // count twice.
    void reportReading(const TableReader& t, bool finished = false) {
        const double f = totalBytes > 0 ? double(done() + (finished ? 0 : t.bytesRead())) / double(totalBytes) : 0.0;
        report(kReadShare * std::min(f, 1.0), QStringLiteral("%1 を読んでいます").arg(t.file()));
    }

    // Opens a table; false ends the import (res.error set). *present tells an optional file apart.
    bool openTable(TableReader& t, const std::vector<std::string_view>& required, bool optional,
                   bool* present = nullptr) {
        if (present) *present = false;
        if (cancelled()) return fail(QStringLiteral("取り込みを中止しました"));
        reportReading(t);
        const TableReader::Opened opened = t.open(required);
        // Asked before the outcome is looked at, so that an opening cut short by the user is told
        // as a cancellation and not as a missing or faulty file.
        if (t.cancelled() || cancelled()) {
            log.markCancelled();
            return fail(QStringLiteral("取り込みを中止しました"));
        }
        switch (opened) {
        case TableReader::Opened::Ok:
            if (present) *present = true;
            return true;
        case TableReader::Opened::Missing:
        case TableReader::Opened::Empty:
            // An absent or empty optional file is no fault: the result is true while *present
            // stays false, so a caller that needs columns must look at *present.
            if (optional) return true;
            return fail(QStringLiteral("%1 がありません (必須のファイルです)").arg(t.file()));
        case TableReader::Opened::Failed: break;
        }
        return fail(t.error());
    }
    // After the last line: the fault that stopped reading, or the warning of a Shift-JIS file.
    bool closeTable(const TableReader& t) {
        // next() ends the loop alike at the end of the file, on a fault and on a cancellation, so
        // a table must be closed here before its rows are relied on.
        if (t.cancelled() || cancelled()) {
            log.markCancelled();
            return fail(QStringLiteral("取り込みを中止しました"));
        }
        if (!t.error().isEmpty()) return fail(t.error());
        if (!t.warning().isEmpty()) warn(t.warning());
        done() += t.bytesRead();
        reportReading(t, true);
        return true;
    }
    bool tick(const TableReader& t) {
        // Reports at rows 16384, 32768 and so on, as doing it for each line would slow the
        // reading. The result is always true and callers ignore it.
        if (t.rows() % 16384 == 0) reportReading(t);
        return true;
    }

    bool readAgencies() {
        TableReader t(feed, QStringLiteral("agency.txt"), lim.optionalRows, opt.cancel);
        bool present = false;
        if (!openTable(t, {}, true, &present)) return false;
        if (!present) return true;
        const int cId = t.column("agency_id"), cName = t.column("agency_name");
        while (t.next()) {
            const int n = agencyIds.add(t.field(cId));
            if (static_cast<size_t>(n) >= agencyNames.size()) agencyNames.resize(static_cast<size_t>(n) + 1);
            // Several lines with one agency_id share an entry, and the first name that is not
            // empty stays.
            if (agencyNames[static_cast<size_t>(n)].isEmpty()) agencyNames[static_cast<size_t>(n)] = t.text(cName);
        }
        return closeTable(t);
    }

    bool readStops() {
        TableReader t(feed, QStringLiteral("stops.txt"), lim.stopRows, opt.cancel);
        if (!openTable(t, {"stop_id", "stop_name"}, false)) return false;
        const int cId = t.column("stop_id"), cName = t.column("stop_name");
        const int cZone = t.column("zone_id"), cParent = t.column("parent_station");
        const int cLat = t.column("stop_lat"), cLon = t.column("stop_lon");
        while (t.next()) {
            const std::string_view id = t.field(cId);
            if (id.empty()) return fail(t.lineError(QStringLiteral("stop_id が空です")));
            bool added = false;
            // A stop's index in stops is its number in stopIds. This holds because each accepted
            // line adds one to both, and a repeated id ends the import.
            stopIds.add(id, &added);
            if (!added) return fail(t.lineError(QStringLiteral("stop_id %1 が重複しています").arg(fromUtf8(id))));
            Stop s;
            s.name = t.text(cName);
            const std::string_view zone = t.field(cZone);
            // Zone numbers are the index in zoneIds plus one; readFares() adds one in the same
            // way, and the two must agree for a fare to be found.
            if (!zone.empty()) s.zone = zoneIds.add(zone) + 1;
            s.parentId = t.text(cParent);
            if (cLat >= 0 && cLon >= 0) {
                s.lat = stops::parseDegrees(t.text(cLat), 90);
                s.lon = stops::parseDegrees(t.text(cLon), 180);
                if (!s.lat || !s.lon) s.lat = s.lon = std::nullopt;  // half a place is no place
            }
            stops.push_back(std::move(s));
            tick(t);
        }
        if (!closeTable(t)) return false;
        // A platform without a zone of its own fares as its station.
        for (Stop& s : stops) {
            if (s.parentId.isEmpty()) continue;
            const QByteArray p = s.parentId.toUtf8();
            s.parent = stopIds.find(std::string_view(p.constData(), static_cast<size_t>(p.size())));
            if (s.parent >= 0 && s.zone == FareBook::kAny) s.zone = stops[static_cast<size_t>(s.parent)].zone;
        }
        // Zone numbers go up to zoneIds.size() and have 21 bits each in the fare book's key, so a
        // greater number would run into the neighbouring field.
        if (zoneIds.size() >= FareBook::kMaxId) return fail(QStringLiteral("stops.txt の zone_id の種類が多すぎます"));
        return true;
    }

    bool readRoutes() {
        TableReader t(feed, QStringLiteral("routes.txt"), lim.routeRows, opt.cancel);
        if (!openTable(t, {"route_id"}, false)) return false;
        const int cId = t.column("route_id"), cShort = t.column("route_short_name"),
                  cLong = t.column("route_long_name");
        const int cAgency = t.column("agency_id");
        while (t.next()) {
            const std::string_view id = t.field(cId);
            if (id.empty()) return fail(t.lineError(QStringLiteral("route_id が空です")));
            bool added = false;
            routeIds.add(id, &added);
            if (!added) return fail(t.lineError(QStringLiteral("route_id %1 が重複しています").arg(fromUtf8(id))));
            // The empty list takes the indexes of the route's trips, which readTrips() fills in
            // file order.
            routes.push_back({t.text(cShort), t.text(cLong), t.text(cAgency), {}});
        }
        return closeTable(t);
    }

    bool readTrips() {
        TableReader t(feed, QStringLiteral("trips.txt"), lim.tripRows, opt.cancel);
        if (!openTable(t, {"route_id", "trip_id"}, false)) return false;
        const int cRoute = t.column("route_id"), cId = t.column("trip_id"), cDir = t.column("direction_id");
        const int cService = t.column("service_id"), cHead = t.column("trip_headsign");
        const int cShape = t.column("shape_id");
        while (t.next()) {
            const std::string_view id = t.field(cId), route = t.field(cRoute);
            if (id.empty()) return fail(t.lineError(QStringLiteral("trip_id が空です")));
            bool added = false;
            const int ti = tripIds.add(id, &added);
            if (!added) return fail(t.lineError(QStringLiteral("trip_id %1 が重複しています").arg(fromUtf8(id))));
            // Needs readRoutes() before it. The trip's own index in trips equals its number in
            // tripIds, as a repeated trip_id has ended the import above.
            const int r = routeIds.find(route);
            if (r < 0)
                return fail(t.lineError(QStringLiteral("route_id %1 が routes.txt にありません").arg(fromUtf8(route))));
            Trip trip;
            trip.route = r;
            trip.service = serviceIds.add(t.field(cService));
            trip.direction = t.text(cDir);
            trip.headsign = t.text(cHead);
            // shapeIds holds only shapes that a trip names; readShapes() uses it to pick the
            // points to keep.
            if (const std::string_view shape = t.field(cShape); !shape.empty()) trip.shape = shapeIds.add(shape);
            routes[static_cast<size_t>(r)].trips.push_back(ti);
            trips.push_back(std::move(trip));
            tick(t);
        }
        return closeTable(t);
    }

    bool readStopTimes() {
        // The largest file of a feed by far: what is kept of a line is 24 bytes.
        TableReader t(feed, QStringLiteral("stop_times.txt"), lim.stopTimeRows, opt.cancel);
        if (!openTable(t, {"trip_id", "stop_id", "stop_sequence"}, false)) return false;
        const int cTrip = t.column("trip_id"), cStop = t.column("stop_id"), cSeq = t.column("stop_sequence");
        const int cArr = t.column("arrival_time"), cDep = t.column("departure_time");
        // Marks the trips met so far. One that comes back after another trip clears grouped, and
        // orderCalls() then gathers its calls; lines of trips A, A, B, A do this.
        std::vector<char> seen(trips.size(), 0);
        bool grouped = true;
        int lastTrip = -1;
        std::string lastTripId;
        while (t.next()) {
            const std::string_view trip = t.field(cTrip), stop = t.field(cStop), seq = t.field(cSeq);
            // Lines of one trip usually stand together: the last trip is looked up once.
            int ti = lastTrip;
            if (lastTrip < 0 || trip != lastTripId) {
                ti = tripIds.find(trip);
                if (ti < 0)
                    return fail(
                        t.lineError(QStringLiteral("trip_id %1 が trips.txt にありません").arg(fromUtf8(trip))));
                if (seen[static_cast<size_t>(ti)]) grouped = false;
                seen[static_cast<size_t>(ti)] = 1;
                lastTrip = ti;
                lastTripId.assign(trip);
            }
            const int si = stopIds.find(stop);
            if (si < 0)
                return fail(t.lineError(QStringLiteral("stop_id %1 が stops.txt にありません").arg(fromUtf8(stop))));
            const qint64 n = parseCount(seq);
            // parseCount() takes up to 12 digits, but the sequence is kept in 32 bits, so more
            // than 2147483647 is refused before the cast.
            if (n < 0 || n > 0x7FFFFFFF)
                return fail(
                    t.lineError(QStringLiteral("stop_sequence「%1」は 0 以上の整数ではありません").arg(fromUtf8(seq))));
            int arr = parseTime(t.field(cArr)), dep = parseTime(t.field(cDep));
            // An empty time is kNoTime and gives no warning. A call with an unreadable time is
            // still kept, with kBadTime in it, so the trip's row of stops stays whole.
            if (arr == kBadTime || dep == kBadTime) badTimes.add(t.line());
            calls.push_back({ti, static_cast<std::uint32_t>(n), si, arr, dep, t.line()});
            tick(t);
        }
        if (!closeTable(t)) return false;
        if (!badTimes.empty())
            warn(QStringLiteral("stop_times.txt %1: 時刻として読めない arrival_time か departure_time "
                                "があるため、その便は時刻表 (Ntimes.csv) に入れません")
                     .arg(badTimes.text()));
        return orderCalls(grouped);
    }

    // Calls of each trip together, by stop_sequence.
    bool orderCalls(bool grouped) {
        // A counting sort by trip. Calls of trips 0, 1, 0 give counts 0, 2, 1 and, summed up, 0,
        // 2, 3: trip 0 is written from place 0 and trip 1 from place 2. Calls of one trip keep
        // their file order.
        if (!grouped) {
            std::vector<std::uint32_t> count(trips.size() + 1, 0);
            for (size_t i = 0; i < calls.size(); ++i) ++count[static_cast<size_t>(calls[i].trip) + 1];
            for (size_t i = 1; i < count.size(); ++i) count[i] += count[i - 1];
            Blocks<Call> sorted;
            sorted.resize(calls.size());
            for (size_t i = 0; i < calls.size(); ++i) sorted[count[static_cast<size_t>(calls[i].trip)]++] = calls[i];
            calls = std::move(sorted);
        }
        // Each turn takes the calls i to j - 1 of one trip and notes where they stand. A trip
        // without calls is not visited and keeps the first and count it had.
        for (size_t i = 0; i < calls.size();) {
            size_t j = i;
            while (j < calls.size() && calls[j].trip == calls[i].trip) ++j;
            Trip& trip = trips[static_cast<size_t>(calls[i].trip)];
            trip.first = static_cast<std::uint32_t>(i);
            trip.count = static_cast<std::uint32_t>(j - i);
            bool sorted = true;
            // Equal sequences pass as sorted, since the loop after the sort refuses them. Trips
            // already in order skip the copy.
            for (size_t k = i + 1; k < j && sorted; ++k) sorted = calls[k - 1].sequence <= calls[k].sequence;
            if (!sorted) {
                std::vector<Call> one;
                for (size_t k = i; k < j; ++k) one.push_back(calls[k]);
                std::stable_sort(one.begin(), one.end(),
                                 [](const Call& x, const Call& y) { return x.sequence < y.sequence; });
                for (size_t k = i; k < j; ++k) calls[k] = one[k - i];
            }
            // Once sorted, equal sequences stand side by side, so comparing neighbours finds any
            // repeat.
            for (size_t k = i + 1; k < j; ++k)
                if (calls[k].sequence == calls[k - 1].sequence) {
                    const int a = calls[k].line, c = calls[k - 1].line;
                    return fail(
                        QStringLiteral("stop_times.txt %1 行目: この便の stop_sequence %2 は %3 行目にもあります")
                            .arg(std::max(a, c))
                            .arg(calls[k].sequence)
                            .arg(std::min(a, c)));
                }
            i = j;
        }
        return true;
    }

    // Prices are read first, since an origin and destination rule goes into the book with the
    // price of its fare_id. Routes and zones must already be known, as the rules are matched
    // against them.
    bool readFares() {
        TableReader a(feed, QStringLiteral("fare_attributes.txt"), lim.optionalRows, opt.cancel);
        TableReader t(feed, QStringLiteral("fare_rules.txt"), lim.fareRuleRows, opt.cancel);
        bool haveAttr = false, haveRules = false;
        if (!openTable(a, {"fare_id", "price"}, true, &haveAttr)) return false;
        std::vector<int> prices;
        LineList outOfRange;
        if (haveAttr) {
            const int cId = a.column("fare_id"), cPrice = a.column("price");
            while (a.next()) {
                const std::string_view id = a.field(cId), p = a.field(cPrice);
                double v = 0;
                // The whole field must be a number, so 200yen fails at its y. from_chars also
                // accepts inf and nan, which isfinite() refuses.
                const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), v);
                if (id.empty() || ec != std::errc() || end != p.data() + p.size() || !std::isfinite(v))
                    return fail(a.lineError(QStringLiteral("fare_id と数値の price が必要です")));
                const int n = fareIds.add(id);
                // prices is indexed by the fare's number, and -1 stands for a fare without a
                // usable price; finish() gets the same list. A later line with the same fare_id
                // replaces the price.
                if (static_cast<size_t>(n) >= prices.size()) prices.resize(static_cast<size_t>(n) + 1, -1);
                const double r = std::round(v);
                // The fare book keeps prices in 16 bits, with 32767 as the greatest. Rounding
                // comes first, so 179.5 becomes 180 and 32767.4 still passes.
                if (r < 0 || r > 32767) {
                    outOfRange.add(a.line());
                    prices[static_cast<size_t>(n)] = -1;
                } else {
                    prices[static_cast<size_t>(n)] = static_cast<int>(r);
                }
            }
            if (!closeTable(a)) return false;
            if (!outOfRange.empty())
                warn(QStringLiteral(
                         "fare_attributes.txt %1: price が 0 から 32767 の範囲外のため、その運賃は使いません。"
                         "その運賃の乗車区間は、盤の運賃の欄が空欄になります")
                         .arg(outOfRange.text()));
        }
        // The rules are opened even when the attributes are absent, so that a faulty rules file
        // still ends the import; only then does a missing file lead to the warning below.
        reportReading(t);
        const TableReader::Opened rules = t.open({"fare_id"});
        if (t.cancelled() || cancelled()) {
            log.markCancelled();
            return fail(QStringLiteral("取り込みを中止しました"));
        }
        switch (rules) {
        case TableReader::Opened::Ok: haveRules = true; break;
        case TableReader::Opened::Failed: return fail(t.error());
        default: break;
        }
        if (!haveAttr || !haveRules) {
            warn(QStringLiteral(
                     "運賃のデータ (fare_attributes.txt と fare_rules.txt) がないため、運賃はすべて空欄 (0) です。"
                     "盤の運賃の欄には何も出ません(系統・停留所名・放送は使えます)。%1")
                     .arg(kFillFares));
            return true;
        }
        const int cFare = t.column("fare_id"), cRoute = t.column("route_id");
        const int cO = t.column("origin_id"), cD = t.column("destination_id"), cC = t.column("contains_id");
        LineList unknownFares;
        QStringList unknownNames;
        // Rules usually stand by route, and by origin within it: the last of each is looked up once.
        // Fares and zones repeat among millions of rules and are found through memos of their packed bytes.
        struct Last {
            std::string text;
            int id = -1;
            bool valid = false;
        } lastRoute, lastOrigin;
        // An id that is not found is remembered too, so a run of lines with an unknown route costs
        // one lookup. valid tells an unused entry from a remembered one.
        const auto cached = [](Last& last, std::string_view v, const auto& find) {
            if (!last.valid || v != last.text) {
                last.text.assign(v);
                last.id = find(v);
                last.valid = true;
            }
            return last.id;
        };
        IdMemo fareMemo(fareIds), zoneMemo(zoneIds);
        const auto findRoute = [this](std::string_view v) { return routeIds.find(v); };
        const auto findZone = [&zoneMemo](std::string_view v) { return zoneMemo.find(v); };
        // The book is given room once from the file's size and the length of its first lines, rather
        // than doubling its arrays as it fills; never for more rows than the file may hold.
        constexpr qint64 kSampleRows = 4096;
        const qint64 declared = feed.size(QStringLiteral("fare_rules.txt"));
        const qint64 headerBytes = t.bytesParsed();
        bool reserved = false;
        // With a header of 60 bytes, a file of 60000060 and 4096 lines in 122880 bytes, a line
        // takes 30 and 2000000 are expected; 3 percent and 1024 more give room for 2061024. An
        // unknown size leaves the book to grow by itself.
        const auto reserveFromSize = [&] {
            reserved = true;
            const qint64 rows = t.rows(), bytes = t.bytesParsed() - headerBytes;
            if (declared <= 0 || rows <= 0 || bytes <= 0) return;
            const double perRow = static_cast<double>(bytes) / static_cast<double>(rows);
            const double expected = static_cast<double>(declared - headerBytes) / perRow * 1.03 + 1024;
            fares.reserve(static_cast<size_t>(std::clamp(expected, 0.0, static_cast<double>(lim.fareRuleRows))));
        };
        while (t.next()) {
            if (!reserved && t.rows() >= kSampleRows) reserveFromSize();
            const std::string_view id = t.field(cFare);
            const int fare = fareMemo.find(id);
            const int price = fare >= 0 ? prices[static_cast<size_t>(fare)] : -1;
            if (fare < 0) {
                unknownFares.add(t.line());
                if (unknownNames.size() < kListedLines && !unknownNames.contains(fromUtf8(id)))
                    unknownNames << fromUtf8(id);
                continue;
            }
            if (price < 0) continue;
            // A route or zone that the feed knows nothing of can never apply.
            const std::string_view route = t.field(cRoute);
            // One is added to the index, so an id that was not found gives 0. An empty field means
            // any route, hence the test of route.empty() next to the 0.
            const int r = route.empty() ? FareBook::kAny : cached(lastRoute, route, findRoute) + 1;
            if (r == 0 && !route.empty()) continue;
            const std::string_view c = t.field(cC);
            // A rule with contains_id goes by its zone set alone; an origin or destination on the
            // same line is not read.
            if (!c.empty()) {
                const int z = zoneMemo.find(c);
                // An unknown zone goes in as -1 instead of being left out. A smaller set would
                // match rides through the zones that remain, at a fare meant for more.
                fares.addContains(fare, r, z >= 0 ? z + 1 : -1);
            } else {
                const std::string_view o = t.field(cO), d = t.field(cD);
                const int zo = o.empty() ? FareBook::kAny : cached(lastOrigin, o, findZone) + 1;
                const int zd = d.empty() ? FareBook::kAny : zoneMemo.find(d) + 1;
                if ((!o.empty() && zo == 0) || (!d.empty() && zd == 0)) continue;
                fares.addOd(r, zo, zd, price);
            }
            tick(t);
        }
        if (!closeTable(t)) return false;
        if (!unknownFares.empty())
            warn(QStringLiteral("fare_rules.txt %1: fare_id %2 が fare_attributes.txt にないため使いません。"
                                "その規則の乗車区間は、ほかの規則に運賃がなければ盤で空欄になります")
                     .arg(unknownFares.text(), unknownNames.join(QStringLiteral("・"))));
        // Must come after the last rule: it places what is still waiting and prices the zone sets,
        // which addContains() stored by fare number only.
        fares.finish(prices);
        haveFares = !fares.empty();
        if (!haveFares)
            warn(QStringLiteral(
                     "fare_rules.txt に使える運賃がないため、運賃はすべて空欄 (0) です。盤の運賃の欄には何も出ません。"
                     "fare_rules.txt の fare_id・route_id・origin_id・destination_id が fare_attributes.txt・"
                     "routes.txt・stops.txt の zone_id と合っているか確かめてください。%1")
                     .arg(kFillFares));
        return true;
    }

    bool readTranslations() {
        TableReader t(feed, QStringLiteral("translations.txt"), lim.optionalRows, opt.cancel);
        bool present = false;
        if (!openTable(t, {}, true, &present)) return false;
        if (!present) {
            warn(QStringLiteral(
                "translations.txt がないため、放送文は停留所名のまま読み上げます。読み上げは辞書の読みになり、"
                "読み違えることがあります。運行コンソールのページ「読み」で聞いて確かめ、直せます"));
            return true;
        }
        QString error;
        if (!readTranslationTable(t, names, &error)) return fail(error);
        // The kana readings, as the texts stage looks them up.
        const size_t kana = static_cast<size_t>(Language::Kana);
        readingById = names.stops.byId[kana];
        readingByName = names.stops.byText[kana];
        routeReadingById = names.routes.byId[kana];
        routeReadingByName = names.routes.byText[kana];
        return closeTable(t);
    }

    bool readCalendar() {
        QHash<QString, size_t> byId;
        TableReader c(feed, QStringLiteral("calendar.txt"), lim.optionalRows, opt.cancel);
        bool haveCalendar = false, haveDates = false;
        if (!openTable(c, {}, true, &haveCalendar)) return false;
        LineList bad;
        if (haveCalendar) {
            static const char* const dayNames[] = {"monday", "tuesday",  "wednesday", "thursday",
                                                   "friday", "saturday", "sunday"};
            int cDay[7];
            for (int k = 0; k < 7; ++k) cDay[k] = c.column(dayNames[k]);
            const int cId = c.column("service_id"), cStart = c.column("start_date"), cEnd = c.column("end_date");
            while (c.next()) {
                timetable::Service s;
                s.id = c.text(cId);
                // A second line with the same service_id counts as unreadable, so the first one
                // stays.
                bool ok = !s.id.isEmpty() && !byId.contains(s.id);
                for (int k = 0; k < 7 && ok; ++k) {
                    const std::string_view v = c.field(cDay[k]);
                    // Exactly 0 or 1 is accepted; anything else, an empty field too, drops the
                    // line and so the service's weekdays.
                    ok = v == "0" || v == "1";
                    s.days[static_cast<size_t>(k)] = v == "1";
                }
                s.start = QDate::fromString(c.text(cStart), QStringLiteral("yyyyMMdd"));
                s.end = QDate::fromString(c.text(cEnd), QStringLiteral("yyyyMMdd"));
                if (!ok || !s.start.isValid() || !s.end.isValid()) {
                    bad.add(c.line());
                    continue;
                }
                // services.size() is the index the entry is about to get, so the insert must come
                // before the push_back.
                byId.insert(s.id, services.size());
                services.push_back(std::move(s));
            }
            if (!closeTable(c)) return false;
            if (!bad.empty()) warn(QStringLiteral("calendar.txt %1: 読めない行を飛ばしました").arg(bad.text()));
        }
        TableReader d(feed, QStringLiteral("calendar_dates.txt"), lim.optionalRows, opt.cancel);
        if (!openTable(d, {}, true, &haveDates)) return false;
        if (haveDates) {
            LineList badDates;
            const int cId = d.column("service_id"), cDate = d.column("date"), cType = d.column("exception_type");
            while (d.next()) {
                const QString id = d.text(cId);
                const QDate date = QDate::fromString(d.text(cDate), QStringLiteral("yyyyMMdd"));
                const std::string_view type = d.field(cType);
                if (id.isEmpty() || !date.isValid() || (type != "1" && type != "2")) {
                    badDates.add(d.line());
                    continue;
                }
                auto it = byId.find(id);
                // A service may live on single dates alone. It then gets an entry with only its id
                // set, and so does one whose calendar.txt line was skipped above.
                if (it == byId.end()) {
                    timetable::Service s;
                    s.id = id;
                    it = byId.insert(id, services.size());
                    services.push_back(std::move(s));
                }
                // Type 1 adds the date to the service and type 2 takes it away. The reference is
                // used before services can grow again.
                timetable::Service& s = services[*it];
                (type == "1" ? s.added : s.removed).push_back(date);
                if (static_cast<qint64>(s.added.size() + s.removed.size()) > lim.optionalRows)
                    return fail(d.lineError(QStringLiteral("日付が多すぎます")));
            }
            if (!closeTable(d)) return false;
            if (!badDates.empty())
                warn(QStringLiteral("calendar_dates.txt %1: 読めない行を飛ばしました").arg(badDates.text()));
        }
        if (!haveCalendar && !haveDates)
            warn(QStringLiteral("calendar.txt も calendar_dates.txt もないため、どの便も運行日がわかりません"));
        return true;
    }

    // The publisher's dates of the feed, kept in feed_info.csv (with empty dates when the feed has
    // none, so that a re-import never leaves an older feed's dates behind).
    bool readFeedInfo() {
        TableReader t(feed, QStringLiteral("feed_info.txt"), lim.optionalRows, opt.cancel);
        bool present = false;
        if (!openTable(t, {}, true, &present)) return false;
        if (!present) return true;
        const int cStart = t.column("feed_start_date"), cEnd = t.column("feed_end_date"),
                  cVersion = t.column("feed_version");
        bool first = true;
        while (t.next()) {
            // The remaining lines are still read, so that closeTable() hears of a fault further
            // down.
            if (!first) continue;  // one feed, one line; more are not ours to choose among
            first = false;
            const QString start = t.text(cStart).trimmed(), end = t.text(cEnd).trimmed();
            validity.from = QDate::fromString(start, QStringLiteral("yyyyMMdd"));
            validity.to = QDate::fromString(end, QStringLiteral("yyyyMMdd"));
            validity.version = t.text(cVersion).trimmed().left(200);
            // An empty date is allowed and gives no warning. One unreadable date, or a start after
            // the end, drops both dates while the version stays.
            if ((!start.isEmpty() && !validity.from.isValid()) || (!end.isEmpty() && !validity.to.isValid()) ||
                (validity.from.isValid() && validity.to.isValid() && validity.from > validity.to)) {
                warn(QStringLiteral("feed_info.txt %1 行目: feed_start_date・feed_end_date が日付として読めないため、"
                                    "有効期間は運行日 (calendar.txt) から求めます")
                         .arg(t.line()));
                validity.from = validity.to = {};
            }
        }
        return closeTable(t);
    }

    bool run() {
        for (const QString& f : feedFileNames()) totalBytes += std::max<qint64>(feed.size(f), 0);
        // The order matters: trips look up routes, stop times look up trips and stops, fares look
        // up routes and zones, and shapes are picked by the trips. The first step that fails ends
        // the chain, with its error already in the log.
        return readAgencies() && readStops() && readRoutes() && readTrips() && readTimesAndFares() &&
               readTranslations() && readCalendar() && readFeedInfo() && readShapes();
    }

    // The shapes the trips name; the points of shapes no trip names are not kept.
    bool readShapes() {
        // One list per shape in shapeIds, at the same index; it stays empty for a shape with no
        // points, one that is too long or a feed without shapes.txt.
        shapes.assign(static_cast<size_t>(shapeIds.size()), {});
        if (shapeIds.size() == 0) {
            done() += std::max<qint64>(feed.size(QStringLiteral("shapes.txt")), 0);  // not read, but counted
            return true;
        }
        TableReader t(feed, QStringLiteral("shapes.txt"), lim.optionalRows, opt.cancel);
        bool present = false;
        if (!openTable(t, {"shape_id", "shape_pt_lat", "shape_pt_lon", "shape_pt_sequence"}, true, &present))
            return false;
        if (!present) return true;
        const int cId = t.column("shape_id"), cLat = t.column("shape_pt_lat"), cLon = t.column("shape_pt_lon"),
                  cSeq = t.column("shape_pt_sequence");
        struct Point {
            qint64 sequence;
            stops::ShapePoint at;
        };
        std::vector<std::vector<Point>> read(shapes.size());
        std::vector<char> tooLong(shapes.size(), 0);
        LineList bad;
        while (t.next()) {
            const int shape = shapeIds.find(t.field(cId));
            if (shape < 0) continue;
            const auto lat = stops::parseDegrees(t.text(cLat), 90), lon = stops::parseDegrees(t.text(cLon), 180);
            const qint64 sequence = parseCount(t.field(cSeq));
            if (!lat || !lon || sequence < 0) {
                bad.add(t.line());
                continue;
            }
            std::vector<Point>& points = read[static_cast<size_t>(shape)];
            // A shape over the limit is dropped whole below, since cutting it at the limit would
            // leave a line that ends part way.
            if (static_cast<int>(points.size()) >= stops::kMaxShapePoints) {
                tooLong[static_cast<size_t>(shape)] = 1;
                continue;
            }
            points.push_back({sequence, {*lat, *lon}});
            tick(t);
        }
        if (!closeTable(t)) return false;
        if (!bad.empty()) warn(QStringLiteral("shapes.txt %1: 読めない行を飛ばしました").arg(bad.text()));
        for (size_t s = 0; s < read.size(); ++s) {
            if (tooLong[s]) {
                warn(QStringLiteral("shapes.txt: shape_id %1 の点が %2 を超えるため、経路の形を書きません")
                         .arg(shapeIds.qtext(static_cast<int>(s)))
                         .arg(stops::kMaxShapePoints));
                continue;
            }
            // The points may stand in any order in the file. A repeated sequence is no fault here,
            // unlike in stop_times.txt: such points keep their file order.
            std::stable_sort(read[s].begin(), read[s].end(),
                             [](const Point& a, const Point& b) { return a.sequence < b.sequence; });
            for (const Point& p : read[s]) shapes[s].push_back(p.at);
        }
        return true;
    }

    // The two largest files need nothing of each other: where the feed can, the fares are read on a
    // thread of their own while the stop times are read here, and what the fares' reading says is
    // told after the stop times, as if read one after the other. A fault of the stop times ends the
    // import as before, whatever the fares said.
    bool readTimesAndFares() {
        if (!feed.readsFilesTogether()) return readStopTimes() && readFares();
        ImportLog::Deferred fareWords(log);
        bool faresRead = false;
        // The fares' progress counts the stop times as read, as it would after them.
        const qint64 fareStart = doneBytes + std::max<qint64>(feed.size(QStringLiteral("stop_times.txt")), 0);
        qint64 fareDone = fareStart;
        // The two readings must not share data that either changes: this one looks up routeIds and
        // zoneIds and fills the fares, the other looks up tripIds and stopIds and fills calls and
        // trips. The Scope holds back this thread's log words until commit().
        std::thread fareThread([&] {
            const ImportLog::Deferred::Scope scope(fareWords);
            sideDone = &fareDone;
            faresRead = readFares();
            sideDone = nullptr;
        });
        const bool timesRead = readStopTimes();
        // Must come before any return: the thread writes to locals of this method, and destroying
        // a std::thread that was not joined ends the program.
        fareThread.join();
        if (!timesRead) return false;
        // Only the fares' own bytes are added. With doneBytes at 10, stop times of 100 and fares
        // of 40, fareStart is 110 and fareDone 150, while doneBytes has reached 110; adding 40
        // gives 150.
        doneBytes += fareDone - fareStart;
        fareWords.commit();
        return faresRead;
    }
};

thread_local qint64* FeedReader::sideDone = nullptr;

}  // namespace

// A non-negative integer of digits only (a leading + allowed), or -1.
qint64 parseCount(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    // Twelve digits at most stay below 10^12, so v cannot overflow; this also refuses longer
    // numbers that only have leading zeros.
    if (s.empty() || s.size() > 12) return -1;
    qint64 v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// H:MM:SS (any number of hour digits up to the limit) in seconds; kNoTime when empty.
int parseTime(std::string_view s) {
    if (s.empty()) return kNoTime;
    const size_t c1 = s.find(':');
    if (c1 == std::string_view::npos || c1 == 0 || c1 > 3) return kBadTime;
    const size_t c2 = s.find(':', c1 + 1);
    const bool seconds = c2 != std::string_view::npos;
    // Minutes and seconds need two digits each and seconds may be left out: 8:30 passes, 8:5 does
    // not.
    if ((seconds && (c2 != c1 + 3 || s.size() != c2 + 3)) || (!seconds && s.size() != c1 + 3)) return kBadTime;
    int v[3] = {0, 0, 0};
    const std::string_view parts[3] = {s.substr(0, c1), s.substr(c1 + 1, 2),
                                       seconds ? s.substr(c2 + 1, 2) : std::string_view("00")};
    for (int k = 0; k < 3; ++k)
        for (const char c : parts[k]) {
            if (c < '0' || c > '9') return kBadTime;
            v[k] = v[k] * 10 + (c - '0');
        }
    if (v[1] > 59 || v[2] > 59) return kBadTime;
    // Hours past 23 are allowed up to kMaxTime, as GTFS counts a trip after midnight on from the
    // day before: 25:10:00 gives 90000 + 600 = 90600.
    const int t = v[0] * 3600 + v[1] * 60 + v[2];
    return t > timetable::kMaxTime ? kBadTime : t;
}

QString FeedModel::routeName(int route) const {
    const Route& r = routes[static_cast<size_t>(route)];
    return r.longName.isEmpty() ? r.shortName : r.longName;
}

QString FeedModel::agencyOf(int route) const {
    const Route& r = routes[static_cast<size_t>(route)];
    // GTFS lets a route leave out agency_id when the feed has one agency, so that one is taken;
    // with several the name stays empty.
    if (r.agencyId.isEmpty()) return agencyNames.size() == 1 ? agencyNames.front() : QString();
    const QByteArray id = r.agencyId.toUtf8();
    const int n = agencyIds.find(std::string_view(id.constData(), static_cast<size_t>(id.size())));
    return n >= 0 ? agencyNames[static_cast<size_t>(n)] : QString();
}

bool readFeedModel(const Feed& feed, ImportLog& log, FeedModel& model) {
    FeedReader reader(feed, log);
    const bool ok = reader.run();
    // Done on failure too, so after false the model holds what was read up to the fault and must
    // not be used as a whole feed.
    model = std::move(static_cast<FeedModel&>(reader));
    return ok;
}

}  // namespace fb::gtfs
