// The trips of an imported route and the days of their services, as the timetable run reads
// them: bad lines named and skipped, trips that go backwards or skip a row refused, trips by first
// departure, the service days, and the next trip from a time.

#include "timetable/FeedValidity.h"
#include "timetable/ServiceCalendar.h"
#include "timetable/TripTimes.h"

#include <gtest/gtest.h>

#include "support/QtPrint.h"

using namespace fb::timetable;

namespace {

const QByteArray kHeader =
    "trip_id,service_id,trip_headsign,direction_id,arrival_1,departure_1,arrival_2,departure_2,arrival_3,departure_3\n";

TEST(TripTime, ReadsAndWritesTimesPastMidnightAsGtfsDoes) {
    struct Case {
        const char* text;
        int seconds;  // -1: not a time
    };
    // Hours may pass 24 because they count from the start of the service day: 25:10:00 is 90600
    // seconds. The hour may have one digit, but minutes and seconds need two and must stay below
    // 60. Outer spaces are ignored, while a sign or an hour of 241 is refused.
    const Case cases[] = {
        {"08:05:09", 8 * 3600 + 5 * 60 + 9},
        {"8:05:09", 8 * 3600 + 5 * 60 + 9},
        {"25:10:00", 25 * 3600 + 600},
        {" 07:00:00 ", 7 * 3600},
        {"08:60:00", -1},
        {"08:00", -1},
        {"8:5:9", -1},
        {"-1:00:00", -1},
        {"", -1},
        {"241:00:00", -1},
    };
    for (const Case& c : cases) {
        // A refused text becomes -1, which no accepted time can equal since negative times are
        // refused too.
        const std::optional<int> t = parseTime(QString::fromLatin1(c.text));
        EXPECT_EQ(t.value_or(-1), c.seconds) << c.text;
    }
    // Writing keeps the hour above 24 instead of wrapping it to 01:10:00, so the time stays on its
    // service day.
    EXPECT_EQ(formatTime(25 * 3600 + 600), QStringLiteral("25:10:00"));
    EXPECT_EQ(formatTime(7 * 3600 + 5), QStringLiteral("07:00:05"));
    EXPECT_EQ(tripFileName(12), QStringLiteral("12times.csv"));
}

TEST(TripFile, OffersTheGoodTripsByFirstDepartureAndNamesEveryOtherLine) {
    // The byte order mark has to be skipped, or it would become part of the first column's name.
    // The rows mix three good trips with one kind of mistake each, and a blank line and a line of
    // bare commas that must pass without a message.
    const QByteArray text = "\xEF\xBB\xBF" + kHeader +
                            "LATE,W,駅前,0,09:00:00,09:00:00,09:05:00,09:06:00,09:10:00,09:10:00\n"
                            "EARLY,W,\"駅前, 北口\",0,07:00:00,07:00:00,07:05:00,07:05:00,07:10:00,07:10:00\n"
                            "BACK,W,,0,08:00:00,08:00:00,07:59:00,07:59:00,08:10:00,08:10:00\n"
                            "DWELL,W,,0,08:00:00,08:00:00,08:05:00,08:04:00,08:10:00,08:10:00\n"
                            "GAP,W,,0,08:00:00,08:00:00,,,08:10:00,08:10:00\n"
                            "SHORT,W,,0,08:00:00,08:00:00\n"
                            "BAD,W,,0,08:00:00,08:00:00,8時,08:05:00,08:10:00,08:10:00\n"
                            ",W,,0,08:00:00,08:00:00,08:05:00,08:05:00,08:10:00,08:10:00\n"
                            "EARLY,W,,0,06:00:00,06:00:00,06:05:00,06:05:00,06:10:00,06:10:00\n"
                            "\n,,,\n"
                            "NIGHT,S,,1,24:50:00,24:50:00,25:05:00,25:05:00,25:10:00,25:10:00,,\n";
    const TripTable t = readTrips(text, 3);
    // Counts the stops per trip, not the trips: three here, although three trips happen to remain
    // as well.
    EXPECT_EQ(t.rows, 3);
    QStringList order;
    for (const Trip& trip : t.trips) order << trip.tripId;
    // The order follows the first departures 07:00, 09:00 and 24:50, not the order in the file.
    // The second EARLY leaves at 06:00 but is refused, so the first row with an id keeps it.
    EXPECT_EQ(order, (QStringList{QStringLiteral("EARLY"), QStringLiteral("LATE"), QStringLiteral("NIGHT")}));
    EXPECT_EQ(t.trips[0].headsign, QStringLiteral("駅前, 北口"));
    // The surplus empty fields at the end of this row do no harm, and its last departure stays at
    // 90600 seconds.
    EXPECT_EQ(t.trips[2].calls[2].departure, 25 * 3600 + 600);
    // The messages come in file order, though the trips are sorted. DWELL shows that the
    // comparison also runs within a stop: it arrives at 08:05 and leaves at 08:04. A row that ends
    // early is reported like an empty field, by the first stop without times.
    EXPECT_EQ(t.problems, (QStringList{
                              QStringLiteral("4 行目: 便 BACK の時刻が 2 番目の停留所で前より早くなっています"),
                              QStringLiteral("5 行目: 便 DWELL の時刻が 2 番目の停留所で前より早くなっています"),
                              QStringLiteral("6 行目: 便 GAP には 2 番目の停留所の時刻がありません"),
                              QStringLiteral("7 行目: 便 SHORT には 2 番目の停留所の時刻がありません"),
                              QStringLiteral("8 行目: 便 BAD の 2 番目の停留所の時刻「8時」は時刻ではありません"),
                              QStringLiteral("9 行目: trip_id がありません"),
                              QStringLiteral("10 行目: 便 EARLY はこの前の行にもあります"),
                          }));
}

TEST(TripFile, AHeaderOfAnotherFileOrOtherRowsOffersNothing) {
    struct Case {
        QByteArray text;
        int rows;
        QString problem;
    };
    // A row count of -1 accepts whatever number of stops the header has, while 5 demands exactly
    // that many. A wrong header or count refuses the whole file with one message, even when the
    // rows below it are good. An open quote ends the reading at its line.
    const Case cases[] = {
        {"trip_id,service_id\nT,W\n", -1, QStringLiteral("1 行目: 見出しが便の時刻表のものではありません")},
        {kHeader + "T,W,,0,08:00:00,08:00:00,08:05:00,08:05:00,08:10:00,08:10:00\n", 5,
         QStringLiteral("1 行目: 時刻は 3 停留所分ありますが、運賃データの停留所は 5 です")},
        {QByteArray(), -1, QStringLiteral("見出し行がありません")},
        {kHeader + "T,\"W\n", -1, QStringLiteral("2 行目: 引用符が閉じていません (ここから後は読んでいません)")},
    };
    for (const Case& c : cases) {
        const TripTable t = readTrips(c.text, c.rows);
        EXPECT_TRUE(t.trips.empty());
        EXPECT_EQ(t.problems, QStringList{c.problem});
    }
}

TEST(TripFile, WhatIsWrittenReadsBack) {
    TripFileWriter w(2);
    // The first trip waits 30 seconds at its first stop, so a writer that mixed up arrivals and
    // departures would be noticed. The second starts at 24:10 to carry hours past midnight through
    // the file.
    const int a1[] = {8 * 3600, 8 * 3600 + 300}, d1[] = {8 * 3600 + 30, 8 * 3600 + 300};
    const int a2[] = {24 * 3600 + 600, 25 * 3600}, d2[] = {24 * 3600 + 600, 25 * 3600};
    // The comma in the id and the quotes in the headsign would break the row unless they are
    // quoted and doubled on writing.
    w.add(QStringLiteral("T,1"), QStringLiteral("平日"), QStringLiteral("\"駅\"行"), QStringLiteral("0"), a1, d1);
    w.add(QStringLiteral("T2"), QStringLiteral("休日"), QString(), QString(), a2, d2);
    const TripTable t = readTrips(w.bytes(), 2);
    // Fatal, together with the size check, because the trips are indexed below.
    ASSERT_TRUE(t.problems.isEmpty()) << t.problems.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(t.trips.size(), 2u);
    EXPECT_EQ(t.trips[0].tripId, QStringLiteral("T,1"));
    EXPECT_EQ(t.trips[0].headsign, QStringLiteral("\"駅\"行"));
    EXPECT_EQ(t.trips[0].calls[0].departure, 8 * 3600 + 30);
    EXPECT_EQ(t.trips[1].calls[1].arrival, 25 * 3600);
}

// Shared by the service day and next trip tests. It also checks that one bad row is reported while
// the others stay usable. The days run from Monday to Sunday, so 1111100 is Monday to Friday, and
// the added and removed dates are separated by spaces.
ServiceCalendar calendar() {
    const QByteArray text =
        "service_id,days,start_date,end_date,added,removed\n"
        "weekday,1111100,20240401,20250331,,20240429 20240503\n"
        "weekend,0000011,20240401,20250331,20240429 20240503,\n"
        "festival,0000000,,,20240801,\n"
        "broken,11,20240401,20250331,,\n";
    const CalendarRead r = readServices(text);
    EXPECT_EQ(r.problems, QStringList{QStringLiteral("5 行目: days「11」は 0 と 1 の 7 文字ではありません")});
    return r.calendar;
}

TEST(ServiceDays, AServiceRunsOnItsWeekdaysInItsRangeWithDatesAddedAndRemoved) {
    const ServiceCalendar c = calendar();
    struct Case {
        const char* service;
        QDate date;
        bool runs;
    };
    // Added and removed dates outrank the weekday pattern. A service without weekdays and range
    // runs on its added dates alone. A service whose row was refused answers like an unknown one:
    // it does not run.
    const Case cases[] = {
        {"weekday", QDate(2024, 4, 26), true},   // a Friday
        {"weekday", QDate(2024, 4, 27), false},  // a Saturday
        {"weekday", QDate(2024, 4, 29), false},  // a holiday Monday, removed
        {"weekend", QDate(2024, 4, 29), true},   // added
        {"weekday", QDate(2025, 4, 1), false},   // past the range
        {"weekday", QDate(2024, 3, 29), false},  // before it
        {"festival", QDate(2024, 8, 1), true},  {"festival", QDate(2024, 8, 2), false},
        {"broken", QDate(2024, 4, 26), false},  {"unknown", QDate(2024, 4, 26), false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.runsOn(QString::fromLatin1(k.service), k.date), k.runs)
            << k.service << " " << k.date.toString().toStdString();
    // What is written comes from the services that were accepted, so reading it back must give no
    // message. The date asked for next is a Friday, on which the weekend service runs only through
    // its added date.
    const CalendarRead back = readServices(writeServices(c.services()));
    EXPECT_TRUE(back.problems.isEmpty());
    EXPECT_TRUE(back.calendar.runsOn(QStringLiteral("weekend"), QDate(2024, 5, 3)));
}

TEST(NextTrip, TheFirstTripLeavingFromARowAtOrAfterATimeOnADayItRuns) {
    const QByteArray text = kHeader +
                            "W1,weekday,,0,07:00:00,07:00:00,07:05:00,07:05:00,07:10:00,07:10:00\n"
                            "W2,weekday,,0,08:00:00,08:00:00,08:05:00,08:05:00,08:10:00,08:10:00\n"
                            "E1,weekend,,0,07:30:00,07:30:00,07:35:00,07:35:00,07:40:00,07:40:00\n"
                            "N1,weekday,,0,24:20:00,24:20:00,24:30:00,24:30:00,24:40:00,24:40:00\n";
    const TripTable t = readTrips(text, 3);
    const ServiceCalendar c = calendar();
    // Both the time asked for and the departure expected count from midnight of the date asked
    // for, and rows count from 0. The service date can lie a day earlier.
    struct Case {
        QDate date;
        int seconds, row;
        const char* trip;  // null: none
        QDate serviceDate;
        int departure;
    };
    const QDate fri(2024, 4, 26), sat(2024, 4, 27), holiday(2024, 4, 29), tue(2024, 4, 30);
    // The time asked for is included: 07:00:00 still catches W1, one second later gives W2. N1
    // leaves at 24:20 on Friday, which is 87600 - 86400 = 1200 seconds into Saturday, so the
    // search has to look at the day before too. Late on Saturday morning nothing is left: E1 went
    // at 07:30, and the weekday trips do not run.
    const Case cases[] = {
        {fri, 6 * 3600, 0, "W1", fri, 7 * 3600},
        {fri, 7 * 3600, 0, "W1", fri, 7 * 3600},
        {fri, 7 * 3600 + 1, 0, "W2", fri, 8 * 3600},
        {fri, 7 * 3600 + 6 * 60, 1, "W2", fri, 8 * 3600 + 300},  // from the second row
        {holiday, 7 * 3600, 0, "E1", holiday, 7 * 3600 + 1800},  // the weekend service runs
        {sat, 10 * 60, 0, "N1", fri, 20 * 60},                   // Friday's trip past midnight
        {sat, 9 * 3600, 0, nullptr, {}, 0},
        {tue, 0, 0, "W1", tue, 7 * 3600},  // Monday's service was removed
    };
    for (const Case& k : cases) {
        const NextTrip n = nextTrip(t, c, k.date, k.seconds, k.row);
        if (!k.trip) {
            EXPECT_EQ(n.trip, nullptr);
            // There is no trip to look into, so the checks below would read through a null
            // pointer.
            continue;
        }
        ASSERT_NE(n.trip, nullptr) << k.trip;
        EXPECT_EQ(n.trip->tripId, QString::fromLatin1(k.trip));
        EXPECT_EQ(n.serviceDate, k.serviceDate) << k.trip;
        EXPECT_EQ(n.departure, k.departure) << k.trip;
    }
}

}  // namespace

namespace {

TEST(ServiceDays, SaidAsATimetableSaysThem) {
    // The removed date must not show in the text: this service is still said to run Monday to
    // Friday. The weekend service below has an added date instead, and that one is mentioned.
    Service weekday{QStringLiteral("weekday"),
                    {true, true, true, true, true, false, false},
                    QDate(2020, 4, 1),
                    QDate(2021, 4, 1),
                    {},
                    {QDate(2020, 4, 29)}};
    Service weekend{QStringLiteral("weekend"), {false, false, false, false, false, true, true},
                    QDate(2020, 4, 1),         QDate(2021, 4, 1),
                    {QDate(2020, 4, 29)},      {}};
    Service odd{QStringLiteral("odd"),
                {true, false, true, false, true, false, false},
                QDate(2020, 4, 1),
                QDate(2021, 4, 1),
                {},
                {}};
    Service dates{QStringLiteral("festival"), {}, {}, {}, {QDate(2020, 8, 1), QDate(2020, 8, 2)}, {}};
    // The ids of a case are combined before they are worded. Weekday and weekend together cover
    // the seven days and become 毎日, without a word on the added date. Monday, Wednesday and Friday
    // have gaps and are listed singly, and an id the calendar does not know is printed as it is.
    const ServiceCalendar cal({weekday, weekend, odd, dates});
    const struct {
        QStringList ids;
        const char* text;
    } cases[] = {
        {{QStringLiteral("weekday")}, "月〜金"},
        {{QStringLiteral("weekend")}, "土日・ほか指定日"},
        {{QStringLiteral("weekday"), QStringLiteral("weekend")}, "毎日"},
        {{QStringLiteral("odd")}, "月水金"},
        {{QStringLiteral("festival")}, "指定日のみ"},
        {{QStringLiteral("nowhere")}, "nowhere"},
        {{QStringLiteral("odd"), QStringLiteral("nowhere")}, "月水金・nowhere"},
    };
    for (const auto& c : cases) EXPECT_EQ(serviceDaysText(cal, c.ids), QString::fromUtf8(c.text)) << c.text;
}

TEST(FeedValidity, ThePublishersDatesElseTheCalendarsRangeAndWhatTheyMeanOnADay) {
    // The publisher's file as the import writes it reads back; damaged or backwards dates say nothing.
    FeedValidity v;
    v.from = QDate(2020, 4, 1);
    v.to = QDate(2021, 4, 1);
    v.version = QStringLiteral("DUMMY_VERSION");
    const FeedValidity back = readFeedInfo(writeFeedInfo(v));
    EXPECT_EQ(back.from, v.from);
    EXPECT_EQ(back.to, v.to);
    EXPECT_EQ(back.version, v.version);
    EXPECT_TRUE(back.fromFeedInfo);
    // In order: no text, a header without a row, a damaged start date, an end before the start,
    // and an open quote. In each case the validity must come out as unknown, not half filled in.
    for (const char* bad : {"", "feed_start_date,feed_end_date\r\n", "feed_start_date,feed_end_date\r\n2021x401,\r\n",
                            "feed_start_date,feed_end_date\r\n20210401,20200401\r\n", "\"open"})
        EXPECT_FALSE(readFeedInfo(QByteArray(bad)).known()) << bad;
    EXPECT_EQ(readFeedInfo(writeFeedInfo({})).known(), false);  // a feed without feed_info.txt

    // The calendar's range: weekday services and added dates, not a service of no day.
    Service weekday{QStringLiteral("weekday"),
                    {true, true, true, true, true, false, false},
                    QDate(2020, 4, 1),
                    QDate(2021, 3, 31),
                    {},
                    {}};
    // This range is much wider than the others but has no weekday and no added date, so it must
    // not stretch the result to 2019 or 2030.
    Service none{QStringLiteral("none"), {}, QDate(2019, 1, 1), QDate(2030, 1, 1), {}, {}};
    // An added date counts without a range of its own. It lies after the weekday service's last
    // day and so moves the end from March 31 to May 5.
    Service extra{QStringLiteral("extra"), {}, {}, {}, {QDate(2021, 5, 5)}, {}};
    const FeedValidity range = calendarRange(ServiceCalendar({weekday, none, extra}));
    EXPECT_EQ(range.from, QDate(2020, 4, 1));
    EXPECT_EQ(range.to, QDate(2021, 5, 5));
    EXPECT_FALSE(range.fromFeedInfo);
    EXPECT_FALSE(calendarRange(ServiceCalendar()).known());

    // These days are held against the publisher's dates in v, not against the calendar range. Both
    // end days belong to the valid time, and the day before the first is already NotYet.
    const struct {
        QDate day;
        ValidityState state;
        const char* text;
    } days[] = {
        {QDate(2020, 3, 31), ValidityState::NotYet, "2020/04/01〜2021/04/01(まだ始まっていません)"},
        {QDate(2020, 4, 1), ValidityState::Valid, "2020/04/01〜2021/04/01"},
        {QDate(2021, 4, 1), ValidityState::Valid, "2020/04/01〜2021/04/01"},
        {QDate(2027, 1, 4), ValidityState::Expired, "2020/04/01〜2021/04/01(期限切れ)"},
    };
    for (const auto& d : days) {
        EXPECT_EQ(validityOn(v, d.day), d.state);
        EXPECT_EQ(validityText(v, d.day), QString::fromUtf8(d.text));
        // The warning is empty exactly when the state is Valid, so a feed that has not started yet
        // gets one as well as an expired one.
        EXPECT_EQ(validityWarning(v, d.day).isEmpty(), d.state == ValidityState::Valid);
    }
    EXPECT_TRUE(validityWarning(v, QDate(2027, 1, 4)).contains(QStringLiteral("2021/04/01 で終わっています")));
    // Without dates there is neither a judgement nor a text, which keeps a feed of unknown
    // validity apart from an expired one.
    EXPECT_EQ(validityOn({}, QDate(2027, 1, 4)), ValidityState::Unknown);
    EXPECT_TRUE(validityText({}, QDate(2027, 1, 4)).isEmpty());
}

}  // namespace
