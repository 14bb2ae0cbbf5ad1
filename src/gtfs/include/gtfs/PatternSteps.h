#pragma once
// The steps that make one stop pattern of a route into fare data files, each on plain data so that
// it can be checked on its own: the fares along the pattern (with the loop rule), the cut into
// files the board can hold, the ticket numbers by fare section, the rows of each file and the
// announcement texts.

#include "gtfs/FareBook.h"
#include "route/Hy3Format.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace fb::gtfs {

inline constexpr int kMaxTickets = 50;       // fare cells of the board
inline constexpr std::int16_t kNoFare = -1;  // a fare the feed does not give

// Fares from each stop of a pattern to the later stops one file can show with it: a file holds at
// most hy3::kMaxRows stops, so nothing further apart is ever shown (and one endless trip costs
// memory in proportion to its length only).
class FareMatrix {
public:
    explicit FareMatrix(int stops);
    int stops() const { return n_; }
    int width() const { return w_; }
    // j > i and j - i < width()
    bool holds(int i, int j) const { return j > i && j - i < w_ && j < n_; }
    std::int16_t at(int i, int j) const { return cells_[index(i, j)]; }
    std::int16_t& at(int i, int j) { return cells_[index(i, j)]; }

private:
    size_t index(int i, int j) const {
        return static_cast<size_t>(i) * static_cast<size_t>(w_) + static_cast<size_t>(j - i);
    }
    int n_, w_;
    std::vector<std::int16_t> cells_;
};

// The stops of a pattern as the fare lookup sees them.
struct PatternZones {
    int route = FareBook::kAny;  // the route's number in the fare book
    std::vector<int> zones;      // zone of each stop in order; FareBook::kAny for none
    // Zones of the other poles of each stop's station (same parent_station), tried in order when
    // the stop's own pole has no fare; may be empty.
    std::vector<std::vector<int>> otherPoles;
};

// Stops in a row in one zone are one visit of it: a zone fare feed puts many stops in a zone, and
// only coming back to a zone after leaving it is a loop.
struct ZoneVisits {
    std::vector<int> visit;  // the visit number of each stop, from 0
    bool loop = false;       // some zone is visited twice
};
ZoneVisits zoneVisits(const std::vector<int>& zones);

struct PatternFares {
    FareMatrix fares;
    int missing = 0;          // pairs of stops with no fare in the feed
    std::vector<int> unsure;  // stops of a loop met more often than the feed gives prices for them
    std::vector<int> bare;    // stops with no fare to or from any other
};

// Step 1: every fare along the pattern. Where a loop meets one origin and destination again
// farther on, the k-th nearest meeting takes the k-th lowest of its prices; with fewer prices than
// meetings the farther ones keep the highest, and those stops are listed as unsure.
PatternFares priceAlong(const FareBook& book, const PatternZones& stops);

// A part of a pattern that one file holds: rows first..last (stop indexes, inclusive).
struct PatternPart {
    int first = 0, last = 0;
    bool operator==(const PatternPart&) const = default;
};

// True when stop i opens a new fare section: some fare from it to a stop up to end differs from the
// fare from the stop before it.
bool opensSection(const FareMatrix& fares, int i, int end);

// Step 2: where the board runs out of cells (kMaxTickets sections) or rows (hy3::kMaxRows), the
// pattern is cut; the cut stop ends one part and starts the next.
std::vector<PatternPart> splitForBoard(const FareMatrix& fares, int maxTickets = kMaxTickets,
                                       int maxRows = route::hy3::kMaxRows);

// Step 3: ticket numbers of one part. The first stop issues ticket 1; a stop that opens a fare
// section issues the next; the last stop issues the same as the one before.
struct PartTickets {
    std::vector<int> ticket;   // per row of the part
    std::vector<int> firstOf;  // firstOf[t - 1]: the stop index where ticket t is first issued
    int count() const { return static_cast<int>(firstOf.size()); }
};
PartTickets numberTickets(const FareMatrix& fares, const PatternPart& part);

// Step 4: the rows of the file. Columns(t) of a row is the fare from ticket t's first stop; 0 for a
// ticket not yet issued and for a fare the feed lacks (the board's cell shows 0 as blank).
std::vector<route::hy3::Record> fareRecords(const FareMatrix& fares, const PatternPart& part,
                                            const PartTickets& tickets, const std::vector<QByteArray>& boardNames);

// Step 5: the announcement texts of one part: a greeting naming the pattern's last stop, then
// 「次は、…です。」 for every row after the first, 「次は、終点、…です。」 at the pattern's real end.
// spoken holds what is said for each stop of the pattern.
QStringList announcementTexts(const std::vector<QString>& spoken, const PatternPart& part);

// The announcement file of those texts (CP932, CR LF; the greeting steps nothing and plays sound 0,
// every other row steps the board and plays sound 1). lost collects what CP932 could not hold.
QByteArray tapeFile(const QStringList& texts, QStringList* lost);

// What a text says in the tape: quotes and line breaks removed (the tape reader ends a text at them).
QString tapeText(QString text);

// A stop's name as the fare data file holds it: CP932 (substitutes for what it lacks), full width,
// cut to what a record holds. The lists say what was changed, for the importer's warnings.
struct BoardName {
    QByteArray bytes;
    QStringList replaced;  // characters given a CP932 substitute
    QStringList lost;      // characters CP932 cannot hold ("？")
    bool cut = false;
};
BoardName boardName(const QString& stopName);

}  // namespace fb::gtfs
