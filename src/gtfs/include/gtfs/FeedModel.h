#pragma once
// Stage 1 of the importer: the feed read into plain tables. Every file of the feed is read once,
// in order (agency, stops, routes, trips, stop_times, fares, translations, calendar, feed_info,
// shapes);
// a fault that makes the feed unusable ends the reading with the file and line named, anything
// else is a warning. Stops, routes and trips are numbered in the order of their files; the calls
// of stop_times.txt end up together by trip, in stop_sequence order. Nothing here knows of
// patterns or output files.

#include "gtfs/FareBook.h"
#include "gtfs/GtfsFeed.h"
#include "gtfs/IdTable.h"
#include "gtfs/ImportLog.h"
#include "gtfs/Translations.h"
#include "stops/ShapeFile.h"
#include "timetable/FeedValidity.h"
#include "timetable/ServiceCalendar.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace fb::gtfs {

inline constexpr int kNoTime = -1;   // a stop_times time left empty
inline constexpr int kBadTime = -2;  // a stop_times time that does not read as one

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
    int shape = -1;                      // its shape_id's number in shapeIds; -1 for none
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
        while (blocks_.size() < (n + (size_t(1) << kShift) - 1) >> kShift)
            blocks_.push_back(std::make_unique<T[]>(size_t(1) << kShift));
        size_ = n;
    }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    size_t size_ = 0;
};

// The feed as the later stages use it.
struct FeedModel {
    IdTable stopIds, zoneIds, routeIds, tripIds, serviceIds, fareIds, agencyIds, shapeIds;
    std::vector<Stop> stops;
    std::vector<Route> routes;
    std::vector<Trip> trips;
    // The points of each shape a trip names (by shapeIds), in shape_pt_sequence order; empty for a
    // shape shapes.txt does not give, or gives too few or too many points of.
    std::vector<std::vector<stops::ShapePoint>> shapes;
    Blocks<Call> calls;
    std::vector<QString> agencyNames;  // by agency number
    FareBook fares;
    bool haveFares = false;
    // Names of translations.txt in every language it gives; the kana readings of them again by
    // stop or route id and by Japanese name, as the texts look them up.
    Translations names;
    QHash<QString, QString> readingById, readingByName, routeReadingById, routeReadingByName;
    std::vector<timetable::Service> services;
    timetable::FeedValidity validity;

    QString routeName(int route) const;  // route_long_name, else route_short_name
    QString agencyOf(int route) const;   // agency_name of the route's operator, where known
};

// Reads every file of feed into model; false when the import must end (log holds why).
bool readFeedModel(const Feed& feed, ImportLog& log, FeedModel& model);

// A non-negative integer of digits only (a leading + allowed), or -1.
qint64 parseCount(std::string_view s);
// H:MM:SS (any number of hour digits up to the limit) in seconds; kNoTime when empty, kBadTime
// when it does not read as a time.
int parseTime(std::string_view s);

}  // namespace fb::gtfs
