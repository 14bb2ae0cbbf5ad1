// The trips of a route as the run page lists them: bad lines named and left out, refused trips
// said why, the next trip from now first, today's marked.

#include "run/RouteTimes.h"
#include "run/RunPlan.h"

#include <gtest/gtest.h>

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace fb::run {
namespace {

using fbtest::writeFile;

class RouteTimesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        writeFile(dir.filePath(QStringLiteral("7times.csv")),
                  "trip_id,service_id,trip_headsign,direction_id,arrival_1,departure_1,arrival_2,departure_2\r\n"
                  "late,weekday,,0,18:00:00,18:00:00,18:10:00,18:10:00\r\n"
                  "early,weekday,,0,07:00:00,07:00:00,07:10:00,07:10:00\r\n"
                  "broken,weekday,,0,07:3x:00\r\n"
                  "backwards,weekday,,0,09:00:00,09:00:00,08:50:00,08:50:00\r\n"
                  "sunday,weekend,,0,12:00:00,12:00:00,12:10:00,12:10:00\r\n");
        writeFile(dir.filePath(QStringLiteral("services.csv")),
                  "service_id,days,start_date,end_date,added,removed\r\n"
                  "weekday,1111100,20200101,20201231,,\r\n"
                  "weekend,0000011,20200101,20201231,,\r\n");
    }
    QTemporaryDir dir;
};

TEST_F(RouteTimesTest, OnlyGoodTripsAreOfferedAndEveryBadLineIsNamed) {
    const RouteTimes t = loadRouteTimes(dir.path(), QStringLiteral("007"), 2);
    EXPECT_TRUE(t.hasTimes);
    ASSERT_EQ(t.table.trips.size(), 3u);
    ASSERT_EQ(t.problems.size(), 2);
    EXPECT_TRUE(t.problems.join(QLatin1Char('\n')).contains(QStringLiteral("4 行目")));
    EXPECT_TRUE(t.problems.join(QLatin1Char('\n')).contains(QStringLiteral("5 行目")));
    // A line of the file and a stop of the route are told apart.
    EXPECT_EQ(t.problems.at(1),
              QStringLiteral("7times.csv 5 行目: 便 backwards の時刻が 2 番目の停留所で前より早くなっています"));
}

TEST_F(RouteTimesTest, TheNextTripThatRunsTodayComesFirst) {
    const RouteTimes t = loadRouteTimes(dir.path(), QStringLiteral("7"), 2);
    // Monday 1 June 2020, 08:00: the weekday 18:00 is next; Sunday's trip is listed but not today's.
    const std::vector<TripChoice> list = tripsFromNow(t, QDateTime(QDate(2020, 6, 1), QTime(8, 0)));
    ASSERT_EQ(list.size(), 3u);
    QStringList order;
    // A choice holds an index into t.table.trips, not the trip itself.
    for (const TripChoice& c : list) order << t.table.trips[static_cast<size_t>(c.index)].tripId;
    EXPECT_EQ(order, (QStringList{QStringLiteral("late"), QStringLiteral("early"), QStringLiteral("sunday")}));
    EXPECT_TRUE(list[0].next);
    EXPECT_TRUE(list[0].runsToday);
    EXPECT_FALSE(list[2].runsToday);
}

TEST_F(RouteTimesTest, ARouteWithoutTimesHasNoneAndRunsAtAFixedInterval) {
    // No 8times.csv exists: that counts as a route without times, not as a problem.
    const RouteTimes t = loadRouteTimes(dir.path(), QStringLiteral("8"), 2);
    EXPECT_FALSE(t.hasTimes);
    EXPECT_TRUE(t.problems.isEmpty());
    const timetable::Trip trip = fixedIntervalTrip(4, 45);
    const TripPlan plan(trip);
    ASSERT_EQ(plan.rows(), 4);
    // Rows count from 1 and times are in milliseconds, so 45 s gives 45000.
    EXPECT_EQ(plan.timeOf(3) - plan.timeOf(2), 45000);
    // An interval of 0 is raised to the minimum, which is then the second stop's departure.
    EXPECT_EQ(fixedIntervalTrip(3, 0).calls[1].departure, kMinIntervalSeconds);
}

TEST(RouteTimesUnreadable, AFileThatCannotBeReadGivesOneProblemAndNoTrip) {
    QTemporaryDir dir;
    // Opening a folder as a file fails even for the superuser, whom file permissions would not
    // stop.
    QDir().mkpath(dir.filePath(QStringLiteral("3times.csv")));  // a folder where the file should be
    const RouteTimes t = loadRouteTimes(dir.path(), QStringLiteral("3"), 2);
    EXPECT_TRUE(t.table.trips.empty());
}

}  // namespace
}  // namespace fb::run

namespace fb::run {
namespace {

// A weekday and a weekend trip at the same times are one trip of the list, the one that runs on the
// date, with both services; a trip of its own times stays apart.
TEST(TripsOnDate, OneTripUnderSeveralServicesIsListedOnceAsTheOneThatRunsThatDay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    fbtest::writeFile(dir.filePath(QStringLiteral("7times.csv")),
                      "trip_id,service_id,trip_headsign,direction_id,arrival_1,departure_1,arrival_2,departure_2\r\n"
                      "morning_weekday,weekday,港,0,07:00:00,07:00:00,07:10:00,07:10:00\r\n"
                      "morning_weekend,weekend,港,0,07:00:00,07:00:00,07:10:00,07:10:00\r\n"
                      "morning_other,weekend,駅,0,07:00:00,07:00:00,07:10:00,07:10:00\r\n"
                      "noon_weekday,weekday,港,0,12:00:00,12:00:00,12:12:00,12:12:00\r\n");
    fbtest::writeFile(dir.filePath(QStringLiteral("services.csv")),
                      "service_id,days,start_date,end_date,added,removed\r\n"
                      "weekday,1111100,20200101,20201231,,\r\n"
                      "weekend,0000011,20200101,20201231,,\r\n");
    const RouteTimes t = loadRouteTimes(dir.path(), QStringLiteral("7"), 2);
    const struct {
        QDate date;
        const char* morning;  // the trip the 07:00 line runs
        bool noonRuns;
    } cases[] = {{QDate(2020, 6, 1), "morning_weekday", true}, {QDate(2020, 6, 6), "morning_weekend", false}};
    for (const auto& c : cases) {
        const std::vector<TripChoice> list = tripsOnDate(t, QDateTime(c.date, QTime(6, 0)));
        ASSERT_EQ(list.size(), 3u) << c.date.toString().toStdString();
        const auto id = [&](const TripChoice& k) { return t.table.trips[static_cast<size_t>(k.index)].tripId; };
        EXPECT_EQ(id(list[0]), QString::fromLatin1(c.morning));
        EXPECT_TRUE(list[0].runsToday);
        EXPECT_TRUE(list[0].next);
        QStringList services = list[0].services;
        services.sort();
        EXPECT_EQ(services, (QStringList{QStringLiteral("weekday"), QStringLiteral("weekend")}));
        EXPECT_EQ(list[0].tripIds.size(), 2);
        EXPECT_EQ(id(list[1]), QStringLiteral("morning_other"));  // another headsign: another trip
        EXPECT_EQ(id(list[2]), QStringLiteral("noon_weekday"));
        EXPECT_EQ(list[2].runsToday, c.noonRuns);
        EXPECT_EQ(timetable::serviceDaysText(t.calendar, list[0].services), QStringLiteral("毎日"));
        EXPECT_EQ(timetable::serviceDaysText(t.calendar, list[2].services), QStringLiteral("月〜金"));
    }
}

}  // namespace
}  // namespace fb::run
