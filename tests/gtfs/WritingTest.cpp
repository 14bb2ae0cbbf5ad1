// The writing stage of the importer: the files of a part and of the feed, in order, into a sink;
// a sink that fails ends the writing with its message.

#include "gtfs/Writing.h"

#include <gtest/gtest.h>

#include "support/QtPrint.h"

using namespace fb::gtfs;

namespace {

// Keeps what is put in memory, names and bytes at the same index, so a test can check both the
// order and the content.
class Recording : public OutputSink {
public:
    // Counted from 0 by the names recorded so far; -1 never matches, so no put fails. A refused
    // put is not recorded, so the count stands still and later puts are refused too.
    int failAt = -1;  // the put that fails
    QStringList names;
    std::vector<QByteArray> bytes;
    bool put(const QString& name, const QByteArray& b) override {
        if (names.size() == failAt) return false;
        names << name;
        bytes.push_back(b);
        return true;
    }
    QString error() const override { return QStringLiteral("ディスクがいっぱいです"); }
};

TEST(Writing, APartsFilesThenTheFeedsFilesInOrder) {
    ImportResult res;
    ImportOptions opt;
    ImportLog log(res, opt);
    Recording sink;
    Writing w(sink, log);
    // The last two members are left empty and give no file, while the first four are put in this
    // order.
    ASSERT_TRUE(w.putPart(12, {"fare", "tape", "times", "stops", {}, {}}));
    EXPECT_EQ(sink.names, (QStringList{QStringLiteral("12.hy3"), QStringLiteral("12tp.csv"),
                                       QStringLiteral("12times.csv"), QStringLiteral("12stops.csv")}));
    EXPECT_EQ(sink.bytes[1], QByteArray("tape"));

    RouteEntry e;
    e.number = 12;
    e.routeId = QStringLiteral("R1");
    e.part = 2;
    e.parts = 3;
    std::vector<fb::timetable::Service> services(2);
    services[0].id = QStringLiteral("W");
    services[1].id = QStringLiteral("H");
    // Emptied so that the indexes below count from the first file of writeRest.
    sink.names.clear();
    sink.bytes.clear();
    // The services are handed over as W, H and must come out sorted. The second operator differs
    // from the first only by the spaces around it, so the two count as one.
    ASSERT_TRUE(w.writeRest({e}, {}, services, {}, {QStringLiteral("試験バス"), QStringLiteral(" 試験バス ")}));
    EXPECT_EQ(sink.names,
              (QStringList{kIndexFile, kReadingsFile, kServicesFile, fb::timetable::kFeedInfoFile, kTicketPluginFile}));
    EXPECT_TRUE(sink.bytes[0].startsWith("\xEF\xBB\xBFroute_number,route_id,"));
    EXPECT_TRUE(sink.bytes[0].contains("\r\n12,R1,"));
    EXPECT_TRUE(sink.bytes[0].contains(",2/3,"));
    EXPECT_LT(sink.bytes[2].indexOf("H"), sink.bytes[2].indexOf("W"));  // by service_id
    EXPECT_TRUE(QString::fromUtf8(sink.bytes[4]).contains(QStringLiteral("Company=試験バス\r\n")));
    EXPECT_FALSE(QString::fromUtf8(sink.bytes[4]).contains(QStringLiteral("[Companies]")));  // the same operator twice
    EXPECT_TRUE(res.error.isEmpty());
}

TEST(Writing, AFailedPutEndsTheWritingWithTheSinksMessage) {
    // Refuses the first, second and fourth put. The part is empty, yet its four basic files are
    // still put, or failAt 3 would not be reached.
    for (const int failAt : {0, 1, 3}) {
        ImportResult res;
        ImportOptions opt;
        ImportLog log(res, opt);
        Recording sink;
        sink.failAt = failAt;
        Writing w(sink, log);
        EXPECT_FALSE(w.putPart(1, {}));
        EXPECT_EQ(sink.names.size(), failAt);  // nothing after the failed one
        EXPECT_EQ(res.error, QStringLiteral("ディスクがいっぱいです"));
    }
    ImportResult res;
    ImportOptions opt;
    ImportLog log(res, opt);
    Recording sink;
    sink.failAt = 2;
    // The third file, the services, is refused; the two already put stay in the sink.
    EXPECT_FALSE(Writing(sink, log).writeRest({}, {}, {}, {}, {}));
    EXPECT_EQ(sink.names, (QStringList{kIndexFile, kReadingsFile}));
}

}  // namespace
