// gpsd's JSON reports as a daemon sends them, and what is no report.

#include "position/GpsdReport.h"

#include <gtest/gtest.h>

namespace fb::position {
namespace {

// The table pairs one line of gpsd output with what the parser must make of it; the checks after
// the loop cover fields that the table has no column for.
TEST(GpsdReport, ATpvWithAFixIsAFixAndOthersAreNot) {
    struct Case {
        const char* line;
        const char* kind;
        // These two differ: a TPV with mode 1, or with latitude 142.33, still yields a fix, but
        // one that is not valid.
        bool fix, valid;
        // In metres, with -1 for unknown. When only epx 4.0 and epy 6.0 are given, the larger,
        // 6.0, is expected.
        double accuracy;
    };
    const Case cases[] = {
        {R"({"class":"TPV","device":"/dev/pts/1","mode":3,"time":"2027-01-04T12:00:00.000Z","lat":42.33,"lon":140.93,"speed":8.5,"track":84.4,"eph":12.5})",
         "TPV", true, true, 12.5},
        {R"({"class":"TPV","mode":2,"lat":42.33,"lon":140.93,"epx":4.0,"epy":6.0})", "TPV", true, true, 6.0},
        {R"({"class":"TPV","mode":1,"time":"2027-01-04T12:00:00.000Z"})", "TPV", true, false, -1},
        {R"({"class":"TPV","mode":3,"lat":142.33,"lon":140.93})", "TPV", true, false, -1},
        {R"({"class":"VERSION","release":"3.22","proto_major":3,"proto_minor":14})", "VERSION", false, false, -1},
        {R"({"class":"SKY","satellites":[]})", "SKY", false, false, -1},
        {"not json", "", false, false, -1},
        {"[1,2,3]", "", false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const GpsdReport r = parseGpsdLine(c.line);
        EXPECT_EQ(r.kind, QByteArray(c.kind));
        // Must stop the test on a mismatch, since the lines below dereference the optional.
        ASSERT_EQ(r.fix.has_value(), c.fix);
        if (!c.fix) continue;
        EXPECT_EQ(r.fix->valid, c.valid);
        EXPECT_DOUBLE_EQ(r.fix->accuracyM, c.accuracy);
    }
    // Row 0 passed the loop's assertion, so its fix is present here.
    const GpsdReport full = parseGpsdLine(cases[0].line);
    EXPECT_DOUBLE_EQ(full.fix->speedMps, 8.5);
    EXPECT_DOUBLE_EQ(full.fix->courseDeg, 84.4);
    EXPECT_EQ(full.fix->timeMs, 1799064000000LL);
    EXPECT_TRUE(
        parseGpsdLine(R"({"class":"ERROR","message":"unrecognized"})").message.contains(QStringLiteral("unrec")));
    EXPECT_TRUE(parseGpsdLine(QByteArray(kMaxGpsdLineBytes + 1, ' ')).kind.isEmpty());
}

}  // namespace
}  // namespace fb::position
