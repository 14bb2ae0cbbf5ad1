/*
 * Prices pairs of stops along a route pattern and turns the result into fare records and
 * announcement lines. priceAlong fills a table of fares; splitForBoard cuts the stop sequence into
 * parts of limited rows and tickets, numberTickets groups the stops of one part into tickets, and
 * fareRecords writes a row per stop from both. splitForBoard and numberTickets share opensSection,
 * so the ticket limit of the first holds for the numbers of the second. announcementTexts and
 * tapeFile make the spoken side, one line per row of the same part.
 */
#include "gtfs/PatternSteps.h"

#include "base/Cp932.h"
#include "base/Cp932Text.h"
#include "gtfs/Sentences.h"

#include <algorithm>
#include <unordered_map>

namespace fb::gtfs {

// Each stop gets at most kMaxRows cells, so a long pattern costs n * kMaxRows and not n * n. Users
// keep j - i below width(); a cell nobody fills stays kNoFare.
FareMatrix::FareMatrix(int stops)
    : n_(std::max(stops, 0)), w_(std::min(n_, route::hy3::kMaxRows)),
      cells_(static_cast<size_t>(n_) * static_cast<size_t>(w_), kNoFare) {}

// Numbers the successive stays in a zone: zones 1,1,2,1 give visits 0,0,1,2, and loop is set
// because 1 comes back after 2. A kAny stop is a stay of its own, even next to another kAny, and
// never sets loop.
ZoneVisits zoneVisits(const std::vector<int>& zones) {
    ZoneVisits v;
    v.visit.assign(zones.size(), 0);
    std::vector<int> seen;  // zones visited so far, sorted
    for (size_t k = 0; k < zones.size(); ++k) {
        const int z = zones[k];
        const bool same = k > 0 && z != FareBook::kAny && z == zones[k - 1];
        if (k > 0) v.visit[k] = v.visit[k - 1] + (same ? 0 : 1);
        if (z != FareBook::kAny && !same) {
            const auto pos = std::lower_bound(seen.begin(), seen.end(), z);
            if (pos != seen.end() && *pos == z)
                v.loop = true;
            else
                seen.insert(pos, z);
        }
    }
    return v;
}

namespace {

struct Found {
    FareBook::Match match;
    int origin = 0, destination = 0;  // the zones the fare was found for
};

// The fare of a pair, or failing that the fare of another pole of the same station: a feed often
// gives the rules of one pole of a station only.
Found lookUp(const FareBook::ForRoute& book, const PatternZones& p, int i, int j, const std::vector<int>* passed) {
    const int zi = p.zones[static_cast<size_t>(i)], zj = p.zones[static_cast<size_t>(j)];
    Found f{book.find(zi, zj, passed), zi, zj};
    // otherPoles is either empty as a whole or has an entry for each stop.
    if (f.match || p.otherPoles.empty()) return f;
    const std::vector<int>& oi = p.otherPoles[static_cast<size_t>(i)];
    const std::vector<int>& oj = p.otherPoles[static_cast<size_t>(j)];
    if (oi.empty() && oj.empty()) return f;
    // Index 0 is the stop's own zone, and the pair 0,0 was tried above. The own origin is tried
    // with all poles of the destination before another origin pole is.
    for (size_t a = 0; a <= oi.size(); ++a)
        for (size_t b = 0; b <= oj.size(); ++b) {
            if (a == 0 && b == 0) continue;
            const int o = a == 0 ? zi : oi[a - 1], d = b == 0 ? zj : oj[b - 1];
            if (const FareBook::Match m = book.find(o, d, passed)) return {m, o, d};
        }
    return f;
}

}  // namespace

// Works in two passes: the first gives each pair the first price found, the second corrects pairs
// whose zones are ridden over different distances on a looping pattern.
PatternFares priceAlong(const FareBook& book, const PatternZones& p) {
    const int n = static_cast<int>(p.zones.size());
    PatternFares r{FareMatrix(n), 0, {}, {}};
    FareMatrix& at = r.fares;
    const int W = at.width();
    const ZoneVisits visits = zoneVisits(p.zones);
    const auto apart = [&](int i, int j) {
        return visits.visit[static_cast<size_t>(j)] - visits.visit[static_cast<size_t>(i)];
    };
    struct Pass {
        int i, j;
        FareBook::Match prices;
    };
    std::unordered_map<std::uint64_t, std::vector<Pass>> passes;
    std::vector<int> passed;
    const bool sets = book.hasContains();
    const FareBook::ForRoute routeBook(book, p.route);
    for (int i = 0; i < n; ++i) {
        // Holds the zones met from i up to j, sorted and each once. It grows with j, so it starts
        // afresh for each i and must take in zj before the look-up.
        passed.clear();
        if (sets && p.zones[static_cast<size_t>(i)] != FareBook::kAny)
            passed.push_back(p.zones[static_cast<size_t>(i)]);
        for (int j = i + 1; j < n && j - i < W; ++j) {
            const int zj = p.zones[static_cast<size_t>(j)];
            if (sets && zj != FareBook::kAny) {
                const auto pos = std::lower_bound(passed.begin(), passed.end(), zj);
                if (pos == passed.end() || *pos != zj) passed.insert(pos, zj);
            }
            const Found f = lookUp(routeBook, p, i, j, sets ? &passed : nullptr);
            if (!f.match) {
                ++r.missing;
                continue;
            }
            at.at(i, j) = f.match.prices[0];
            // Grouped by the zones the fare was found for, which may be those of another pole. The
            // cast of the destination to 32 bits keeps a negative value out of the origin's half
            // of the key.
            if (visits.loop && f.match.exact)
                passes[(static_cast<std::uint64_t>(f.origin) << 32) | static_cast<std::uint32_t>(f.destination)]
                    .push_back({i, j, f.match});
        }
    }
    // Ranks the rides of one zone pair by how many visits they span. With zones 1,2,1,2 the pair 1
    // to 2 spans 1 visit (stops 0-1 and 2-3) or 3 (stops 0-3), so dist is {1,3}: the short rides
    // take prices[0] and the long one prices[1].
    for (auto& [key, list] : passes) {
        std::vector<int> dist;
        for (const Pass& ps : list) dist.push_back(apart(ps.i, ps.j));
        std::sort(dist.begin(), dist.end());
        dist.erase(std::unique(dist.begin(), dist.end()), dist.end());
        if (dist.size() < 2) continue;
        const FareBook::Match& prices = list.front().prices;
        for (const Pass& ps : list) {
            const auto rank = std::lower_bound(dist.begin(), dist.end(), apart(ps.i, ps.j)) - dist.begin();
            // When there are fewer prices than distances, the longer rides share the last price
            // and the pair's first destination is listed as unsure.
            at.at(ps.i, ps.j) = prices.prices[std::min<std::ptrdiff_t>(rank, prices.count - 1)];
        }
        if (prices.count < static_cast<int>(dist.size())) r.unsure.push_back(list.front().j);
    }
    // The map has no fixed order, so sorting makes the list the same on each run.
    std::sort(r.unsure.begin(), r.unsure.end());
    r.unsure.erase(std::unique(r.unsure.begin(), r.unsure.end()), r.unsure.end());
    // Lists the stops without a fare to or from any stop in reach. This needs a look only when
    // some pair is missing.
    if (r.missing > 0) {
        for (int k = 0; k < n; ++k) {
            bool any = false;
            for (int m = std::max(0, k - W + 1); m < n && m - k < W && !any; ++m)
                if (m != k) any = (k < m ? at.at(k, m) : at.at(m, k)) != kNoFare;
            if (!any) r.bare.push_back(k);
        }
    }
    return r;
}

// Tells whether boarding at i costs something else than boarding at i - 1 for some stop up to end.
// Needs i >= 1; at i == end nothing is left to compare, so the last stop never opens a section.
bool opensSection(const FareMatrix& fares, int i, int end) {
    for (int j = i + 1; j <= end; ++j)
        if (fares.at(i, j) != fares.at(i - 1, j)) return true;
    return false;
}

// Neighbouring parts share a stop, so maxRows must be at least 2. With 5 stops of equal fares and
// maxRows 3 the parts are 0-2 and 2-4.
std::vector<PatternPart> splitForBoard(const FareMatrix& fares, int maxTickets, int maxRows) {
    const int n = fares.stops();
    std::vector<PatternPart> parts;
    int p = 0, tickets = 1;
    for (int i = 1; i < n; ++i) {
        if (i - p + 1 > maxRows) {
            parts.push_back({p, i - 1});
            p = i - 1;
            tickets = 1;
        }
        // The part's end is not known yet, so this looks as far as the part could reach. A shorter
        // end can only open fewer sections, hence numberTickets never exceeds the tickets counted
        // here.
        const bool opens = opensSection(fares, i, std::min(n - 1, p + maxRows - 1));
        if (opens && tickets == maxTickets) {
            parts.push_back({p, i});
            p = i;
            tickets = 1;
            continue;
        }
        if (opens) ++tickets;
    }
    parts.push_back({p, n - 1});
    return parts;
}

PartTickets numberTickets(const FareMatrix& fares, const PatternPart& part) {
    PartTickets t;
    const int a = part.first, b = part.last;
    t.ticket.assign(static_cast<size_t>(b - a + 1), 1);
    t.firstOf.push_back(a);
    for (int i = a + 1; i < b; ++i) {
        int& here = t.ticket[static_cast<size_t>(i - a)];
        here = t.ticket[static_cast<size_t>(i - a - 1)];
        if (opensSection(fares, i, b)) {
            ++here;
            t.firstOf.push_back(i);
        }
    }
    // Nobody boards at the last stop of a part, so it keeps the ticket before it.
    if (b > a) t.ticket[static_cast<size_t>(b - a)] = t.ticket[static_cast<size_t>(b - a - 1)];
    return t;
}

std::vector<route::hy3::Record> fareRecords(const FareMatrix& fares, const PatternPart& part,
                                            const PartTickets& tickets, const std::vector<QByteArray>& boardNames) {
    std::vector<route::hy3::Record> records;
    records.reserve(static_cast<size_t>(part.last - part.first + 1));
    for (int i = part.first; i <= part.last; ++i) {
        route::hy3::Record rec;
        rec.nameBytes = boardNames[static_cast<size_t>(i)];
        rec.ticket = static_cast<std::int16_t>(tickets.ticket[static_cast<size_t>(i - part.first)]);
        for (int t = 1; t <= tickets.count(); ++t) {
            // The first stop of a ticket speaks for all its stops, since their fares to later
            // stops of the part are equal. With firstOf {0,2}, row 2 gets the fare 0-2 and then 0,
            // as ticket 2 starts only there.
            const int f = tickets.firstOf[static_cast<size_t>(t - 1)];
            rec.columns[static_cast<size_t>(t - 1)] = f >= i ? 0 : std::max<std::int16_t>(fares.at(f, i), 0);
        }
        records.push_back(std::move(rec));
    }
    return records;
}

QStringList announcementTexts(const std::vector<QString>& spoken, const PatternPart& part) {
    QStringList texts;
    const int n = static_cast<int>(spoken.size());
    // The greeting names the end of the whole pattern, even for a part that stops earlier. It
    // takes the line of the part's first row, so line r belongs to row r; spoken must not be
    // empty.
    texts << sentence(Sentence::Greeting, spoken.back());
    for (int i = part.first + 1; i <= part.last; ++i)
        texts << sentence(i == n - 1 ? Sentence::Terminal : Sentence::Next, spoken[static_cast<size_t>(i)]);
    return texts;
}

// A quote would end the quoted field early and a line break would split the line.
QString tapeText(QString text) {
    text.remove(QLatin1Char('"'));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    // CP932 has no hiragana ゔ; the katakana sounds the same.
    text.replace(QChar(0x3094), QChar(0x30F4));
    return text;
}

BoardName boardName(const QString& stopName) {
    BoardName b;
    // Substitution runs on the name as given, so replaced and lost speak of its own characters and
    // not of the widened ones.
    base::cp932::Substituted c = base::cp932::encodeSubstituting(stopName);
    b.replaced = std::move(c.replaced);
    b.lost = std::move(c.lost);
    const route::hy3::FittedName fit =
        route::hy3::fitName(base::cp932::encode(base::cp932::toFullWidth(base::cp932::decode(c.bytes))).bytes);
    b.bytes = fit.bytes;
    b.cut = fit.cut;
    return b;
}

QByteArray tapeFile(const QStringList& texts, QStringList* lost) {
    QString tape;
    for (qsizetype k = 0; k < texts.size(); ++k) {
        // The first line, the greeting, does not step the board; each later one does. A line reads
        // "text",1,1.
        const int flag = k == 0 ? 0 : 1;
        const QString f = QString::number(flag);
        tape += QLatin1Char('"') + tapeText(texts.at(k)) + QStringLiteral("\",") + f + QLatin1Char(',') + f +
                QStringLiteral("\r\n");
    }
    base::cp932::Substituted s = base::cp932::encodeSubstituting(tape);
    if (lost) *lost << s.lost;
    return std::move(s.bytes);
}

}  // namespace fb::gtfs
