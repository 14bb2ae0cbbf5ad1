#pragma once
// The trips of one fare data file N.hy3 with their times, in the UTF-8 file Ntimes.csv beside it:
//
//   trip_id,service_id,trip_headsign,direction_id,arrival_1,departure_1,...,arrival_R,departure_R
//
// one line a trip, R = the rows of N.hy3. Times are H:MM:SS as GTFS writes them: from the start of
// the service day, past 24:00 for a trip that runs after midnight (25:10:00). docs/gtfs-import.md
// describes the file.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace fb::timetable {

inline constexpr int kMaxTripFileBytes = 64 * 1024 * 1024;  // far above any route's timetable
inline constexpr int kMaxRows = 301;                        // rows of a fare data file
inline constexpr int kMaxTime = 240 * 3600;                 // 240:00:00; later is no bus of a day

// "%1times.csv" for route number n.
QString tripFileName(int routeNumber);

// Seconds from the start of the service day as H:MM:SS (at least two digits of hour).
QString formatTime(int seconds);
// H:MM:SS or HH:MM:SS (any hour up to kMaxTime), or nothing.
std::optional<int> parseTime(QStringView text);

struct Call {
    int arrival = 0;  // seconds from the start of the service day
    int departure = 0;
};

struct Trip {
    QString tripId, serviceId, headsign, direction;
    std::vector<Call> calls;  // one per row of the fare data file, in order
    int firstDeparture() const { return calls.empty() ? 0 : calls.front().departure; }
};

// Writes the file a line at a time.
class TripFileWriter {
public:
    explicit TripFileWriter(int rows);
    // arrivals and departures hold rows() times each, in seconds.
    void add(const QString& tripId, const QString& serviceId, const QString& headsign, const QString& direction,
             const int* arrivals, const int* departures);
    int rows() const { return rows_; }
    int trips() const { return trips_; }
    QByteArray bytes() const { return out_; }

private:
    int rows_;
    int trips_ = 0;
    QByteArray out_;
};

struct TripTable {
    int rows = 0;             // rows of the fare data file, from the header
    std::vector<Trip> trips;  // the good trips, by first departure (ties in file order)
    QStringList problems;     // "12 行目: ..." for every line skipped and every trip refused
};

// Reads a file. A line that does not parse is named and skipped; a trip whose times go backwards
// or that lacks the time of a row is refused with a message; only good trips are offered.
// expectedRows, when given, is the row count of the fare data file the times go with.
TripTable readTrips(const QByteArray& bytes, int expectedRows = -1);

// The file at path, within kMaxTripFileBytes; a file that cannot be read gives one problem.
TripTable loadTrips(const QString& path, int expectedRows = -1);

}  // namespace fb::timetable
