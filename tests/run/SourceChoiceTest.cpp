// The forms of run/source, and what is none of them.

#include "run/RunSettings.h"
#include "run/SourceChoice.h"

#include <gtest/gtest.h>

namespace fb::run {
namespace {

TEST(SourceChoice, EachFormReadsAndWritesBackTheSame) {
    using K = SourceChoice::Kind;
    struct Case {
        const char* text;
        K kind;
        const char* host;
        int port;
        const char* path;
    };
    const Case cases[] = {
        {"timetable", K::Timetable, "127.0.0.1", kGpsdPort, ""},
        {"simulated", K::Simulated, "127.0.0.1", kGpsdPort, ""},
        {"gpsd", K::Gpsd, "127.0.0.1", kGpsdPort, ""},
        {"gpsd:bus.local:2948", K::Gpsd, "bus.local", 2948, ""},
        {"gpsd:[::1]:28001", K::Gpsd, "::1", 28001, ""},
        {"file:/home/u/乗車記録 1.nmea", K::File, "127.0.0.1", kGpsdPort, "/home/u/乗車記録 1.nmea"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<SourceChoice> s = parseSource(QString::fromUtf8(c.text));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->kind, c.kind);
        EXPECT_EQ(s->host, QString::fromUtf8(c.host));
        EXPECT_EQ(s->port, c.port);
        EXPECT_EQ(s->path, QString::fromUtf8(c.path));
        // gpsd:[::1]:28001 is stored with the host ::1, so writing has to put the brackets back.
        EXPECT_EQ(sourceText(*s), QString::fromUtf8(c.text));
    }
}

TEST(SourceChoice, OtherTextsAreRefusedAndTheKeyFallsBackToTheTimetable) {
    // Ports 0 and 65536 lie one step outside 1 to 65535. Case and a trailing blank count, and a
    // host needs its port.
    for (const char* bad : {"", "GPSD", "gpsd:", "gpsd:host", "gpsd:host:0", "gpsd:host:65536", "gpsd:a b:2947",
                            "gpsd:host;rm -rf:2947", "file:", "timetable ", "simulated:1"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseSource(QString::fromUtf8(bad)));
        EXPECT_EQ(keys::kSource.read(QString::fromUtf8(bad)), QStringLiteral("timetable"));
    }
    // The prefix makes this text five characters longer than kMaxSourceChars; its length alone is
    // what refuses it.
    EXPECT_FALSE(parseSource(QStringLiteral("file:") + QString(kMaxSourceChars, u'a')));
}

}  // namespace
}  // namespace fb::run
