// Nshape.csv as the importer writes it from shapes.txt: the road of the pattern's first trip, its
// points in sequence order whatever the file's order, bad rows passed over; no file for a route
// whose trips name no shape, or a shape the feed does not give.

#include "GtfsTestUtil.h"
#include "gtfs/GtfsImport.h"
#include "gtfs/ImportJob.h"
#include "stops/ShapeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fb;
using gtfstest::fileBytes;
using gtfstest::MiniFeed;

namespace {

// Two stops 800 m apart on an east-west line, and a road that bows 200 m north between them.
MiniFeed curvedRoad(const QString& tripShape, const QString& shapes) {
    MiniFeed f = gtfstest::lineFeed(2, {}, {});
    f.files[QStringLiteral("stops.txt")] = QStringLiteral(
        "stop_id,stop_name,stop_lat,stop_lon\n"
        "S0,西口,35.0,139.0\n"
        "S1,東口,35.0,139.0088\n");
    f.files[QStringLiteral("trips.txt")] =
        QStringLiteral("route_id,service_id,trip_id,direction_id,shape_id\nR1,W,T1,0,%1\n").arg(tripShape);
    if (!shapes.isNull()) f.files[QStringLiteral("shapes.txt")] = shapes;
    return f;
}

// Out of order on purpose, with shape_dist_traveled, another shape no trip names and a broken row.
const QString kShapes = QStringLiteral(
    "shape_id,shape_pt_lat,shape_pt_lon,shape_pt_sequence,shape_dist_traveled\n"
    "K1,35.0018,139.0044,3,\n"
    "K1,35.0,139.0,1,0\n"
    "K9,36.0,140.0,1,0\n"
    "K1,35.0,139.0088,5,\n"
    "K1,north,139.0022,2,\n"
    "K1,35.0013,139.0013,2,\n"
    "K1,35.0013,139.0075,4,\n");

TEST(ShapeOutput, TheFirstTripsShapeIsWrittenInSequenceOrder) {
    const gtfs::ImportResult r = gtfs::importFeed(gtfstest::feedOf(curvedRoad(QStringLiteral("K1"), kShapes)));
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    ASSERT_EQ(r.routes.size(), 1u);
    const QString name = stops::shapeFileName(r.routes[0].number);
    EXPECT_EQ(fileBytes(r, name), QByteArray("\xEF\xBB\xBF"
                                             "lat,lon\r\n"
                                             "35,139\r\n"
                                             "35.0013,139.0013\r\n"
                                             "35.0018,139.0044\r\n"
                                             "35.0013,139.0075\r\n"
                                             "35,139.0088\r\n"));
    EXPECT_TRUE(gtfstest::warned(r, QStringLiteral("shapes.txt 6 行目")));
}

TEST(ShapeOutput, ARouteWithoutAUsableShapeHasNoFile) {
    struct Case {
        const char* what;
        QString tripShape, shapes;
    };
    const Case cases[] = {
        {"no shape_id", QString(), kShapes},
        {"no shapes.txt", QStringLiteral("K1"), QString()},
        {"a shape the file does not give", QStringLiteral("K7"), kShapes},
        {"a shape of one point", QStringLiteral("K9"), kShapes},
    };
    for (const Case& c : cases) {
        const gtfs::ImportResult r = gtfs::importFeed(gtfstest::feedOf(curvedRoad(c.tripShape, c.shapes)));
        ASSERT_TRUE(r.error.isEmpty()) << c.what << ": " << r.error.toStdString();
        ASSERT_EQ(r.routes.size(), 1u) << c.what;
        for (const auto& file : r.files) EXPECT_FALSE(file.name.endsWith(QLatin1String("shape.csv"))) << c.what;
    }
}

TEST(ShapeOutput, AReimportWithoutTheShapeTakesTheOldFileOut) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    curvedRoad(QStringLiteral("K1"), kShapes).write(dir.filePath(QStringLiteral("shaped")));
    curvedRoad(QString(), kShapes).write(dir.filePath(QStringLiteral("plain")));
    gtfs::ImportResult r = gtfs::runImport({dir.filePath(QStringLiteral("shaped")), out, {}});
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    ASSERT_EQ(r.routes.size(), 1u);
    const QString shape = QDir(out).filePath(stops::shapeFileName(r.routes[0].number));
    ASSERT_TRUE(QFileInfo::exists(shape));
    r = gtfs::runImport({dir.filePath(QStringLiteral("plain")), out, {}});
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(shape));
    EXPECT_EQ(r.removedFiles, QStringList{QFileInfo(shape).fileName()});
}

}  // namespace
