#pragma once
// The days each service of a feed runs, in the UTF-8 file services.csv beside the imported routes:
//
//   service_id,days,start_date,end_date,added,removed
//   weekday,1111100,20200401,20210401,,20200429 20200503
//
// days: seven 0/1 from Monday to Sunday, for the dates start_date..end_date (YYYYMMDD); added and
// removed: dates (blank-separated) on which the service runs besides, or does not run after all.
// A service given by dates only has days 0000000 and no start or end. docs/gtfs-import.md describes
// the file.

#include "timetable/TripTimes.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace fb::timetable {

inline constexpr int kMaxServiceFileBytes = 16 * 1024 * 1024;

struct Service {
    QString id;
    std::array<bool, 7> days{};         // Monday first
    QDate start, end;                   // null when the service is given by dates only
    std::vector<QDate> added, removed;  // sorted
};

class ServiceCalendar {
public:
    ServiceCalendar() = default;
    explicit ServiceCalendar(std::vector<Service> services);

    // A date removed never runs; a date added always does; otherwise the weekday within the range.
    bool runsOn(const QString& serviceId, QDate date) const;
    bool knows(const QString& serviceId) const { return find(serviceId) != nullptr; }
    const std::vector<Service>& services() const { return services_; }

private:
    const Service* find(const QString& id) const;
    std::vector<Service> services_;  // by id
};

// The days services run, as a timetable says them: 「毎日」「月〜金」「土日」「月水金」, with
// 「ほか指定日」 when dates are added, 「指定日のみ」 for services given by dates only; an unknown
// service by its id.
QString serviceDaysText(const ServiceCalendar& calendar, const QStringList& serviceIds);

// A date as the feed and the import's files write it: eight digits, yyyyMMdd; invalid otherwise.
QDate parseDate(const QString& s);

QByteArray writeServices(const std::vector<Service>& services);

struct CalendarRead {
    ServiceCalendar calendar;
    QStringList problems;  // lines named and skipped
};
CalendarRead readServices(const QByteArray& bytes);
CalendarRead loadServices(const QString& path);

// The next trip from a time: the first trip, in order of its departure from the given row (0-based),
// that leaves at or after `seconds` past midnight of `date` on a day its service runs. A trip of
// the day before that runs past midnight counts with its times less 24 hours.
struct NextTrip {
    const Trip* trip = nullptr;  // none when no trip leaves later that day
    QDate serviceDate;           // the day of the trip's service
    int departure = 0;           // its departure from the row, in seconds past midnight of `date`
};
NextTrip nextTrip(const TripTable& table, const ServiceCalendar& calendar, QDate date, int seconds, int row = 0);

}  // namespace fb::timetable
