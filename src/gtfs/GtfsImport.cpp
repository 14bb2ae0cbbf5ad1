#include "gtfs/GtfsImport.h"

#include "base/Cp932.h"
#include "base/Cp932Text.h"
#include "base/Csv.h"
#include "gtfs/IdTable.h"
#include "gtfs/StopsOutput.h"
#include "stops/StopsFile.h"
#include "timetable/FeedValidity.h"
#include "timetable/ServiceCalendar.h"
#include "timetable/TripTimes.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <atomic>
#include <thread>
#include <unordered_map>

namespace fb::gtfs {

namespace {

constexpr int kNoTime = -1;   // a stop_times time left empty
constexpr int kBadTime = -2;  // a stop_times time that does not read as one
constexpr int kListedNumbers = 10;  // route numbers named in one warning before 「ほか」
constexpr int kListedLines = 5;     // lines named in one warning about many lines
constexpr int kMaxWarnings = 2000;
// What a user can do about fares the board leaves blank.
const QString kFillFares = QStringLiteral(
    "埋めるには、フィードの fare_rules.txt と fare_attributes.txt に運賃を足して読み込み直すか、"
    "その系統の .hy3 を hy3 dump で CSV にして運賃を書き込み、hy3 build で .hy3 に戻してください"
    "(フィードを読み込み直すと .hy3 は書き直されます)");

// Shares of the progress bar: reading the files, then making the routes.
constexpr double kReadShare = 0.55;

QString fromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A non-negative integer of digits only (a leading + allowed), or -1.
qint64 parseCount(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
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
    if ((seconds && (c2 != c1 + 3 || s.size() != c2 + 3)) || (!seconds && s.size() != c1 + 3)) return kBadTime;
    int v[3] = {0, 0, 0};
    const std::string_view parts[3] = {s.substr(0, c1), s.substr(c1 + 1, 2), seconds ? s.substr(c2 + 1, 2) : std::string_view("00")};
    for (int k = 0; k < 3; ++k)
        for (const char c : parts[k]) {
            if (c < '0' || c > '9') return kBadTime;
            v[k] = v[k] * 10 + (c - '0');
        }
    if (v[1] > 59 || v[2] > 59) return kBadTime;
    const int t = v[0] * 3600 + v[1] * 60 + v[2];
    return t > timetable::kMaxTime ? kBadTime : t;
}

// Route numbers in the order given, each once: 「7・1」, 「3・5・…・40 ほか 2 系統」.
QString numberList(const QList<int>& given) {
    QList<int> numbers;
    for (const int n : given)
        if (!numbers.contains(n)) numbers << n;
    QStringList shown;
    for (qsizetype i = 0; i < numbers.size() && i < kListedNumbers; ++i) shown << QString::number(numbers[i]);
    QString s = shown.join(QStringLiteral("・"));
    if (numbers.size() > kListedNumbers) s += QStringLiteral(" ほか %1 系統").arg(numbers.size() - kListedNumbers);
    return s;
}

// Repeated faults of one kind, each line named up to a few and the rest counted.
class LineList {
public:
    void add(int line) {
        if (lines_.size() < kListedLines) lines_ << QString::number(line);
        ++count_;
    }
    bool empty() const { return count_ == 0; }
    QString text() const {
        QString s = lines_.join(QStringLiteral("・")) + QStringLiteral(" 行目");
        if (count_ > kListedLines) s += QStringLiteral(" ほか %1 行").arg(count_ - kListedLines);
        return s;
    }

private:
    QStringList lines_;
    int count_ = 0;
};

class MemorySink : public OutputSink {
public:
    explicit MemorySink(std::vector<OutputFile>& files) : files_(files) {}
    bool put(const QString& name, const QByteArray& bytes) override {
        files_.push_back({name, bytes});
        return true;
    }
    QString error() const override { return {}; }

private:
    std::vector<OutputFile>& files_;
};

struct Stop {
    QString name;
    int zone = FareBook::kAny;
    int parent = -1;  // stop number of the parent station
    QString parentId;
    std::optional<double> lat, lon;  // as stops.txt gives them; none when missing or out of range
};

struct Route {
    QString shortName, longName, agencyId;
    std::vector<int> trips;
};

struct Trip {
    int route = -1;
    int service = -1;
    QString headsign, direction;
    std::uint32_t first = 0, count = 0;  // its calls in calls[first .. first + count)
};

struct Call {
    std::int32_t trip;
    std::uint32_t sequence;
    std::int32_t stop;
    std::int32_t arrival, departure;
    std::int32_t line;
};

// Calls of stop_times.txt in blocks, so that growing never copies what is held: the most
// memory an import takes is here.
template <class T>
class Blocks {
public:
    static constexpr size_t kShift = 16;
    void push_back(const T& v) {
        if ((size_ >> kShift) == blocks_.size()) blocks_.push_back(std::make_unique<T[]>(size_t(1) << kShift));
        blocks_[size_ >> kShift][size_ & ((size_t(1) << kShift) - 1)] = v;
        ++size_;
    }
    T& operator[](size_t i) { return blocks_[i >> kShift][i & ((size_t(1) << kShift) - 1)]; }
    const T& operator[](size_t i) const { return blocks_[i >> kShift][i & ((size_t(1) << kShift) - 1)]; }
    size_t size() const { return size_; }
    void resize(size_t n) {
        while (blocks_.size() < (n + (size_t(1) << kShift) - 1) >> kShift) blocks_.push_back(std::make_unique<T[]>(size_t(1) << kShift));
        size_ = n;
    }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    size_t size_ = 0;
};

struct Pattern {
    int route;
    std::vector<int> trips;  // in trips.txt order; the first gives the stops
};

struct Importer {
    const Feed& feed;
    OutputSink& sink;
    const ImportOptions& opt;
    ImportResult res;
    const FeedLimits lim;

    IdTable stopIds, zoneIds, routeIds, tripIds, serviceIds, fareIds, agencyIds;
    std::vector<Stop> stops;
    std::vector<Route> routes;
    std::vector<Trip> trips;
    Blocks<Call> calls;
    std::vector<QString> agencyNames;  // by agency number
    FareBook fares;
    bool haveFares = false;
    QHash<QString, QString> readingById, readingByName, routeReadingById, routeReadingByName;
    QHash<QString, QString> userReading;  // stop name -> the user's reading
    LineList badTimes;
    std::vector<timetable::Service> services;
    timetable::FeedValidity validity;

    // Filled as the files are made.
    std::vector<QByteArray> boardName;  // per stop, made on first use
    std::vector<QString> spokenOf;      // per stop of a pattern: what its announcements say
    std::vector<char> boardDone;
    struct NameNote {
        QString text;
        QList<int> numbers;
    };
    std::map<int, NameNote> nameNotes;       // per stop with a name the board cannot show as written
    std::map<QString, QList<int>> spokenIn;  // stop name -> files whose tapes speak it
    std::vector<std::vector<int>> poles;     // per parent station: zones of its poles, in stops.txt order
    std::vector<bool> numberTaken;
    std::vector<int> ownNumber;              // per route: its own number, or -1
    int nextFree = 1;
    qint64 totalBytes = 0, doneBytes = 0;

    Importer(const Feed& f, OutputSink& s, const ImportOptions& o) : feed(f), sink(s), opt(o), lim(f.limits()) {}

    bool fail(const QString& e) {
        if (res.error.isEmpty()) res.error = e;
        return false;
    }
    // Warnings are many only for a damaged feed: past a few thousand they are counted, not kept.
    void warn(const QString& w) {
        if (res.warnings.size() < kMaxWarnings)
            res.warnings << w;
        else
            ++droppedWarnings;
    }
    int droppedWarnings = 0;

    bool cancelled() {
        if (opt.cancel && opt.cancel->load(std::memory_order_relaxed)) {
            res.cancelled = true;
            return true;
        }
        return false;
    }

    void report(double fraction, const QString& phase) {
        if (opt.progress) opt.progress({std::clamp(fraction, 0.0, 1.0) * opt.progressShare, phase});
    }
    void reportReading(const TableReader& t, bool finished = false) {
        const double f = totalBytes > 0 ? double(doneBytes + (finished ? 0 : t.bytesRead())) / double(totalBytes) : 0.0;
        report(kReadShare * std::min(f, 1.0), QStringLiteral("%1 を読んでいます").arg(t.file()));
    }

    // Opens a table; false ends the import (res.error set). *present tells an optional file apart.
    bool openTable(TableReader& t, const std::vector<std::string_view>& required, bool optional, bool* present = nullptr) {
        if (present) *present = false;
        if (cancelled()) return fail(QStringLiteral("取り込みを中止しました"));
        reportReading(t);
        const TableReader::Opened opened = t.open(required);
        if (t.cancelled() || cancelled()) {
            res.cancelled = true;
            return fail(QStringLiteral("取り込みを中止しました"));
        }
        switch (opened) {
        case TableReader::Opened::Ok:
            if (present) *present = true;
            return true;
        case TableReader::Opened::Missing:
        case TableReader::Opened::Empty:
            if (optional) return true;
            return fail(QStringLiteral("%1 がありません (必須のファイルです)").arg(t.file()));
        case TableReader::Opened::Failed: break;
        }
        return fail(t.error());
    }
    // After the last line: the fault that stopped reading, or the warning of a Shift-JIS file.
    bool closeTable(const TableReader& t) {
        if (t.cancelled() || cancelled()) {
            res.cancelled = true;
            return fail(QStringLiteral("取り込みを中止しました"));
        }
        if (!t.error().isEmpty()) return fail(t.error());
        if (!t.warning().isEmpty()) warn(t.warning());
        doneBytes += t.bytesRead();
        reportReading(t, true);
        return true;
    }
    bool tick(const TableReader& t) {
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
            stopIds.add(id, &added);
            if (!added) return fail(t.lineError(QStringLiteral("stop_id %1 が重複しています").arg(fromUtf8(id))));
            Stop s;
            s.name = t.text(cName);
            const std::string_view zone = t.field(cZone);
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
        if (zoneIds.size() >= FareBook::kMaxId) return fail(QStringLiteral("stops.txt の zone_id の種類が多すぎます"));
        return true;
    }

    bool readRoutes() {
        TableReader t(feed, QStringLiteral("routes.txt"), lim.routeRows, opt.cancel);
        if (!openTable(t, {"route_id"}, false)) return false;
        const int cId = t.column("route_id"), cShort = t.column("route_short_name"), cLong = t.column("route_long_name");
        const int cAgency = t.column("agency_id");
        while (t.next()) {
            const std::string_view id = t.field(cId);
            if (id.empty()) return fail(t.lineError(QStringLiteral("route_id が空です")));
            bool added = false;
            routeIds.add(id, &added);
            if (!added) return fail(t.lineError(QStringLiteral("route_id %1 が重複しています").arg(fromUtf8(id))));
            routes.push_back({t.text(cShort), t.text(cLong), t.text(cAgency), {}});
        }
        return closeTable(t);
    }

    bool readTrips() {
        TableReader t(feed, QStringLiteral("trips.txt"), lim.tripRows, opt.cancel);
        if (!openTable(t, {"route_id", "trip_id"}, false)) return false;
        const int cRoute = t.column("route_id"), cId = t.column("trip_id"), cDir = t.column("direction_id");
        const int cService = t.column("service_id"), cHead = t.column("trip_headsign");
        while (t.next()) {
            const std::string_view id = t.field(cId), route = t.field(cRoute);
            if (id.empty()) return fail(t.lineError(QStringLiteral("trip_id が空です")));
            bool added = false;
            const int ti = tripIds.add(id, &added);
            if (!added) return fail(t.lineError(QStringLiteral("trip_id %1 が重複しています").arg(fromUtf8(id))));
            const int r = routeIds.find(route);
            if (r < 0) return fail(t.lineError(QStringLiteral("route_id %1 が routes.txt にありません").arg(fromUtf8(route))));
            Trip trip;
            trip.route = r;
            trip.service = serviceIds.add(t.field(cService));
            trip.direction = t.text(cDir);
            trip.headsign = t.text(cHead);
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
                if (ti < 0) return fail(t.lineError(QStringLiteral("trip_id %1 が trips.txt にありません").arg(fromUtf8(trip))));
                if (seen[static_cast<size_t>(ti)]) grouped = false;
                seen[static_cast<size_t>(ti)] = 1;
                lastTrip = ti;
                lastTripId.assign(trip);
            }
            const int si = stopIds.find(stop);
            if (si < 0) return fail(t.lineError(QStringLiteral("stop_id %1 が stops.txt にありません").arg(fromUtf8(stop))));
            const qint64 n = parseCount(seq);
            if (n < 0 || n > 0x7FFFFFFF)
                return fail(t.lineError(QStringLiteral("stop_sequence「%1」は 0 以上の整数ではありません").arg(fromUtf8(seq))));
            int arr = parseTime(t.field(cArr)), dep = parseTime(t.field(cDep));
            if (arr == kBadTime || dep == kBadTime) badTimes.add(t.line());
            calls.push_back({ti, static_cast<std::uint32_t>(n), si, arr, dep, t.line()});
            tick(t);
        }
        if (!closeTable(t)) return false;
        if (!badTimes.empty())
            warn(QStringLiteral("stop_times.txt %1: 時刻として読めない arrival_time か departure_time があるため、その便は時刻表 (Ntimes.csv) に入れません")
                     .arg(badTimes.text()));
        return orderCalls(grouped);
    }

    // Calls of each trip together, by stop_sequence.
    bool orderCalls(bool grouped) {
        if (!grouped) {
            std::vector<std::uint32_t> count(trips.size() + 1, 0);
            for (size_t i = 0; i < calls.size(); ++i) ++count[static_cast<size_t>(calls[i].trip) + 1];
            for (size_t i = 1; i < count.size(); ++i) count[i] += count[i - 1];
            Blocks<Call> sorted;
            sorted.resize(calls.size());
            for (size_t i = 0; i < calls.size(); ++i) sorted[count[static_cast<size_t>(calls[i].trip)]++] = calls[i];
            calls = std::move(sorted);
        }
        for (size_t i = 0; i < calls.size();) {
            size_t j = i;
            while (j < calls.size() && calls[j].trip == calls[i].trip) ++j;
            Trip& trip = trips[static_cast<size_t>(calls[i].trip)];
            trip.first = static_cast<std::uint32_t>(i);
            trip.count = static_cast<std::uint32_t>(j - i);
            bool sorted = true;
            for (size_t k = i + 1; k < j && sorted; ++k) sorted = calls[k - 1].sequence <= calls[k].sequence;
            if (!sorted) {
                std::vector<Call> one;
                for (size_t k = i; k < j; ++k) one.push_back(calls[k]);
                std::stable_sort(one.begin(), one.end(), [](const Call& x, const Call& y) { return x.sequence < y.sequence; });
                for (size_t k = i; k < j; ++k) calls[k] = one[k - i];
            }
            for (size_t k = i + 1; k < j; ++k)
                if (calls[k].sequence == calls[k - 1].sequence) {
                    const int a = calls[k].line, c = calls[k - 1].line;
                    return fail(QStringLiteral("stop_times.txt %1 行目: この便の stop_sequence %2 は %3 行目にもあります")
                                    .arg(std::max(a, c))
                                    .arg(calls[k].sequence)
                                    .arg(std::min(a, c)));
                }
            i = j;
        }
        return true;
    }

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
                const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), v);
                if (id.empty() || ec != std::errc() || end != p.data() + p.size() || !std::isfinite(v))
                    return fail(a.lineError(QStringLiteral("fare_id と数値の price が必要です")));
                const int n = fareIds.add(id);
                if (static_cast<size_t>(n) >= prices.size()) prices.resize(static_cast<size_t>(n) + 1, -1);
                const double r = std::round(v);
                if (r < 0 || r > 32767) {
                    outOfRange.add(a.line());
                    prices[static_cast<size_t>(n)] = -1;
                } else {
                    prices[static_cast<size_t>(n)] = static_cast<int>(r);
                }
            }
            if (!closeTable(a)) return false;
            if (!outOfRange.empty())
                warn(QStringLiteral("fare_attributes.txt %1: price が 0 から 32767 の範囲外のため、その運賃は使いません。"
                                    "その運賃の乗車区間は、盤の運賃の欄が空欄になります")
                         .arg(outOfRange.text()));
        }
        reportReading(t);
        const TableReader::Opened rules = t.open({"fare_id"});
        if (t.cancelled() || cancelled()) {
            res.cancelled = true;
            return fail(QStringLiteral("取り込みを中止しました"));
        }
        switch (rules) {
        case TableReader::Opened::Ok: haveRules = true; break;
        case TableReader::Opened::Failed: return fail(t.error());
        default: break;
        }
        if (!haveAttr || !haveRules) {
            warn(QStringLiteral("運賃のデータ (fare_attributes.txt と fare_rules.txt) がないため、運賃はすべて空欄 (0) です。"
                               "盤の運賃の欄には何も出ません(系統・停留所名・放送は使えます)。%1")
                     .arg(kFillFares));
            return true;
        }
        const int cFare = t.column("fare_id"), cRoute = t.column("route_id");
        const int cO = t.column("origin_id"), cD = t.column("destination_id"), cC = t.column("contains_id");
        LineList unknownFares;
        QStringList unknownNames;
        // Rules usually stand by route: the last one is looked up once. Fares and zones repeat among
        // millions of rules and are found through memos of their packed bytes.
        struct Last {
            std::string text;
            int id = -1;
            bool valid = false;
        } lastRoute;
        const auto cached = [](Last& last, std::string_view v, const IdTable& ids) {
            if (!last.valid || v != last.text) {
                last.text.assign(v);
                last.id = ids.find(v);
                last.valid = true;
            }
            return last.id;
        };
        IdMemo fareMemo(fareIds), zoneMemo(zoneIds);
        // The book is given room once from the file's size and the length of its first lines, rather
        // than doubling its arrays as it fills; never for more rows than the file may hold.
        constexpr qint64 kSampleRows = 4096;
        const qint64 declared = feed.size(QStringLiteral("fare_rules.txt"));
        const qint64 headerBytes = t.bytesParsed();
        bool reserved = false;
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
                if (unknownNames.size() < kListedLines && !unknownNames.contains(fromUtf8(id))) unknownNames << fromUtf8(id);
                continue;
            }
            if (price < 0) continue;
            // A route or zone that the feed knows nothing of can never apply.
            const std::string_view route = t.field(cRoute);
            const int r = route.empty() ? FareBook::kAny : cached(lastRoute, route, routeIds) + 1;
            if (r == 0 && !route.empty()) continue;
            const std::string_view c = t.field(cC);
            if (!c.empty()) {
                const int z = zoneMemo.find(c);
                fares.addContains(fare, r, z >= 0 ? z + 1 : -1);
            } else {
                const std::string_view o = t.field(cO), d = t.field(cD);
                const int zo = o.empty() ? FareBook::kAny : zoneMemo.find(o) + 1;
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
        fares.finish(prices);
        haveFares = !fares.empty();
        if (!haveFares)
            warn(QStringLiteral("fare_rules.txt に使える運賃がないため、運賃はすべて空欄 (0) です。盤の運賃の欄には何も出ません。"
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
            warn(QStringLiteral("translations.txt がないため、放送文は停留所名のまま読み上げます。読み上げは辞書の読みになり、"
                               "読み違えることがあります。運行コンソールのページ「読み」で聞いて確かめ、直せます"));
            return true;
        }
        // Language tags are case-insensitive: "ja-hrkt" and "JA-HRKT" are the same kana reading.
        const auto isHrkt = [](std::string_view lang) {
            constexpr std::string_view tag = "ja-hrkt";
            if (lang.size() != tag.size()) return false;
            for (size_t i = 0; i < tag.size(); ++i)
                if (static_cast<char>(std::tolower(static_cast<unsigned char>(lang[i]))) != tag[i]) return false;
            return true;
        };
        if (t.column("trans_id") >= 0) {
            // First edition: the Japanese text itself is the key, of stop and route names alike.
            const int cKey = t.column("trans_id"), cLang = t.column("lang"), cText = t.column("translation");
            if (cLang < 0 || cText < 0) return fail(QStringLiteral("translations.txt 1 行目: 列 lang と translation が必要です"));
            while (t.next())
                if (isHrkt(t.field(cLang)) && !t.field(cText).empty()) {
                    const QString key = t.text(cKey);
                    if (!readingByName.contains(key)) readingByName.insert(key, t.text(cText));
                }
        } else if (t.column("table_name") >= 0) {
            const int cTable = t.column("table_name"), cField = t.column("field_name");
            const int cLang = t.column("language"), cText = t.column("translation");
            const int cRec = t.column("record_id"), cValue = t.column("field_value");
            if (cField < 0 || cLang < 0 || cText < 0)
                return fail(QStringLiteral("translations.txt 1 行目: 列 field_name, language, translation が必要です"));
            while (t.next()) {
                if (!isHrkt(t.field(cLang)) || t.field(cText).empty()) continue;
                const std::string_view table = t.field(cTable), field = t.field(cField);
                const bool stop = table == "stops" && field == "stop_name";
                const bool route = table == "routes" && (field == "route_long_name" || field == "route_short_name");
                if (!stop && !route) continue;
                auto& byId = stop ? readingById : routeReadingById;
                auto& byName = stop ? readingByName : routeReadingByName;
                if (!t.field(cRec).empty())
                    byId.insert(t.text(cRec), t.text(cText));
                else if (!t.field(cValue).empty())
                    byName.insert(t.text(cValue), t.text(cText));
            }
        } else {
            return fail(QStringLiteral("translations.txt 1 行目: 列 trans_id (第1版) か table_name (GTFS) が必要です"));
        }
        return closeTable(t);
    }

    bool readCalendar() {
        QHash<QString, size_t> byId;
        TableReader c(feed, QStringLiteral("calendar.txt"), lim.optionalRows, opt.cancel);
        bool haveCalendar = false, haveDates = false;
        if (!openTable(c, {}, true, &haveCalendar)) return false;
        LineList bad;
        if (haveCalendar) {
            static const char* const dayNames[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
            int cDay[7];
            for (int k = 0; k < 7; ++k) cDay[k] = c.column(dayNames[k]);
            const int cId = c.column("service_id"), cStart = c.column("start_date"), cEnd = c.column("end_date");
            while (c.next()) {
                timetable::Service s;
                s.id = c.text(cId);
                bool ok = !s.id.isEmpty() && !byId.contains(s.id);
                for (int k = 0; k < 7 && ok; ++k) {
                    const std::string_view v = c.field(cDay[k]);
                    ok = v == "0" || v == "1";
                    s.days[static_cast<size_t>(k)] = v == "1";
                }
                s.start = QDate::fromString(c.text(cStart), QStringLiteral("yyyyMMdd"));
                s.end = QDate::fromString(c.text(cEnd), QStringLiteral("yyyyMMdd"));
                if (!ok || !s.start.isValid() || !s.end.isValid()) {
                    bad.add(c.line());
                    continue;
                }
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
                if (it == byId.end()) {
                    timetable::Service s;
                    s.id = id;
                    it = byId.insert(id, services.size());
                    services.push_back(std::move(s));
                }
                timetable::Service& s = services[*it];
                (type == "1" ? s.added : s.removed).push_back(date);
                if (static_cast<qint64>(s.added.size() + s.removed.size()) > lim.optionalRows)
                    return fail(d.lineError(QStringLiteral("日付が多すぎます")));
            }
            if (!closeTable(d)) return false;
            if (!badDates.empty()) warn(QStringLiteral("calendar_dates.txt %1: 読めない行を飛ばしました").arg(badDates.text()));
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
        const int cStart = t.column("feed_start_date"), cEnd = t.column("feed_end_date"), cVersion = t.column("feed_version");
        bool first = true;
        while (t.next()) {
            if (!first) continue;  // one feed, one line; more are not ours to choose among
            first = false;
            const QString start = t.text(cStart).trimmed(), end = t.text(cEnd).trimmed();
            validity.from = QDate::fromString(start, QStringLiteral("yyyyMMdd"));
            validity.to = QDate::fromString(end, QStringLiteral("yyyyMMdd"));
            validity.version = t.text(cVersion).trimmed().left(200);
            if ((!start.isEmpty() && !validity.from.isValid()) || (!end.isEmpty() && !validity.to.isValid()) ||
                (validity.from.isValid() && validity.to.isValid() && validity.from > validity.to)) {
                warn(QStringLiteral("feed_info.txt %1 行目: feed_start_date・feed_end_date が日付として読めないため、"
                                    "有効期間は運行日 (calendar.txt) から求めます").arg(t.line()));
                validity.from = validity.to = {};
            }
        }
        return closeTable(t);
    }

    // --- making the files -------------------------------------------------------------------

    QString reading(int stop) const {
        const Stop& s = stops[static_cast<size_t>(stop)];
        if (const auto u = userReading.constFind(s.name); u != userReading.constEnd()) {
            // A reading edited by hand into one the speech cannot say stays in readings.csv, unsaid.
            const QString r = normalizedReading(*u);
            if (readingProblem(r).isEmpty()) return r;
        }
        return feedReading(stop);
    }
    QString feedReading(int stop) const {
        const Stop& s = stops[static_cast<size_t>(stop)];
        QString r = readingById.value(stopIds.qtext(stop));
        if (r.isEmpty() && s.parent >= 0) r = readingById.value(stopIds.qtext(s.parent));
        if (r.isEmpty()) r = readingByName.value(s.name);
        return r;
    }
    // A stop's line of Nstops.csv (its row is given by the writer).
    stops::StopRow stopRow(int stop) const {
        const Stop& s = stops[static_cast<size_t>(stop)];
        stops::StopRow r;
        r.stopId = stopIds.qtext(stop);
        r.name = s.name;
        r.reading = reading(stop);
        if (!r.reading.isEmpty())
            r.readingSource = userReading.contains(s.name) && r.reading == normalizedReading(userReading.value(s.name))
                                  ? stops::ReadingSource::User
                                  : stops::ReadingSource::Feed;
        r.lat = s.lat;
        r.lon = s.lon;
        r.parentStation = s.parentId;
        return r;
    }
    QString spoken(int stop) const {
        const QString r = reading(stop);
        return r.isEmpty() ? stops[static_cast<size_t>(stop)].name : spokenKana(r);
    }

    const QByteArray& boardNameOf(int stop) {
        if (boardDone[static_cast<size_t>(stop)]) return boardName[static_cast<size_t>(stop)];
        boardDone[static_cast<size_t>(stop)] = 1;
        const Stop& s = stops[static_cast<size_t>(stop)];
        BoardName fit = gtfs::boardName(s.name);
        QStringList what;
        if (!fit.replaced.isEmpty()) what << QStringLiteral("%1に置き換えました").arg(fit.replaced.join(QStringLiteral("、")));
        if (!fit.lost.isEmpty()) what << QStringLiteral("「%1」はシフトJISにないため「？」にしました").arg(fit.lost.join(QString()));
        if (fit.cut) what << QStringLiteral("長すぎるため %1 バイトで切りました").arg(fit.bytes.size());
        if (!what.isEmpty())
            nameNotes[stop].text = QStringLiteral("stops.txt: 停留所 %1「%2」の名前の%3")
                                       .arg(stopIds.qtext(stop), s.name.left(80), what.join(QStringLiteral("。")));
        boardName[static_cast<size_t>(stop)] = fit.bytes;
        return boardName[static_cast<size_t>(stop)];
    }

    int otherPolesOf(int stop, std::vector<int>& out) const {
        out.clear();
        const Stop& s = stops[static_cast<size_t>(stop)];
        if (s.parent < 0) return 0;
        for (const int z : poles[static_cast<size_t>(s.parent)])
            if (z != s.zone && std::find(out.begin(), out.end(), z) == out.end()) out.push_back(z);
        return static_cast<int>(out.size());
    }

    static int routeNumberOf(const QString& shortName) {
        const QString s = shortName.normalized(QString::NormalizationForm_KC).trimmed();
        if (s.isEmpty() || s.size() > 5) return -1;
        for (const QChar c : s)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        return s.toInt();
    }

    // A route's own number goes to its first file; every other file takes the lowest free number.
    int takeNumber(int route, bool firstOfRoute) {
        if (firstOfRoute && ownNumber[static_cast<size_t>(route)] >= 0) return ownNumber[static_cast<size_t>(route)];
        while (nextFree <= kMaxRouteNumber && numberTaken[static_cast<size_t>(nextFree)]) ++nextFree;
        if (nextFree > kMaxRouteNumber) return -1;
        numberTaken[static_cast<size_t>(nextFree)] = true;
        return nextFree;
    }

    QString routeName(int route) const {
        const Route& r = routes[static_cast<size_t>(route)];
        return r.longName.isEmpty() ? r.shortName : r.longName;
    }
    QString agencyOf(int route) const {
        const Route& r = routes[static_cast<size_t>(route)];
        if (r.agencyId.isEmpty()) return agencyNames.size() == 1 ? agencyNames.front() : QString();
        const QByteArray id = r.agencyId.toUtf8();
        const int n = agencyIds.find(std::string_view(id.constData(), static_cast<size_t>(id.size())));
        return n >= 0 ? agencyNames[static_cast<size_t>(n)] : QString();
    }
    QString routeReading(int route) const {
        QString r = routeReadingById.value(routeIds.qtext(route));
        if (r.isEmpty()) r = routeReadingByName.value(routeName(route));
        if (r.isEmpty()) r = readingByName.value(routeName(route));
        return r;
    }

    // Times of every trip of a pattern at each of its stops; a stop the feed leaves without a time
    // takes one between its neighbours'. A trip whose times are broken or missing at either end is
    // left out (empty).
    std::vector<std::vector<int>> tripTimes(const Pattern& p, int n, QStringList& backward, QStringList& unended) const {
        std::vector<std::vector<int>> out;
        out.reserve(p.trips.size());
        for (const int ti : p.trips) {
            const Trip& trip = trips[static_cast<size_t>(ti)];
            std::vector<int> t(static_cast<size_t>(2 * n), kNoTime);  // arrival, departure of each row
            bool bad = false;
            for (int k = 0; k < n; ++k) {
                const Call& c = calls[trip.first + static_cast<std::uint32_t>(k)];
                if (c.arrival == kBadTime || c.departure == kBadTime) bad = true;
                t[static_cast<size_t>(2 * k)] = c.arrival >= 0 ? c.arrival : c.departure;
                t[static_cast<size_t>(2 * k + 1)] = c.departure >= 0 ? c.departure : c.arrival;
            }
            if (bad || t.front() < 0 || t.back() < 0) {
                // Broken times are warned of where they are read; empty ends only here.
                if (!bad) unended << tripIds.qtext(ti);
                out.emplace_back();
                continue;
            }
            for (int k = 1; k < n; ++k) {
                if (t[static_cast<size_t>(2 * k)] >= 0) continue;
                int next = k;
                while (t[static_cast<size_t>(2 * next)] < 0) ++next;
                const int from = t[static_cast<size_t>(2 * k - 1)], to = t[static_cast<size_t>(2 * next)];
                for (int m = k; m < next; ++m) {
                    const int v = from + static_cast<int>(std::lround(double(to - from) * (m - k + 1) / (next - k + 1)));
                    t[static_cast<size_t>(2 * m)] = t[static_cast<size_t>(2 * m + 1)] = v;
                }
                k = next;
            }
            // Times that go backwards are the feed's mistake; the trip stays out of the timetable.
            bool forwards = true;
            for (size_t k = 1; k < t.size() && forwards; ++k) forwards = t[k] >= t[k - 1];
            if (!forwards) {
                backward << tripIds.qtext(ti);
                out.emplace_back();
                continue;
            }
            out.push_back(std::move(t));
        }
        return out;
    }

    bool put(const QString& name, const QByteArray& bytes) {
        if (!sink.put(name, bytes)) return fail(sink.error());
        return true;
    }

    // What one stop pattern makes, before it has route numbers: worked out for many patterns at
    // once, then numbered and written in order.
    struct PartMade {
        PatternPart part;
        int tickets = 0;
        std::vector<hy3::Record> records;
        QByteArray fareBytes, tape, times, stops;
        QStringList texts, lost;
    };
    struct PatternMade {
        std::vector<int> seq;
        PatternFares fares{FareMatrix(0), 0, {}, {}};
        std::vector<PartMade> parts;
        QString headsign;
        QStringList backward;  // trips left out of the timetable
        QStringList unended;   // likewise, for a first or last time left empty
    };

    // Reads the importer's tables only (and the names and readings made beforehand), so patterns
    // can be made on several threads.
    PatternMade makePattern(const Pattern& p) const {
        PatternMade m;
        const Trip& firstTrip = trips[static_cast<size_t>(p.trips.front())];
        const int n = static_cast<int>(firstTrip.count);
        m.seq.resize(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) m.seq[static_cast<size_t>(k)] = calls[firstTrip.first + static_cast<std::uint32_t>(k)].stop;
        if (n < 2) return m;
        PatternZones pz;
        pz.route = p.route + 1;
        pz.zones.reserve(static_cast<size_t>(n));
        pz.otherPoles.resize(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            pz.zones.push_back(stops[static_cast<size_t>(m.seq[static_cast<size_t>(k)])].zone);
            otherPolesOf(m.seq[static_cast<size_t>(k)], pz.otherPoles[static_cast<size_t>(k)]);
        }
        if (haveFares) m.fares = priceAlong(fares, pz);
        else m.fares = PatternFares{FareMatrix(n), 0, {}, {}};
        const std::vector<PatternPart> parts = splitForBoard(m.fares.fares);
        std::vector<QByteArray> names(static_cast<size_t>(n));
        std::vector<QString> said(static_cast<size_t>(n));
        std::vector<stops::StopRow> stopRows(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            names[static_cast<size_t>(k)] = boardName[static_cast<size_t>(m.seq[static_cast<size_t>(k)])];
            said[static_cast<size_t>(k)] = spokenOf[static_cast<size_t>(m.seq[static_cast<size_t>(k)])];
            stopRows[static_cast<size_t>(k)] = stopRow(m.seq[static_cast<size_t>(k)]);
        }
        const std::vector<std::vector<int>> times = tripTimes(p, n, m.backward, m.unended);
        // The headsign most of the pattern's trips show (the first of equals), or none.
        {
            QHash<QString, int> count;
            int best = 0;
            for (const int ti : p.trips) {
                const QString& h = trips[static_cast<size_t>(ti)].headsign;
                if (h.isEmpty()) continue;
                const int c = ++count[h];
                if (c > best) {
                    best = c;
                    m.headsign = h;
                }
            }
        }
        for (const PatternPart& part : parts) {
            PartMade pm;
            pm.part = part;
            const PartTickets tickets = numberTickets(m.fares.fares, part);
            pm.tickets = tickets.count();
            pm.records = fareRecords(m.fares.fares, part, tickets, names);
            pm.fareBytes = hy3::serialize(pm.records);
            pm.texts = announcementTexts(said, part);
            pm.tape = tapeFile(pm.texts, &pm.lost);
            pm.stops = stopsFile(stopRows, part);
            const int rows = part.last - part.first + 1;
            timetable::TripFileWriter tt(rows);
            std::vector<int> arr(static_cast<size_t>(rows)), dep(static_cast<size_t>(rows));
            for (size_t k = 0; k < p.trips.size(); ++k) {
                const std::vector<int>& t = times[k];
                if (t.empty()) continue;
                for (int r = 0; r < rows; ++r) {
                    arr[static_cast<size_t>(r)] = t[static_cast<size_t>(2 * (part.first + r))];
                    dep[static_cast<size_t>(r)] = t[static_cast<size_t>(2 * (part.first + r) + 1)];
                }
                const Trip& trip = trips[static_cast<size_t>(p.trips[k])];
                tt.add(tripIds.qtext(p.trips[k]), serviceIds.qtext(trip.service), trip.headsign, trip.direction, arr.data(), dep.data());
            }
            pm.times = tt.bytes();
            m.parts.push_back(std::move(pm));
        }
        return m;
    }

    // Numbers the files of a made pattern and writes them, with the pattern's warnings.
    bool emitPattern(const Pattern& p, PatternMade& m) {
        const Route& route = routes[static_cast<size_t>(p.route)];
        const Trip& firstTrip = trips[static_cast<size_t>(p.trips.front())];
        const std::vector<int>& seq = m.seq;
        const PatternFares& pf = m.fares;
        const QString name = routeName(p.route);
        const QString& lastName = stops[static_cast<size_t>(seq.back())].name;
        const QString feedWhere = QStringLiteral("路線 %1「%2」%3→%4")
                                      .arg(routeIds.qtext(p.route), name, stops[static_cast<size_t>(seq.front())].name, lastName);
        if (seq.size() < 2) {
            warn(QStringLiteral("%1: 停留所が 1 つしかないため書き出しません").arg(feedWhere));
            return true;
        }
        QList<int> numbers;
        const size_t firstEntry = res.routes.size();
        for (size_t pi = 0; pi < m.parts.size(); ++pi) {
            PartMade& pm = m.parts[pi];
            const PatternPart& part = pm.part;
            const int number = takeNumber(p.route, firstEntry == routeFirstEntry && pi == 0);
            if (number < 0) return fail(QStringLiteral("書き出すファイルが多すぎて、5 桁の系統番号が足りません"));
            numbers << number;
            RouteEntry e;
            e.number = number;
            e.routeId = routeIds.qtext(p.route);
            e.routeName = name;
            e.routeShortName = route.shortName;
            e.agency = agencyOf(p.route);
            e.direction = firstTrip.direction;
            e.headsign = m.headsign;
            e.firstStop = stops[static_cast<size_t>(seq[static_cast<size_t>(part.first)])].name;
            e.lastStop = stops[static_cast<size_t>(seq[static_cast<size_t>(part.last)])].name;
            e.routeReading = routeReading(p.route);
            e.firstStopReading = reading(seq[static_cast<size_t>(part.first)]);
            e.lastStopReading = reading(seq[static_cast<size_t>(part.last)]);
            e.stops = part.last - part.first + 1;
            e.tickets = pm.tickets;
            e.trips = static_cast<int>(p.trips.size());
            e.part = static_cast<int>(pi) + 1;
            e.parts = static_cast<int>(m.parts.size());
            if (!pm.lost.isEmpty()) {
                pm.lost.removeDuplicates();
                warn(QStringLiteral("系統 %1 の放送文 (%1tp.csv): 「%2」はシフトJISにないため「?」にしました").arg(QString::number(number), pm.lost.join(QString())));
            }
            if (!put(QStringLiteral("%1.hy3").arg(number), pm.fareBytes) || !put(QStringLiteral("%1tp.csv").arg(number), pm.tape) ||
                !put(timetable::tripFileName(number), pm.times) || !put(stops::stopsFileName(number), pm.stops))
                return false;
            // Which files speak which stop, for readings.csv; which files show a name that changed.
            for (int k = part.first; k <= part.last; ++k) {
                const int stop = seq[static_cast<size_t>(k)];
                if (k > part.first) spokenIn[stops[static_cast<size_t>(stop)].name] << number;
                if (auto it = nameNotes.find(stop); it != nameNotes.end()) it->second.numbers << number;
            }
            spokenIn[lastName] << number;
            res.stopRows += e.stops;
            if (opt.keepRecords) {
                e.records = std::move(pm.records);
                e.announcements = pm.texts;
            }
            if (haveFares && pf.missing > 0) res.missingFares.push_back({number, e.routeId, 0, {}});
            res.routes.push_back(std::move(e));
        }
        const QString where = QStringLiteral("系統 %1 (%2)").arg(numberList(numbers), feedWhere);
        if (!m.backward.isEmpty()) {
            m.backward.removeDuplicates();
            warn(QStringLiteral("%1: 便 %2%3 の時刻が途中で前より早くなるため、時刻表 (Ntimes.csv) に入れません")
                     .arg(where, m.backward.mid(0, kListedLines).join(QStringLiteral("・")),
                          m.backward.size() > kListedLines ? QStringLiteral(" ほか %1 便").arg(m.backward.size() - kListedLines) : QString()));
        }
        if (!m.unended.isEmpty()) {
            m.unended.removeDuplicates();
            warn(QStringLiteral("%1: 便 %2%3 は始発か終着の時刻が空のため、時刻表 (Ntimes.csv) に入れません (%4 便のうち %5 便)")
                     .arg(where, m.unended.mid(0, kListedLines).join(QStringLiteral("・")),
                          m.unended.size() > kListedLines ? QStringLiteral(" ほか %1 便").arg(m.unended.size() - kListedLines) : QString())
                     .arg(p.trips.size())
                     .arg(m.unended.size()));
        }
        if (m.parts.size() > 1)
            warn(QStringLiteral("%1: 盤面の 50 区間・301 停留所に収まらないため、系統 %2 に分けました。分け目の停留所で次の系統に切り替えてください")
                     .arg(where, numberList(numbers)));
        if (!pf.unsure.empty()) {
            QStringList names;
            for (const int k : pf.unsure) {
                const QString& nm = stops[static_cast<size_t>(seq[static_cast<size_t>(k)])].name;
                if (!names.contains(nm)) names << nm;
            }
            warn(QStringLiteral("%1: %2 を 2 度以上通りますが、フィードにはそこまでの運賃が通る回数より少なくしかないため、"
                                "後の回にも同じ運賃を使いました。盤では、後の回に着いたときも前の回と同じ運賃が出ます。"
                                "実際の運賃と合っているか確かめてください")
                     .arg(where, names.join(QStringLiteral("、"))));
        }
        if (haveFares && pf.missing > 0) {
            QStringList bare;
            for (const int k : pf.bare) {
                const int s = seq[static_cast<size_t>(k)];
                const Stop& st = stops[static_cast<size_t>(s)];
                const QString z = st.zone == FareBook::kAny ? QStringLiteral("なし") : zoneIds.qtext(st.zone - 1);
                const QString item = QStringLiteral("%1 (%2, zone_id %3)").arg(st.name, stopIds.qtext(s), z);
                if (!bare.contains(item)) bare << item;
            }
            // Each file of the pattern is counted with the pairs that fall in it.
            for (size_t pi = 0; pi < m.parts.size(); ++pi) {
                const PatternPart& part = m.parts[pi].part;
                MissingFares& mf = res.missingFares[res.missingFares.size() - m.parts.size() + pi];
                for (int i = part.first; i <= part.last; ++i)
                    for (int j = i + 1; j <= part.last; ++j)
                        if (pf.fares.at(i, j) == kNoFare) ++mf.pairs;
                for (const int k : pf.bare)
                    if (k >= part.first && k <= part.last) mf.stops << stops[static_cast<size_t>(seq[static_cast<size_t>(k)])].name;
                mf.stops.removeDuplicates();
            }
            res.missingPairs += pf.missing;
            warn(QStringLiteral("%1: 運賃の見つからない乗車区間が %2 組あり、空欄 (0) にしました%3。"
                               "盤では、その区間の降りる停留所に着いたとき、乗った停留所の整理券番号の運賃の欄に何も出ません。%4")
                     .arg(where, QString::number(pf.missing),
                          bare.isEmpty() ? QString() : QStringLiteral("。運賃のない停留所: ") + bare.join(QStringLiteral("、")),
                          kFillFares));
        }
        return true;
    }
    size_t routeFirstEntry = 0;

    bool build() {
        boardName.assign(stops.size(), {});
        boardDone.assign(stops.size(), 0);
        poles.assign(stops.size(), {});
        for (size_t i = 0; i < stops.size(); ++i) {
            const Stop& s = stops[i];
            if (s.parent < 0 || s.zone == FareBook::kAny) continue;
            std::vector<int>& z = poles[static_cast<size_t>(s.parent)];
            if (std::find(z.begin(), z.end(), s.zone) == z.end()) z.push_back(s.zone);
        }
        for (const ReadingRow& r : opt.previousReadings)
            if (r.source == ReadingSource::User && !r.reading.isEmpty()) {
                userReading.insert(r.stopName, r.reading);
                if (const QString problem = readingProblem(normalizedReading(r.reading)); !problem.isEmpty())
                    warn(QStringLiteral("%1: 停留所「%2」の利用者の読み「%3」は使えません: %4。放送は%5で言います。"
                                        "運行コンソールのページ「読み」で直してください")
                             .arg(kReadingsFile, r.stopName.left(80), r.reading.left(80), problem,
                                  r.feedReading.isEmpty() ? QStringLiteral("停留所名のまま") : QStringLiteral("フィードの読み「%1」").arg(r.feedReading)));
            }

        // Trips with the same stops in the same order are one pattern; patterns keep the order in
        // which their first trip stands in trips.txt.
        std::vector<std::vector<Pattern>> patterns(routes.size());
        for (size_t r = 0; r < routes.size(); ++r) {
            std::unordered_map<std::uint64_t, std::vector<int>> byStops;
            for (const int ti : routes[r].trips) {
                const Trip& trip = trips[static_cast<size_t>(ti)];
                if (trip.count == 0) continue;
                std::uint64_t h = 0x84222325CBF29CE4ULL;
                for (std::uint32_t k = 0; k < trip.count; ++k) h = (h ^ static_cast<std::uint32_t>(calls[trip.first + k].stop)) * 0x100000001B3ULL;
                std::vector<int>& candidates = byStops[h];
                bool found = false;
                for (const int pi : candidates) {
                    const Trip& other = trips[static_cast<size_t>(patterns[r][static_cast<size_t>(pi)].trips.front())];
                    if (other.count != trip.count) continue;
                    bool same = true;
                    for (std::uint32_t k = 0; k < trip.count && same; ++k) same = calls[other.first + k].stop == calls[trip.first + k].stop;
                    if (same) {
                        patterns[r][static_cast<size_t>(pi)].trips.push_back(ti);
                        found = true;
                        break;
                    }
                }
                if (!found) {
                    candidates.push_back(static_cast<int>(patterns[r].size()));
                    patterns[r].push_back({static_cast<int>(r), {ti}});
                }
            }
        }
        // A route with a pattern of two stops or more has a file: the first such route with a
        // number of its own in route_short_name keeps it.
        numberTaken.assign(kMaxRouteNumber + 1, false);
        ownNumber.assign(routes.size(), -1);
        for (size_t r = 0; r < routes.size(); ++r) {
            const bool writes = std::any_of(patterns[r].begin(), patterns[r].end(),
                                            [&](const Pattern& p) { return trips[static_cast<size_t>(p.trips.front())].count >= 2; });
            if (!writes) continue;
            ++res.routesWritten;
            const int n = routeNumberOf(routes[r].shortName);
            if (n >= 0 && !numberTaken[static_cast<size_t>(n)]) {
                numberTaken[static_cast<size_t>(n)] = true;
                ownNumber[r] = n;
            }
        }
        res.routesInFeed = static_cast<int>(routes.size());
        // Names and spoken forms of the stops, made once.
        spokenOf.assign(stops.size(), {});
        for (const std::vector<Pattern>& ps : patterns)
            for (const Pattern& p : ps) {
                const Trip& t = trips[static_cast<size_t>(p.trips.front())];
                if (t.count < 2) continue;
                for (std::uint32_t k = 0; k < t.count; ++k) {
                    const int stop = calls[t.first + k].stop;
                    if (boardDone[static_cast<size_t>(stop)]) continue;
                    boardNameOf(stop);
                    spokenOf[static_cast<size_t>(stop)] = spoken(stop);
                }
            }
        // Every route in order; the patterns of several routes are made at once, then written.
        std::vector<const Pattern*> all;
        for (const std::vector<Pattern>& ps : patterns)
            for (const Pattern& p : ps) all.push_back(&p);
        const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
        const size_t batch = workers * 8;
        size_t nextPattern = 0;  // first of all not yet made
        std::vector<PatternMade> made;
        size_t madeFrom = 0;
        const auto makeBatch = [&] {
            madeFrom = nextPattern;
            const size_t count = std::min(batch, all.size() - nextPattern);
            made.clear();
            made.resize(count);
            std::atomic<size_t> next{0};
            const auto work = [&] {
                for (size_t i; (i = next++) < count;) made[i] = makePattern(*all[madeFrom + i]);
            };
            if (count <= 1 || workers == 1) {
                work();
            } else {
                std::vector<std::thread> pool;
                for (size_t w = 1; w < std::min(workers, count); ++w) pool.emplace_back(work);
                work();
                for (std::thread& t : pool) t.join();
            }
            nextPattern += count;
        };
        size_t at = 0;  // index in all of the next pattern to write
        for (size_t r = 0; r < routes.size(); ++r) {
            if (cancelled()) return fail(QStringLiteral("取り込みを中止しました"));
            report(kReadShare + (1 - kReadShare) * double(r) / double(std::max<size_t>(routes.size(), 1)),
                   QStringLiteral("路線 %1/%2 を作っています").arg(r + 1).arg(routes.size()));
            if (routes[r].trips.empty()) {
                warn(QStringLiteral("路線 %1「%2」には便がないため書き出しません").arg(routeIds.qtext(static_cast<int>(r)), routeName(static_cast<int>(r))));
                continue;
            }
            if (patterns[r].empty()) {
                warn(QStringLiteral("路線 %1「%2」の便には停車する停留所がないため書き出しません").arg(routeIds.qtext(static_cast<int>(r)), routeName(static_cast<int>(r))));
                continue;
            }
            routeFirstEntry = res.routes.size();
            for (const Pattern& p : patterns[r]) {
                if (at >= nextPattern) {
                    if (cancelled()) return fail(QStringLiteral("取り込みを中止しました"));
                    makeBatch();
                }
                if (!emitPattern(p, made[at - madeFrom])) return false;
                made[at - madeFrom] = {};
                ++at;
            }
        }
        report(1.0, QStringLiteral("路線 %1/%1 を作りました").arg(routes.size()));
        for (const auto& [stop, note] : nameNotes)
            if (!note.numbers.isEmpty()) {
                QList<int> n = note.numbers;
                std::sort(n.begin(), n.end());
                warn(QStringLiteral("%1 (系統 %2)").arg(note.text, numberList(n)));
            }
        return true;
    }

    bool writeIndex() {
        // The first columns are those of the first version of this file; later ones are appended.
        QString index = QStringLiteral(
            "route_number,route_id,route_name,direction,first_stop,last_stop,stops,tickets,part,"
            "agency_name,headsign,route_name_kana,first_stop_kana,last_stop_kana,route_short_name,trips\r\n");
        for (const RouteEntry& e : res.routes) {
            const QStringList fields{QString::number(e.number), e.routeId, e.routeName, e.direction, e.firstStop, e.lastStop,
                                     QString::number(e.stops), QString::number(e.tickets),
                                     e.parts > 1 ? QStringLiteral("%1/%2").arg(e.part).arg(e.parts) : QString(),
                                     e.agency, e.headsign, e.routeReading, e.firstStopReading, e.lastStopReading,
                                     e.routeShortName, QString::number(e.trips)};
            index += csv::joinSpreadsheetLine(fields) + QStringLiteral("\r\n");
        }
        return put(kIndexFile, QByteArray("\xEF\xBB\xBF") + index.toUtf8());
    }

    bool writeReadings() {
        std::vector<ReadingRow> rows;
        QSet<QString> listed;
        std::map<QString, int> firstStopOfName;
        for (size_t s = 0; s < stops.size(); ++s) firstStopOfName.try_emplace(stops[s].name, static_cast<int>(s));
        for (const auto& [name, numbers] : spokenIn) {
            if (name.isEmpty()) continue;
            const int s = firstStopOfName.at(name);
            ReadingRow row;
            row.stopName = name;
            row.feedReading = feedReading(s);
            if (const auto u = userReading.constFind(name); u != userReading.constEnd()) {
                row.reading = *u;
                row.source = ReadingSource::User;
            } else if (!row.feedReading.isEmpty()) {
                row.reading = row.feedReading;
                row.source = ReadingSource::Feed;
            } else {
                row.source = ReadingSource::Default;
            }
            QList<int> n = numbers;
            std::sort(n.begin(), n.end());
            n.erase(std::unique(n.begin(), n.end()), n.end());
            row.routes = n;
            listed.insert(name);
            rows.push_back(std::move(row));
        }
        // The user's readings of stops this feed no longer has are kept for a later feed.
        for (const ReadingRow& r : opt.previousReadings)
            if (r.source == ReadingSource::User && !listed.contains(r.stopName)) {
                ReadingRow kept = r;
                kept.routes.clear();
                rows.push_back(std::move(kept));
            }
        return put(kReadingsFile, gtfs::writeReadings(rows));
    }

    bool writeRest() {
        if (!writeIndex() || !writeReadings()) return false;
        std::sort(services.begin(), services.end(), [](const timetable::Service& a, const timetable::Service& b) { return a.id < b.id; });
        for (timetable::Service& s : services) {
            std::sort(s.added.begin(), s.added.end());
            std::sort(s.removed.begin(), s.removed.end());
        }
        if (!put(kServicesFile, timetable::writeServices(services))) return false;
        if (!put(timetable::kFeedInfoFile, timetable::writeFeedInfo(validity))) return false;
        QStringList agencies;
        for (const QString& a : agencyNames)
            if (!a.trimmed().isEmpty() && !agencies.contains(a.trimmed())) agencies << a.trimmed();
        return put(kTicketPluginFile, ticketPlugin(agencies));
    }

    void run() {
        if (!feed.error().isEmpty()) {
            fail(feed.error());
            return;
        }
        for (const QString& f : feedFileNames()) totalBytes += std::max<qint64>(feed.size(f), 0);
        if (!readAgencies() || !readStops() || !readRoutes() || !readTrips() || !readStopTimes() || !readFares() ||
            !readTranslations() || !readCalendar() || !readFeedInfo())
            return;
        if (!build()) return;
        writeRest();
        if (droppedWarnings > 0) res.warnings << QStringLiteral("ほかに警告が %1 件ありますが、多すぎるため省きました").arg(droppedWarnings);
    }
};

}  // namespace

ImportResult importFeed(const Feed& feed, OutputSink& sink, const ImportOptions& options) {
    Importer imp(feed, sink, options);
    imp.run();
    if (!imp.res.error.isEmpty()) {
        imp.res.routes.clear();
        imp.res.files.clear();
        imp.res.missingFares.clear();
    }
    return std::move(imp.res);
}

ImportResult importFeed(const Feed& feed, const ImportOptions& options) {
    std::vector<OutputFile> files;
    MemorySink sink(files);
    ImportResult r = importFeed(feed, sink, options);
    if (r.error.isEmpty()) r.files = std::move(files);
    return r;
}

QByteArray ticketPlugin(const QStringList& agencies) {
    // Names as a plug-in can hold them: one line, at most 40 characters, not read as a comment (a
    // line starting with ';') or a section (a line in [ ]).
    QStringList names;
    for (QString a : agencies) {
        a.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        while (a.trimmed().startsWith(QLatin1Char(';'))) a = a.trimmed().mid(1);
        a = a.trimmed().left(40);
        if (a.startsWith(QLatin1Char('[')) && a.endsWith(QLatin1Char(']')))
            a = QStringLiteral("【") + a.mid(1, a.size() - 2) + QStringLiteral("】");
        if (!a.isEmpty() && !names.contains(a) && names.size() < 32) names << a;
    }
    const QString company = names.value(0);
    QString s;
    s += QStringLiteral("; GTFS-JP のフィードから取り込んだ路線の整理券 (hy3 import-gtfs が書きました)。\r\n");
    s += QStringLiteral("; 書き方は docs/ticket-plugin.md を見てください。\r\n");
    s += QStringLiteral("[4SP]\r\nFormat=1\r\n");
    s += QStringLiteral("Name=%1\r\n").arg((company.isEmpty() ? QStringLiteral("取り込んだ路線") : company).left(74) + QStringLiteral(" 整理券"));
    s += QStringLiteral("Size=180,96\r\nDate=1\r\nTime=0\r\nRoute=1\r\nStop=1\r\nBarcode=0\r\n");
    if (!company.isEmpty()) s += QStringLiteral("Company=%1\r\n").arg(company);
    s += QStringLiteral("\r\n[Notes]\r\n");
    s += QStringLiteral("社名はフィードの agency.txt の agency_name です。\r\n");
    s += QStringLiteral("整理券番号、停留所名、日付と系統番号を印字します。\r\n");
    if (names.size() > 1) {
        s += QStringLiteral("\r\n[Companies]\r\n");
        for (const QString& n : names) s += n + QStringLiteral("\r\n");
    }
    s += QStringLiteral("\r\n[Draw]\r\n");
    s += QStringLiteral("box rect=0,0,180,17 width=0 fill=#2B5F3A\r\n");
    s += QStringLiteral("text rect=4,1,172,15 font=gothic px=12 bold align=center color=white text=\"{company}\"\r\n");
    s += QStringLiteral("text rect=0,18,72,16 font=mincho px=12 bold align=center text=\"整理券\"\r\n");
    s += QStringLiteral("text rect=0,32,72,60 font=gothic px=56 bold align=center text=\"{ticket}\"\r\n");
    s += QStringLiteral("line from=74,20 to=74,92 dash\r\n");
    s += QStringLiteral("text rect=78,22,98,22 font=gothic px=15 bold align=center text=\"{stop}\"\r\n");
    s += QStringLiteral("line from=82,48 to=172,48\r\n");
    s += QStringLiteral("text rect=78,54,98,15 font=gothic px=11 align=center text=\"{date:yyyy年M月d日}\"\r\n");
    s += QStringLiteral("text rect=78,72,98,15 font=gothic px=11 align=center text=\"系統 {route}\"\r\n");
    return s.toUtf8();
}

}  // namespace fb::gtfs
