#include "gtfs/GtfsImport.h"

#include "base/Cp932.h"
#include "base/Csv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <system_error>

namespace fb::gtfs {

namespace {

const QChar kSep(0x1F);  // joins the parts of a lookup key; never in feed text that matters

struct Stop {
    QString id, name, zone, parent;
};

struct Route {
    QString id, shortName, longName;
    std::vector<int> trips;
};

struct Trip {
    int route = -1;
    QString direction;
    struct Call {
        qint64 sequence;
        int stop;
        int line;  // in stop_times.txt
    };
    std::vector<Call> calls;
};

// A fare for every origin and destination, looked up in the order the feed intends: the route's own
// origin-destination rules, those of no route, zone-set rules, then the looser wildcard rules.
// One origin and destination can carry several prices: a loop passes a zone more than once.
class FareBook {
public:
    struct Match {
        const QList<int>* prices = nullptr;  // ascending, distinct; null when no rule applies
        bool exact = false;                  // from a rule naming both origin and destination
    };

    bool empty() const { return od_.isEmpty() && contains_.isEmpty(); }
    bool hasContains() const { return !contains_.isEmpty(); }

    void addOd(const QString& route, const QString& o, const QString& d, int price) { add(od_, key(route, o, d), price); }
    void addContains(const QString& route, const QString& fareId, const QString& zone) {
        groups_[{fareId, route}].insert(zone);
    }
    void finishContains(const QHash<QString, int>& prices) {
        for (const auto& [k, zones] : groups_) {
            QStringList z(zones.begin(), zones.end());
            z.sort();
            add(contains_, k.second + kSep + z.join(QChar(0x1E)), prices.value(k.first, -1));
        }
        groups_.clear();
        // A zone set names one fare: the lowest of those given.
        for (QList<int>& l : contains_) l.resize(1);
    }

    // zonesKey: the sorted zones passed from origin to destination, or null when not needed.
    Match fare(const QString& r, const QString& o, const QString& d, const QString* zonesKey) const {
        const QList<int>* v = nullptr;
        if (!o.isEmpty() && !d.isEmpty()) {
            if ((v = find(od_, key(r, o, d))) || (v = find(od_, key({}, o, d)))) return {v, true};
        }
        if (zonesKey) {
            if ((v = find(contains_, r + kSep + *zonesKey)) || (v = find(contains_, kSep + *zonesKey))) return {v, false};
        }
        for (const QString& route : {r, QString()}) {
            if (!o.isEmpty() && (v = find(od_, key(route, o, {})))) return {v, false};
            if (!d.isEmpty() && (v = find(od_, key(route, {}, d)))) return {v, false};
            if ((v = find(od_, key(route, {}, {})))) return {v, false};
        }
        return {};
    }

private:
    static QString key(const QString& r, const QString& o, const QString& d) { return r + kSep + o + kSep + d; }
    static void add(QHash<QString, QList<int>>& h, const QString& k, int price) {
        if (price < 0) return;
        QList<int>& l = h[k];
        const auto pos = std::lower_bound(l.begin(), l.end(), price);
        if (pos == l.end() || *pos != price) l.insert(pos, price);
    }
    static const QList<int>* find(const QHash<QString, QList<int>>& h, const QString& k) {
        const auto it = h.constFind(k);
        return it == h.constEnd() ? nullptr : &*it;
    }

    QHash<QString, QList<int>> od_;
    QHash<QString, QList<int>> contains_;
    std::map<std::pair<QString, QString>, QSet<QString>> groups_;
};

// Characters that Unicode and CP932 spell differently but that look the same on a board.
QChar cp932Twin(QChar c) {
    switch (c.unicode()) {
    case 0x301C: return QChar(0xFF5E);  // wave dash
    case 0x2016: return QChar(0x2225);  // double vertical line
    case 0x2212: return QChar(0xFF0D);  // minus sign
    case 0x00A2: return QChar(0xFFE0);
    case 0x00A3: return QChar(0xFFE1);
    case 0x00AC: return QChar(0xFFE2);
    case 0x2014: return QChar(0x2015);  // em dash
    default: return c;
    }
}

struct Converted {
    QByteArray bytes;
    QStringList replaced;  // "「髙」→「高」"-style notes for what had to change
    QStringList lost;      // characters written as "?"
};

Converted toCp932(const QString& text) {
    Converted c;
    const cp932::Encoded whole = cp932::encode(text);
    if (whole.ok) {
        c.bytes = whole.bytes;
        return c;
    }
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QString ch = text.mid(i, len);
        i += len;
        if (cp932::representable(ch)) {
            out += ch;
            continue;
        }
        if (len == 1 && cp932Twin(ch.at(0)) != ch.at(0)) {
            out += cp932Twin(ch.at(0));
            continue;
        }
        const QString compat = ch.normalized(QString::NormalizationForm_KC);
        if (compat != ch && cp932::representable(compat)) {
            c.replaced << QStringLiteral("「%1」を「%2」").arg(ch, compat);
            out += compat;
            continue;
        }
        c.lost << ch;
        out += QLatin1Char('?');
    }
    c.bytes = cp932::encode(out).bytes;
    return c;
}

// The board draws two bytes to a cell, so a half-width character in a name shifts every
// character after it across two cells (「大沢1丁目」 would show 丁 and 目 cut in halves). Stop
// names get the full-width forms that a board shows.
QString fullWidth(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const char16_t u = text.at(i).unicode();
        if (u >= 0xFF61 && u <= 0xFF9F) {
            qsizetype j = i;
            while (j < text.size() && text.at(j).unicode() >= 0xFF61 && text.at(j).unicode() <= 0xFF9F) ++j;
            out += text.mid(i, j - i).normalized(QString::NormalizationForm_KC);  // ｶﾞ -> ガ
            i = j;
            continue;
        }
        QChar wide = text.at(i);
        if (u == 0x20)
            wide = QChar(0x3000);
        else if (u >= 0x21 && u <= 0x7E)
            wide = QChar(static_cast<char16_t>(0xFF01 + (u - 0x21)));
        out += cp932::representable(QString(wide)) ? wide : text.at(i);
        ++i;
    }
    return out;
}

QString announcementLine(QString text, int stepFlag, int soundFlag) {
    // The tape reader ends a quoted text at the next quote and a line at CR or LF.
    text.remove(QLatin1Char('"'));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    // CP932 has no hiragana ゔ; the katakana sounds the same.
    text.replace(QChar(0x3094), QChar(0x30F4));
    return QStringLiteral("\"%1\",%2,%3\r\n").arg(text, QString::number(stepFlag), QString::number(soundFlag));
}

struct Importer {
    const FeedFiles& feed;
    ImportResult res;

    std::vector<Stop> stops;
    QHash<QString, int> stopIndex;
    std::vector<Route> routes;
    QHash<QString, int> routeIndex;
    std::vector<Trip> trips;
    QHash<QString, int> tripIndex;
    FareBook fares;
    bool haveFares = false;
    QHash<QString, QString> readingById, readingByName;
    bool haveReadings = false;
    QSet<QString> warnedNames;

    explicit Importer(const FeedFiles& f) : feed(f) {}

    bool fail(const QString& e) {
        res.error = e;
        return false;
    }
    void warn(const QString& w) { res.warnings << w; }

    // An optional file shipped empty (no bytes but blanks and a BOM) stands for no file at all.
    bool present(const QString& name) const {
        const auto it = feed.files.constFind(name);
        if (it == feed.files.constEnd()) return false;
        const QByteArray& b = *it;
        for (qsizetype i = b.startsWith("\xEF\xBB\xBF") ? 3 : 0; i < b.size(); ++i)
            if (!std::isspace(static_cast<unsigned char>(b.at(i)))) return true;
        return false;
    }

    bool table(const QString& name, const QStringList& required, Table& t, bool optional = false) {
        if (optional && !present(name)) return true;
        if (!feed.has(name)) {
            return fail(QStringLiteral("%1 がありません (必須のファイルです)").arg(name));
        }
        t = readTable(name, feed.files.value(name), required);
        if (!t.error.isEmpty()) return fail(t.error);
        if (!t.warning.isEmpty()) warn(t.warning);
        return true;
    }

    bool readStops() {
        Table t;
        if (!table(QStringLiteral("stops.txt"), {QStringLiteral("stop_id"), QStringLiteral("stop_name")}, t)) return false;
        const int cId = t.column(QStringLiteral("stop_id")), cName = t.column(QStringLiteral("stop_name"));
        const int cZone = t.column(QStringLiteral("zone_id")), cParent = t.column(QStringLiteral("parent_station"));
        stops.reserve(t.lines.size());
        for (const csv::Line& l : t.lines) {
            Stop s{Table::field(l, cId), Table::field(l, cName), Table::field(l, cZone), Table::field(l, cParent)};
            if (s.id.isEmpty()) return fail(lineError(t.file, l.number, QStringLiteral("stop_id が空です")));
            if (stopIndex.contains(s.id))
                return fail(lineError(t.file, l.number, QStringLiteral("stop_id %1 が重複しています").arg(s.id)));
            stopIndex.insert(s.id, static_cast<int>(stops.size()));
            stops.push_back(std::move(s));
        }
        // A platform without a zone of its own fares as its station.
        for (Stop& s : stops)
            if (s.zone.isEmpty() && !s.parent.isEmpty()) {
                const int p = stopIndex.value(s.parent, -1);
                if (p >= 0) s.zone = stops[static_cast<size_t>(p)].zone;
            }
        return true;
    }

    bool readRoutes() {
        Table t;
        if (!table(QStringLiteral("routes.txt"), {QStringLiteral("route_id")}, t)) return false;
        const int cId = t.column(QStringLiteral("route_id")), cShort = t.column(QStringLiteral("route_short_name"));
        const int cLong = t.column(QStringLiteral("route_long_name"));
        for (const csv::Line& l : t.lines) {
            Route r{Table::field(l, cId), Table::field(l, cShort), Table::field(l, cLong), {}};
            if (r.id.isEmpty()) return fail(lineError(t.file, l.number, QStringLiteral("route_id が空です")));
            if (routeIndex.contains(r.id))
                return fail(lineError(t.file, l.number, QStringLiteral("route_id %1 が重複しています").arg(r.id)));
            routeIndex.insert(r.id, static_cast<int>(routes.size()));
            routes.push_back(std::move(r));
        }
        return true;
    }

    bool readTrips() {
        Table t;
        if (!table(QStringLiteral("trips.txt"), {QStringLiteral("route_id"), QStringLiteral("trip_id")}, t)) return false;
        const int cRoute = t.column(QStringLiteral("route_id")), cId = t.column(QStringLiteral("trip_id"));
        const int cDir = t.column(QStringLiteral("direction_id"));
        trips.reserve(t.lines.size());
        for (const csv::Line& l : t.lines) {
            const QString id = Table::field(l, cId), route = Table::field(l, cRoute);
            if (id.isEmpty()) return fail(lineError(t.file, l.number, QStringLiteral("trip_id が空です")));
            if (tripIndex.contains(id))
                return fail(lineError(t.file, l.number, QStringLiteral("trip_id %1 が重複しています").arg(id)));
            const int r = routeIndex.value(route, -1);
            if (r < 0)
                return fail(lineError(t.file, l.number, QStringLiteral("route_id %1 が routes.txt にありません").arg(route)));
            Trip trip;
            trip.route = r;
            trip.direction = Table::field(l, cDir);
            const int ti = static_cast<int>(trips.size());
            tripIndex.insert(id, ti);
            routes[static_cast<size_t>(r)].trips.push_back(ti);
            trips.push_back(std::move(trip));
        }
        return true;
    }

    bool readStopTimes() {
        // The largest file of a feed by far: read line by line, never held parsed.
        const QString name = QStringLiteral("stop_times.txt");
        if (!feed.has(name)) return fail(QStringLiteral("%1 がありません (必須のファイルです)").arg(name));
        int cTrip = -1, cStop = -1, cSeq = -1;
        bool failed = false;
        const auto stopWith = [&](const QString& e) {
            fail(e);
            failed = true;
            return false;
        };
        const Table t = readTable(
            name, feed.files.value(name),
            {QStringLiteral("trip_id"), QStringLiteral("stop_id"), QStringLiteral("stop_sequence")},
            [&](const Table& head, const csv::Line& l) {
                if (cTrip < 0) {
                    cTrip = head.column(QStringLiteral("trip_id"));
                    cStop = head.column(QStringLiteral("stop_id"));
                    cSeq = head.column(QStringLiteral("stop_sequence"));
                }
                const QString trip = Table::field(l, cTrip), stop = Table::field(l, cStop), seq = Table::field(l, cSeq);
                const int ti = tripIndex.value(trip, -1);
                if (ti < 0)
                    return stopWith(lineError(name, l.number, QStringLiteral("trip_id %1 が trips.txt にありません").arg(trip)));
                const int si = stopIndex.value(stop, -1);
                if (si < 0)
                    return stopWith(lineError(name, l.number, QStringLiteral("stop_id %1 が stops.txt にありません").arg(stop)));
                bool ok = false;
                const qint64 n = seq.toLongLong(&ok);
                if (!ok || n < 0)
                    return stopWith(lineError(name, l.number, QStringLiteral("stop_sequence「%1」は 0 以上の整数ではありません").arg(seq)));
                trips[static_cast<size_t>(ti)].calls.push_back({n, si, l.number});
                return true;
            });
        if (failed) return false;
        if (!t.error.isEmpty()) return fail(t.error);
        if (!t.warning.isEmpty()) warn(t.warning);
        for (Trip& trip : trips) {
            std::stable_sort(trip.calls.begin(), trip.calls.end(),
                             [](const auto& a, const auto& b) { return a.sequence < b.sequence; });
            for (size_t i = 1; i < trip.calls.size(); ++i)
                if (trip.calls[i].sequence == trip.calls[i - 1].sequence)
                    return fail(lineError(QStringLiteral("stop_times.txt"), std::max(trip.calls[i].line, trip.calls[i - 1].line),
                                          QStringLiteral("この便の stop_sequence %1 は %2 行目にもあります")
                                              .arg(trip.calls[i].sequence)
                                              .arg(std::min(trip.calls[i].line, trip.calls[i - 1].line))));
        }
        return true;
    }

    bool readFares() {
        const bool haveAttr = present(QStringLiteral("fare_attributes.txt"));
        const bool haveRules = present(QStringLiteral("fare_rules.txt"));
        if (!haveAttr || !haveRules) {
            warn(QStringLiteral("運賃のデータ (fare_attributes.txt と fare_rules.txt) がないため、運賃はすべて -1 です"));
            return true;
        }
        Table a;
        if (!table(QStringLiteral("fare_attributes.txt"), {QStringLiteral("fare_id"), QStringLiteral("price")}, a)) return false;
        QHash<QString, int> prices;
        const int cId = a.column(QStringLiteral("fare_id")), cPrice = a.column(QStringLiteral("price"));
        for (const csv::Line& l : a.lines) {
            const QString id = Table::field(l, cId), p = Table::field(l, cPrice);
            bool ok = false;
            const double v = p.toDouble(&ok);
            if (id.isEmpty() || !ok || !std::isfinite(v))
                return fail(lineError(a.file, l.number, QStringLiteral("fare_id と数値の price が必要です")));
            const double r = std::round(v);
            if (r < 0 || r > 32767) {
                warn(lineError(a.file, l.number, QStringLiteral("運賃 %1 は 0 から 32767 の範囲外のため -1 とします").arg(p)));
                prices.insert(id, -1);
            } else {
                prices.insert(id, static_cast<int>(r));
            }
        }
        Table t;
        if (!table(QStringLiteral("fare_rules.txt"), {QStringLiteral("fare_id")}, t)) return false;
        const int cFare = t.column(QStringLiteral("fare_id")), cRoute = t.column(QStringLiteral("route_id"));
        const int cO = t.column(QStringLiteral("origin_id")), cD = t.column(QStringLiteral("destination_id"));
        const int cC = t.column(QStringLiteral("contains_id"));
        QSet<QString> unknown;
        for (const csv::Line& l : t.lines) {
            const QString id = Table::field(l, cFare);
            const auto it = prices.constFind(id);
            if (it == prices.constEnd()) {
                if (!unknown.contains(id)) {
                    unknown.insert(id);
                    warn(lineError(t.file, l.number, QStringLiteral("fare_id %1 が fare_attributes.txt にないため使いません").arg(id)));
                }
                continue;
            }
            const QString route = Table::field(l, cRoute), c = Table::field(l, cC);
            if (!c.isEmpty())
                fares.addContains(route, id, c);
            else
                fares.addOd(route, Table::field(l, cO), Table::field(l, cD), *it);
        }
        fares.finishContains(prices);
        haveFares = !fares.empty();
        if (!haveFares) warn(QStringLiteral("fare_rules.txt に使える運賃がないため、運賃はすべて -1 です"));
        return true;
    }

    bool readTranslations() {
        Table t;
        if (!table(QStringLiteral("translations.txt"), {}, t, true)) return false;
        if (!present(QStringLiteral("translations.txt"))) {
            warn(QStringLiteral("translations.txt がないため、放送文は停留所名のまま読み上げます"));
            return true;
        }
        // Language tags are case-insensitive: "ja-hrkt" and "JA-HRKT" are the same kana reading.
        auto isHrkt = [](const QString& lang) { return lang.compare(QLatin1String("ja-Hrkt"), Qt::CaseInsensitive) == 0; };
        if (t.column(QStringLiteral("trans_id")) >= 0) {
            // First edition: the Japanese text itself is the key.
            const int cKey = t.column(QStringLiteral("trans_id")), cLang = t.column(QStringLiteral("lang"));
            const int cText = t.column(QStringLiteral("translation"));
            if (cLang < 0 || cText < 0) return fail(lineError(t.file, 1, QStringLiteral("列 lang と translation が必要です")));
            for (const csv::Line& l : t.lines)
                if (isHrkt(Table::field(l, cLang)) && !Table::field(l, cText).isEmpty())
                    readingByName.insert(Table::field(l, cKey), Table::field(l, cText));
        } else if (t.column(QStringLiteral("table_name")) >= 0) {
            const int cTable = t.column(QStringLiteral("table_name")), cField = t.column(QStringLiteral("field_name"));
            const int cLang = t.column(QStringLiteral("language")), cText = t.column(QStringLiteral("translation"));
            const int cRec = t.column(QStringLiteral("record_id")), cValue = t.column(QStringLiteral("field_value"));
            if (cField < 0 || cLang < 0 || cText < 0)
                return fail(lineError(t.file, 1, QStringLiteral("列 field_name, language, translation が必要です")));
            for (const csv::Line& l : t.lines) {
                if (Table::field(l, cTable) != QLatin1String("stops") || Table::field(l, cField) != QLatin1String("stop_name") ||
                    !isHrkt(Table::field(l, cLang)))
                    continue;
                const QString text = Table::field(l, cText);
                if (text.isEmpty()) continue;
                if (!Table::field(l, cRec).isEmpty())
                    readingById.insert(Table::field(l, cRec), text);
                else if (!Table::field(l, cValue).isEmpty())
                    readingByName.insert(Table::field(l, cValue), text);
            }
        } else {
            return fail(lineError(t.file, 1, QStringLiteral("列 trans_id (第1版) か table_name (GTFS) が必要です")));
        }
        haveReadings = true;
        return true;
    }

    QString reading(const Stop& s) const {
        QString r = readingById.value(s.id);
        if (r.isEmpty() && !s.parent.isEmpty()) r = readingById.value(s.parent);
        if (r.isEmpty()) r = readingByName.value(s.name);
        return r;
    }

    QByteArray nameBytes(const Stop& s) {
        const Converted c = toCp932(s.name);
        if ((!c.lost.isEmpty() || !c.replaced.isEmpty()) && !warnedNames.contains(s.id)) {
            warnedNames.insert(s.id);
            QStringList what;
            if (!c.replaced.isEmpty()) what << QStringLiteral("%1に置き換えました").arg(c.replaced.join(QStringLiteral("、")));
            if (!c.lost.isEmpty())
                what << QStringLiteral("「%1」はシフトJISにないため「?」にしました").arg(c.lost.join(QString()));
            warn(QStringLiteral("stops.txt: 停留所 %1「%2」の名前の%3").arg(s.id, s.name, what.join(QStringLiteral("。"))));
        }
        return cp932::encode(fullWidth(cp932::decode(c.bytes))).bytes;
    }

    // One stop pattern of a route, made into one or more files.
    void buildPattern(const Route& route, const std::vector<int>& seq, const QString& direction) {
        const int n = static_cast<int>(seq.size());
        const QString routeName = route.longName.isEmpty() ? route.shortName : route.longName;
        const Stop& first = stops[static_cast<size_t>(seq.front())];
        const Stop& last = stops[static_cast<size_t>(seq.back())];
        const QString where = QStringLiteral("路線 %1「%2」(%3→%4)").arg(route.id, routeName, first.name, last.name);
        if (n < 2) {
            warn(QStringLiteral("%1: 停留所が 1 つしかないため書き出しません").arg(where));
            return;
        }

        // Fares from every stop to the later ones that one file can hold with it: a file holds at
        // most kMaxRows stops, so nothing further apart is ever shown (and a hostile feed of one
        // endless trip costs memory in proportion to its length only).
        const int W = std::min(n, hy3::kMaxRows);
        std::vector<std::int16_t> F(static_cast<size_t>(n) * static_cast<size_t>(W), -1);
        auto at = [&](int i, int j) -> std::int16_t& {
            return F[static_cast<size_t>(i) * static_cast<size_t>(W) + static_cast<size_t>(j - i)];
        };
        int missing = 0;
        if (haveFares) {
            // Stops in a row in one zone are one visit of it: a zone fare feed puts many stops in a
            // zone, and only coming back to a zone after leaving it is a loop.
            bool loop = false;
            std::vector<int> visit(static_cast<size_t>(n), 0);
            {
                QSet<QString> zones;
                const QString* prev = nullptr;
                for (int k = 0; k < n; ++k) {
                    const QString& z = stops[static_cast<size_t>(seq[static_cast<size_t>(k)])].zone;
                    const bool same = prev && !z.isEmpty() && z == *prev;
                    if (k > 0) visit[static_cast<size_t>(k)] = visit[static_cast<size_t>(k - 1)] + (same ? 0 : 1);
                    if (!z.isEmpty() && !same) {
                        loop = loop || zones.contains(z);
                        zones.insert(z);
                    }
                    prev = &z;
                }
            }
            auto apart = [&](int i, int j) { return visit[static_cast<size_t>(j)] - visit[static_cast<size_t>(i)]; };
            struct Pass {
                int i, j;
                const QList<int>* prices;
            };
            QHash<QString, std::vector<Pass>> passes;
            for (int i = 0; i < n; ++i) {
                const Stop& o = stops[static_cast<size_t>(seq[static_cast<size_t>(i)])];
                QStringList zones;
                QString zonesKey;
                if (fares.hasContains() && !o.zone.isEmpty()) zones << o.zone;
                for (int j = i + 1; j < n && j - i < W; ++j) {
                    const Stop& d = stops[static_cast<size_t>(seq[static_cast<size_t>(j)])];
                    if (fares.hasContains() && !d.zone.isEmpty()) {
                        const auto pos = std::lower_bound(zones.begin(), zones.end(), d.zone);
                        if (pos == zones.end() || *pos != d.zone) {
                            zones.insert(pos, d.zone);
                            zonesKey.clear();
                        }
                        if (zonesKey.isEmpty()) zonesKey = zones.join(QChar(0x1E));
                    }
                    const FareBook::Match m = fares.fare(route.id, o.zone, d.zone, fares.hasContains() ? &zonesKey : nullptr);
                    if (!m.prices) {
                        ++missing;
                        continue;
                    }
                    at(i, j) = static_cast<std::int16_t>(m.prices->front());
                    if (loop && m.exact) passes[o.zone + kSep + d.zone].push_back({i, j, m.prices});
                }
            }
            // Where a loop meets one origin and destination again farther on, the k-th nearest
            // meeting takes the k-th lowest of its prices; with fewer prices than meetings the
            // farther ones keep the highest, and the user is asked to check.
            std::vector<int> unsure;  // stops, by their place on the route
            for (auto it = passes.begin(); it != passes.end(); ++it) {
                std::vector<int> dist;
                for (const Pass& ps : *it) dist.push_back(apart(ps.i, ps.j));
                std::sort(dist.begin(), dist.end());
                dist.erase(std::unique(dist.begin(), dist.end()), dist.end());
                if (dist.size() < 2) continue;
                const QList<int>& prices = *it->front().prices;
                for (const Pass& ps : *it) {
                    const auto rank = std::lower_bound(dist.begin(), dist.end(), apart(ps.i, ps.j)) - dist.begin();
                    at(ps.i, ps.j) = static_cast<std::int16_t>(prices.at(std::min<qsizetype>(rank, prices.size() - 1)));
                }
                if (prices.size() < static_cast<qsizetype>(dist.size())) unsure.push_back(it->front().j);
            }
            if (!unsure.empty()) {
                std::sort(unsure.begin(), unsure.end());
                QStringList names;
                for (int k : unsure) {
                    const QString& name = stops[static_cast<size_t>(seq[static_cast<size_t>(k)])].name;
                    if (!names.contains(name)) names << name;
                }
                warn(QStringLiteral("%1: %2 を 2 度以上通りますが、フィードにはそこまでの運賃が通る回数より少なくしかないため、"
                                    "後の回にも同じ運賃を使いました。確かめてください")
                         .arg(where, names.join(QStringLiteral("、"))));
            }
            if (missing > 0) {
                // Name the stops that have no fare at all, the usual cause: a zone the rules never use.
                QStringList bare;
                for (int k = 0; k < n; ++k) {
                    bool any = false;
                    for (int m = std::max(0, k - W + 1); m < n && m - k < W && !any; ++m)
                        if (m != k) any = (k < m ? at(k, m) : at(m, k)) >= 0;
                    if (!any) {
                        const Stop& s = stops[static_cast<size_t>(seq[static_cast<size_t>(k)])];
                        bare << QStringLiteral("%1 (%2, zone_id %3)").arg(s.name, s.id, s.zone.isEmpty() ? QStringLiteral("なし") : s.zone);
                    }
                }
                warn(QStringLiteral("%1: 運賃の見つからない乗車区間が %2 組あり、-1 としました%3")
                         .arg(where, QString::number(missing),
                              bare.isEmpty() ? QString() : QStringLiteral("。運賃のない停留所: ") + bare.join(QStringLiteral("、"))));
            }
        }

        // A stop opens a new fare section when some later fare from it differs from the stop before.
        auto opens = [&](int i, int end) {
            for (int j = i + 1; j <= end; ++j)
                if (at(i, j) != at(i - 1, j)) return true;
            return false;
        };

        // Cut where the board runs out of cells or rows; a cut stop ends one part and starts the next.
        std::vector<std::pair<int, int>> parts;
        int p = 0, tickets = 1;
        for (int i = 1; i < n; ++i) {
            if (i - p + 1 > hy3::kMaxRows) {
                parts.emplace_back(p, i - 1);
                p = i - 1;
                tickets = 1;
            }
            const bool opensHere = opens(i, std::min(n - 1, p + hy3::kMaxRows - 1));
            if (opensHere && tickets == kMaxTickets) {
                parts.emplace_back(p, i);
                p = i;
                tickets = 1;
                continue;
            }
            if (opensHere) ++tickets;
        }
        parts.emplace_back(p, n - 1);

        for (size_t pi = 0; pi < parts.size(); ++pi) {
            const auto [a, b] = parts[pi];
            std::vector<int> ticket(static_cast<size_t>(n), 0);
            std::vector<int> firstOf{0};  // firstOf[t] = stop index of ticket t's first stop
            ticket[static_cast<size_t>(a)] = 1;
            firstOf.push_back(a);
            for (int i = a + 1; i < b; ++i) {
                ticket[static_cast<size_t>(i)] = ticket[static_cast<size_t>(i - 1)];
                if (opens(i, b)) {
                    ticket[static_cast<size_t>(i)] += 1;
                    firstOf.push_back(i);
                }
            }
            ticket[static_cast<size_t>(b)] = ticket[static_cast<size_t>(b - 1)];
            const int T = static_cast<int>(firstOf.size()) - 1;

            RouteEntry e;
            e.routeId = route.id;
            e.routeName = routeName;
            e.direction = direction;
            e.firstStop = stops[static_cast<size_t>(seq[static_cast<size_t>(a)])].name;
            e.lastStop = stops[static_cast<size_t>(seq[static_cast<size_t>(b)])].name;
            e.stops = b - a + 1;
            e.tickets = T;
            e.part = static_cast<int>(pi) + 1;
            e.parts = static_cast<int>(parts.size());
            for (int i = a; i <= b; ++i) {
                const Stop& s = stops[static_cast<size_t>(seq[static_cast<size_t>(i)])];
                hy3::Record rec;
                rec.nameBytes = nameBytes(s);
                rec.ticket = static_cast<std::int16_t>(ticket[static_cast<size_t>(i)]);
                for (int t = 1; t <= T; ++t) {
                    const int f = firstOf[static_cast<size_t>(t)];
                    rec.columns[static_cast<size_t>(t - 1)] = f >= i ? 0 : at(f, i);
                }
                e.records.push_back(std::move(rec));
            }
            auto spoken = [&](const Stop& s) {
                const QString r = reading(s);
                return r.isEmpty() ? s.name : r;
            };
            e.announcements << QStringLiteral("ご乗車ありがとうございます。このバスは、%1ゆきです。").arg(spoken(last));
            for (int i = a + 1; i <= b; ++i) {
                const Stop& s = stops[static_cast<size_t>(seq[static_cast<size_t>(i)])];
                const bool terminus = i == n - 1;
                e.announcements << (terminus ? QStringLiteral("次は、終点、%1です。") : QStringLiteral("次は、%1です。")).arg(spoken(s));
            }
            res.routes.push_back(std::move(e));
        }
    }

    void buildRoute(const Route& route) {
        if (route.trips.empty()) {
            warn(QStringLiteral("路線 %1 には便がないため書き出しません").arg(route.id));
            return;
        }
        // Trips with the same stops in the same order are one pattern; patterns keep the order in
        // which their first trip stands in trips.txt.
        QHash<QString, int> seen;
        for (int ti : route.trips) {
            const Trip& trip = trips[static_cast<size_t>(ti)];
            if (trip.calls.empty()) continue;
            QString key;
            std::vector<int> seq;
            seq.reserve(trip.calls.size());
            for (const auto& c : trip.calls) {
                seq.push_back(c.stop);
                key += QString::number(c.stop) + kSep;
            }
            if (seen.contains(key)) continue;
            seen.insert(key, 1);
            buildPattern(route, seq, trip.direction);
        }
        if (seen.isEmpty()) warn(QStringLiteral("路線 %1 の便には停車する停留所がないため書き出しません").arg(route.id));
    }

    static int routeNumberOf(const QString& shortName) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
        const QString s = shortName.normalized(QString::NormalizationForm_KC).trimmed();
        if (!digits.match(s).hasMatch()) return -1;
        return s.toInt();
    }

    bool number() {
        // A route's own number goes to its first file; every other file takes the lowest free number.
        std::vector<bool> used(kMaxRouteNumber + 1, false);
        QSet<QString> given;
        for (RouteEntry& e : res.routes) {
            e.number = -1;
            if (given.contains(e.routeId)) continue;
            given.insert(e.routeId);
            const int n = routeNumberOf(routes[static_cast<size_t>(routeIndex.value(e.routeId))].shortName);
            if (n >= 0 && !used[static_cast<size_t>(n)]) {
                e.number = n;
                used[static_cast<size_t>(n)] = true;
            }
        }
        int next = 1;
        for (RouteEntry& e : res.routes) {
            if (e.number >= 0) continue;
            while (next <= kMaxRouteNumber && used[static_cast<size_t>(next)]) ++next;
            if (next > kMaxRouteNumber)
                return fail(QStringLiteral("書き出すファイルが多すぎて、5 桁の系統番号が足りません"));
            e.number = next;
            used[static_cast<size_t>(next)] = true;
        }
        return true;
    }

    void writeFiles() {
        QString index = QStringLiteral("route_number,route_id,route_name,direction,first_stop,last_stop,stops,tickets,part\r\n");
        for (size_t i = 0; i < res.routes.size(); ++i) {
            const RouteEntry& e = res.routes[i];
            if (e.part == 1 && e.parts > 1) {
                QStringList nums;
                for (int k = 0; k < e.parts; ++k) nums << QString::number(res.routes[i + static_cast<size_t>(k)].number);
                warn(QStringLiteral("路線 %1「%2」(%3→%4): 盤面の 50 区間・301 停留所に収まらないため、系統 %5 に分けました。"
                                    "分け目の停留所で次の系統に切り替えてください")
                         .arg(e.routeId, e.routeName, e.firstStop, res.routes[i + static_cast<size_t>(e.parts - 1)].lastStop,
                              nums.join(QStringLiteral("・"))));
            }
            res.files.push_back({QStringLiteral("%1.hy3").arg(e.number), hy3::serialize(e.records)});
            QString tape;
            for (qsizetype k = 0; k < e.announcements.size(); ++k)
                tape += announcementLine(e.announcements.at(k), k == 0 ? 0 : 1, k == 0 ? 0 : 1);
            const Converted c = toCp932(tape);
            if (!c.lost.isEmpty()) {
                QStringList lost = c.lost;
                lost.removeDuplicates();
                warn(QStringLiteral("%1tp.csv: 放送文の「%2」はシフトJISにないため「?」にしました")
                         .arg(QString::number(e.number), lost.join(QString())));
            }
            res.files.push_back({QStringLiteral("%1tp.csv").arg(e.number), c.bytes});
            res.stopRows += e.stops;
            index += csv::joinSpreadsheetLine({QString::number(e.number), e.routeId, e.routeName, e.direction, e.firstStop, e.lastStop,
                                    QString::number(e.stops), QString::number(e.tickets),
                                    e.parts > 1 ? QStringLiteral("%1/%2").arg(e.part).arg(e.parts) : QString()}) +
                     QStringLiteral("\r\n");
        }
        res.files.push_back({QStringLiteral("routes.csv"), QByteArray("\xEF\xBB\xBF") + index.toUtf8()});
    }

    void run(const Progress& progress) {
        if (!feed.error.isEmpty()) {
            fail(feed.error);
            return;
        }
        if (!readStops() || !readRoutes() || !readTrips() || !readStopTimes() || !readFares() || !readTranslations()) return;
        res.routesInFeed = static_cast<int>(routes.size());
        for (size_t i = 0; i < routes.size(); ++i) {
            buildRoute(routes[i]);
            if (progress) progress(static_cast<int>(i) + 1, static_cast<int>(routes.size()));
        }
        if (!number()) return;
        writeFiles();
    }
};

}  // namespace

ImportResult importFeed(const FeedFiles& feed, const Progress& progress) {
    Importer imp(feed);
    imp.run(progress);
    if (!imp.res.error.isEmpty()) {
        imp.res.routes.clear();
        imp.res.files.clear();
    }
    return std::move(imp.res);
}

QString writeOutput(const std::vector<OutputFile>& files, const QString& outDir) {
    if (!QDir().mkpath(outDir)) return QStringLiteral("%1: フォルダーを作れません").arg(outDir);
    const QDir out(outDir);
    QTemporaryDir stage(out.filePath(QStringLiteral(".hy3-import-XXXXXX")));
    if (!stage.isValid()) return QStringLiteral("%1: 作業用のフォルダーを作れません (%2)").arg(outDir, stage.errorString());
    for (const OutputFile& f : files) {
        QFile file(stage.filePath(f.name));
        if (!file.open(QIODevice::WriteOnly) || file.write(f.bytes) != f.bytes.size() || !file.flush())
            return QStringLiteral("%1: 書き込めません (%2)").arg(f.name, file.errorString());
        file.close();
        if (file.error() != QFileDevice::NoError) return QStringLiteral("%1: 書き込めません (%2)").arg(f.name, file.errorString());
    }
    // Every file is complete; each move replaces an older file in one step.
    for (const OutputFile& f : files) {
        std::error_code ec;
        std::filesystem::rename(std::filesystem::path(stage.filePath(f.name).toStdU16String()),
                                std::filesystem::path(out.filePath(f.name).toStdU16String()), ec);
        if (ec) return QStringLiteral("%1: 置けません (%2)").arg(f.name, QString::fromStdString(ec.message()));
    }
    return {};
}

}  // namespace fb::gtfs
