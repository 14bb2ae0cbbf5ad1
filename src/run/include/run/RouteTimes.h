#pragma once
// The trips of the route on the board, as a run chooses among them: the times file beside its fare
// data (Ntimes.csv) with the feed's service days (services.csv), or, for a route made by hand with
// no times, one trip at a fixed interval per stop.

#include "timetable/ServiceCalendar.h"
#include "timetable/TripTimes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace fb::run {

struct RouteTimes {
    QString timesPath;      // where the times were looked for
    bool hasTimes = false;  // a times file was there (it may still hold no good trip)
    timetable::TripTable table;
    timetable::ServiceCalendar calendar;
    QStringList problems;  // the readers' messages: lines skipped, trips refused
};

// fareDataDir is the folder of the fare data (the options' setting), routeText the route digits
// as entered, rows the rows of its fare data.
RouteTimes loadRouteTimes(const QString& fareDataDir, const QString& routeText, int rows);

// A trip as the run page lists it.
struct TripChoice {
    int index = 0;  // into RouteTimes::table.trips
    bool runsToday = false;
    bool next = false;     // the next trip from now
    QStringList services;  // the services it runs under: more than one for a trip listed once
    QStringList tripIds;   // and the trips it stands for
};

// The trips by departure time from now: the next one that runs today first, then those after it,
// then the earlier ones of the day.
std::vector<TripChoice> tripsFromNow(const RouteTimes& times, const QDateTime& now);

// The same list, with each trip once: trips at the same times to the same place under several
// services (a weekday trip and the same one at weekends) are one choice, the one that runs on the
// date of `at` when there is one, with all their services.
std::vector<TripChoice> tripsOnDate(const RouteTimes& times, const QDateTime& at);

}  // namespace fb::run
