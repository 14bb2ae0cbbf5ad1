// Recorded tracks as receivers and loggers write them, and as damage leaves them.

#include "position/TrackFile.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>

namespace fb::position {
namespace {

// A sentence with its checksum.
QByteArray s(const QByteArray& body) {
    // The checksum covers only the text between "$" and "*". It is written as two upper-case hex
    // digits, so a value of 7 has to be padded to "07".
    return "$" + body + "*" + QByteArray::number(nmeaChecksum(body), 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// Milliseconds since 1970 in UTC, so expected times do not shift with the time zone of the machine
// running the tests.
qint64 utc(int y, int mo, int d, int h, int mi, int sec, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, sec, ms), Qt::UTC).toMSecsSinceEpoch();
}

// Each row is a whole log whose sentences must merge into a single fix, with fields that one
// sentence lacks filled in from another.
TEST(Nmea, SentencesOfOneTimeMakeOneFixFromAnyTalker) {
    struct Case {
        const char* name;
        QByteArray log;
        size_t fixes;
        // Degrees, metres per second and metres; -1 means the log did not give the value. NMEA
        // packs degrees and minutes together, so 4219.944 is 42 + 19.944 / 60, and south or west
        // makes it negative. RMC speed is in knots, hence 10.0 * 1852 / 3600. In the VTG row the
        // 36.0 km/h field decides, giving 10.0 m/s.
        double lat, lon, speed, accuracy;
        // Without a date the time counts from the epoch: 010203.5 is 3600 + 120 + 3.5 seconds, or
        // 3723500 ms.
        qint64 time;
    };
    const Case cases[] = {
        {"RMC and GGA",
         s("GPRMC,123519.00,A,4219.944,N,14056.204,E,10.0,84.4,040127,,,A") +
             s("GPGGA,123519.00,4219.944,N,14056.204,E,1,08,2.0,10.0,M,30.0,M,,"),
         1, 42 + 19.944 / 60, 140 + 56.204 / 60, 10.0 * 1852 / 3600, 2.0 * kMetresPerHdop, utc(2027, 1, 4, 12, 35, 19)},
        {"GN talker, southern and western", s("GNRMC,000001,A,3351.000,S,15112.000,W,0,,010203,,,A"), 1,
         -(33 + 51.0 / 60), -(151 + 12.0 / 60), 0, -1, utc(2003, 2, 1, 0, 0, 1)},
        {"GGA alone counts from day 0", s("GLGGA,010203.5,4219.944,N,14056.204,E,1,08,1.0,10.0,M,30.0,M,,"), 1,
         42 + 19.944 / 60, 140 + 56.204 / 60, -1, kMetresPerHdop, 3723500},
        {"GSA gives the accuracy, VTG the speed",
         s("GPGGA,123519,4219.944,N,14056.204,E,1,08,,10.0,M,30.0,M,,") +
             s("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1") + s("GPVTG,84.4,T,,M,10.0,N,36.0,K,A"),
         1, 42 + 19.944 / 60, 140 + 56.204 / 60, 10.0, 1.3 * kMetresPerHdop, 12 * 3600000LL + 35 * 60000 + 19000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TrackRead r = readNmea(c.log);
        ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        EXPECT_EQ(r.skipped, 0);
        // Has to be an assertion, because fixes[0] is read next.
        ASSERT_EQ(r.fixes.size(), c.fixes);
        const Fix& f = r.fixes[0];
        EXPECT_TRUE(f.valid);
        EXPECT_NEAR(f.lat, c.lat, 1e-9);
        EXPECT_NEAR(f.lon, c.lon, 1e-9);
        EXPECT_NEAR(f.speedMps, c.speed, 1e-9);
        EXPECT_NEAR(f.accuracyM, c.accuracy, 1e-9);
        EXPECT_EQ(f.timeMs, c.time);
    }
}

TEST(Nmea, DamagedLinesArePassedOverAndCounted) {
    // Every damaged line carries a different time from this one, so a line wrongly accepted would
    // show up as a second fix instead of merging into the first.
    const QByteArray good = s("GPRMC,120000,A,4219.944,N,14056.204,E,0,,040127,,,A");
    // Rows built with s() have a correct checksum, so they can only be refused for their contents.
    // The last row passes its length, 12, because it begins with a zero byte, where a plain C
    // string would end.
    const QByteArray cases[] = {
        "$GPRMC,120001,A,4219.944,N,14056.204,E,0,,040127,,,A*00\r\n",  // wrong checksum
        s("GPRMC,120001,A,9119.944,N,14056.204,E,0,,040127,,,A"),       // latitude beyond the pole
        s("GPRMC,120001,A,4261.000,N,14056.204,E,0,,040127,,,A"),       // 61 minutes
        s("GPRMC,250001,A,4219.944,N,14056.204,E,0,,040127,,,A"),       // hour 25
        s("GPRMC,120001,A,4219.944,X,14056.204,E,0,,040127,,,A"),       // no hemisphere
        s("GPRMC,120001,A"),                                            // cut short
        "$GPRMC," + QByteArray(200, '1') + "\r\n",                      // too long
        QByteArray("\x00\xff garbage\r\n", 12),
    };
    for (const QByteArray& bad : cases) {
        SCOPED_TRACE(bad.toStdString());
        const TrackRead r = readNmea(good + bad);
        EXPECT_EQ(r.fixes.size(), 1u);
        // One bad line counts once and is not an error for the file as long as a good fix remains.
        EXPECT_EQ(r.skipped, 1);
        EXPECT_TRUE(r.error.isEmpty());
    }
}

TEST(Nmea, AReceiverWithoutPositionAndAMidnightWithoutDates) {
    // "V": the receiver has no position; the fix is there (its time counts) but not valid.
    const TrackRead none = readNmea(s("GPRMC,120000,V,,,,,,,040127,,,N"));
    ASSERT_EQ(none.fixes.size(), 1u);
    EXPECT_FALSE(none.fixes[0].valid);
    // An error can come together with fixes: a log with no valid position at all reports one,
    // though the fix is still returned.
    EXPECT_FALSE(none.error.isEmpty());
    // Past midnight in a log of GGA alone the day goes on.
    const TrackRead night = readNmea(s("GPGGA,235959,4219.944,N,14056.204,E,1,08,1.0,10.0,M,30.0,M,,") +
                                     s("GPGGA,000000,4219.944,N,14056.204,E,1,08,1.0,10.0,M,30.0,M,,"));
    ASSERT_EQ(night.fixes.size(), 2u);
    // 23:59:59 is 86399000 ms and the next midnight must become 86400000; starting again at 0
    // would send time backwards by almost a day.
    EXPECT_EQ(night.fixes[1].timeMs - night.fixes[0].timeMs, 1000);
    // The same time of day on another date is another fix, not the same one.
    const TrackRead days = readNmea(s("GPRMC,120000,A,4219.944,N,14056.204,E,0,,040127,,,A") +
                                    s("GPRMC,120000,A,4219.954,N,14056.204,E,0,,050127,,,A"));
    ASSERT_EQ(days.fixes.size(), 2u);
    EXPECT_EQ(days.fixes[1].timeMs - days.fixes[0].timeMs, 24 * 3600 * 1000LL);
}

TEST(Nmea, WrittenFixesReadBackAsTheyWere) {
    std::vector<Fix> fixes;
    for (int i = 0; i < 3; ++i) {
        Fix f;
        // Starting two seconds before midnight puts the third fix at 00:00:00 on 5 January, so the
        // written date has to change along with the time.
        f.timeMs = utc(2027, 1, 4, 23, 59, 58) + i * 1000;
        f.lat = 42.3324005 + i * 1e-4;
        // West of Greenwich, so the sign must survive being written as a hemisphere letter.
        f.lon = -140.936739;
        f.accuracyM = 20;
        f.speedMps = 8.5;
        f.courseDeg = 84.4;
        f.valid = true;
        fixes.push_back(f);
    }
    const TrackRead r = readNmea(writeNmea(fixes));
    ASSERT_EQ(r.fixes.size(), fixes.size());
    for (size_t i = 0; i < fixes.size(); ++i) {
        EXPECT_EQ(r.fixes[i].timeMs, fixes[i].timeMs);
        EXPECT_NEAR(r.fixes[i].lat, fixes[i].lat, 1e-6);  // five places of minutes: 2 cm
        EXPECT_NEAR(r.fixes[i].lon, fixes[i].lon, 1e-6);
        // Speed and accuracy get looser bounds than position, leaving room for rounding in the
        // written text.
        EXPECT_NEAR(r.fixes[i].speedMps, 8.5, 0.01);
        EXPECT_NEAR(r.fixes[i].accuracyM, 20, 0.3);
    }
}

TEST(Gpx, TrackPointsWithTimesInOrderAndEverythingElsePassedOver) {
    // Five points, the first two out of time order. The third has no time and the fourth lies at
    // latitude 95, so three remain.
    const QByteArray gpx = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="logger" xmlns="http://www.topografix.com/GPX/1/1">
 <trk><name>室蘭</name><trkseg>
  <trkpt lat="42.3324" lon="140.9367"><ele>12.5</ele><time>2027-01-04T12:00:01Z</time></trkpt>
  <trkpt lat="42.3325" lon="140.9368"><ele>13</ele><time>2027-01-04T12:00:00.500Z</time><hdop>2</hdop></trkpt>
  <trkpt lat="42.3326" lon="140.9369"><ele>13</ele></trkpt>
  <trkpt lat="95" lon="140.9369"><time>2027-01-04T12:00:02Z</time></trkpt>
  <trkpt lat="42.3327" lon="140.9370"><time>2027-01-04T12:00:03Z</time><extensions><speed>4.5</speed></extensions></trkpt>
 </trkseg></trk></gpx>)";
    const TrackRead r = readGpx(gpx);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    ASSERT_EQ(r.fixes.size(), 3u);
    EXPECT_EQ(r.skipped, 2);  // no time; latitude out of range
    // Fixes come out sorted by time: the second point in the file, at 12:00:00.500, is first here,
    // and its hdop of 2 gives the accuracy below.
    EXPECT_EQ(r.fixes[0].timeMs, utc(2027, 1, 4, 12, 0, 0, 500));
    EXPECT_NEAR(r.fixes[0].accuracyM, 2 * kMetresPerHdop, 1e-9);
    EXPECT_NEAR(r.fixes[1].lat, 42.3324, 1e-9);
    // A point without a speed gets a negative one, keeping unknown apart from standing still at 0.
    EXPECT_LT(r.fixes[1].speedMps, 0);
    EXPECT_NEAR(r.fixes[2].speedMps, 4.5, 1e-9);
    // readTrack has to recognise the format past a byte order mark and blanks. XML allows its
    // declaration only at the very start of a document, so these cannot simply be handed on to the
    // parser.
    EXPECT_EQ(readTrack("\xEF\xBB\xBF  \n" + gpx).fixes.size(), 3u);
}

TEST(Gpx, DamagedAndHostileFilesSaySoOrKeepWhatCameFirst) {
    // Cut off by a flat battery: the points before the cut are the track.
    const TrackRead cut = readGpx(
        "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"><time>2027-01-04T12:00:00Z</time></trkpt><trkpt lat=\"1.1\"");
    // The second point breaks off inside its tag and yields nothing, while the complete first one
    // is kept without an error.
    EXPECT_EQ(cut.fixes.size(), 1u);
    EXPECT_TRUE(cut.error.isEmpty());
    // In turn: GPX with no points, a document type whose entities nest so that b expands to four
    // copies of a, plain text, and a run of opening brackets. All go through readTrack, so
    // choosing the format is tested too.
    const QByteArray refused[] = {
        "<gpx></gpx>",
        "<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><gpx>&b;</gpx>",
        "not xml at all <",
        QByteArray(70, '<'),
    };
    for (const QByteArray& b : refused) {
        SCOPED_TRACE(b.toStdString());
        const TrackRead r = readTrack(b);
        // Refusal means both no fixes and a message, so a caller is never left with an empty track
        // and no reason.
        EXPECT_TRUE(r.fixes.empty());
        EXPECT_FALSE(r.error.isEmpty());
    }
}

TEST(TrackFile, AFileThatIsNotThereOrTooLargeSaysSo) {
    // Both checks look for a fragment of the Japanese message, so rewording those messages means
    // changing them here as well.
    EXPECT_TRUE(readTrackFile(QStringLiteral("/nonexistent/ride.nmea")).error.contains(QStringLiteral("開けません")));
    // One byte over the limit. Blank lines hold no fixes either, so matching the text is what
    // shows that size was the reason.
    EXPECT_TRUE(readNmea(QByteArray(kMaxTrackBytes + 1, '\n')).error.contains(QStringLiteral("大きすぎ")));
}

}  // namespace
}  // namespace fb::position
