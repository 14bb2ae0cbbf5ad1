// Nshape.csv: what is written reads back to the same bytes, columns are found by name, and
// damaged or hostile files are refused whole with the line named, never half read.

#include "stops/ShapeFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QFile>

using namespace fb::stops;

namespace {

TEST(ShapeFile, WrittenPointsReadBackToTheSameBytes) {
    // Whole degrees, eight decimals and values close to the range limits, with negative ones among
    // them.
    const std::vector<ShapePoint> points{{35.0, 139.0}, {-35.12345678, -139.00000001}, {89.9, 179.99}};
    const QByteArray bytes = writeShape(points);
    // The file starts with a byte order mark, lines end in CR LF, and whole degrees are written
    // without a decimal point.
    EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBFlat,lon\r\n35,139\r\n-35.12345678,-139.00000001\r\n89.9,179.99\r\n"));
    const ShapeRead read = readShape(bytes);
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    EXPECT_EQ(read.points, points);
    // Writing the points a second time shows that reading lost no digit.
    EXPECT_EQ(writeShape(read.points), bytes);
}

TEST(ShapeFile, ReadsFilesAsTheyMayBeFound) {
    struct Case {
        const char* what;
        QByteArray bytes;
        std::vector<ShapePoint> points;  // expected; empty with an error containing `error`
        const char* error;
    };
    QByteArray tooMany("lat,lon\n");
    // The loop runs one step past the limit, so the file holds exactly one point too many.
    for (int i = 0; i <= kMaxShapePoints; ++i) tooMany += "35.1,139.1\n";
    const Case cases[] = {
        {"moved and added columns, LF, blank lines",
         "seq,lon,lat\n1,139,35\n\n,,\n2,139.5,35.5\n",
         {{35, 139}, {35.5, 139.5}},
         ""},
        {"header only", "lat,lon\r\n", {}, ""},
        {"no lon column", "lat,long\n35,139\n", {}, "1 行目"},
        {"empty file", "", {}, "見出し"},
        {"latitude out of range", "lat,lon\n35,139\n91,139\n", {}, "3 行目"},
        {"longitude as an exponent", "lat,lon\n35,1.39e2\n", {}, "2 行目"},
        {"not a number", "lat,lon\n35,nan\n", {}, "2 行目"},
        {"missing value", "lat,lon\n35\n", {}, "2 行目"},
        {"broken quote", "lat,lon\n\"35,139\n", {}, "行目"},
        {"not UTF-8", "lat,lon\n\xff\xfe,139\n", {}, "UTF-8"},
        {"too many columns", QByteArray("lat,lon") + QByteArray(40, ',') + "\n", {}, "列"},
        {"too many points", tooMany, {}, "超えて"},
        {"too large", QByteArray(kMaxShapeFileBytes + 1, ' '), {}, "大きすぎ"},
    };
    for (const Case& c : cases) {
        const ShapeRead r = readShape(c.bytes);
        // Compared for refused files too, where no points are expected: the good line before
        // latitude 91 must not be left in the result.
        EXPECT_EQ(r.points, c.points) << c.what;
        if (*c.error)
            EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.error))) << c.what << ": " << r.error.toStdString();
        else
            EXPECT_TRUE(r.error.isEmpty()) << c.what << ": " << r.error.toStdString();
    }
}

TEST(ShapeFile, LoadsFromAFolderAndSaysWhenItCannot) {
    QTemporaryDir dir;
    // Only the name is formed here; nothing exists at the path yet, so the first load meets a
    // missing file.
    const QString path = dir.filePath(shapeFileName(12));
    EXPECT_TRUE(path.endsWith(QLatin1String("/12shape.csv")));
    EXPECT_EQ(loadShape(path).error, QStringLiteral("開けません"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(writeShape({{35, 139}, {35.1, 139.1}}));
    // QFile buffers what is written, so the file has to be closed before loadShape opens it, or
    // the points might not be there yet.
    f.close();
    EXPECT_EQ(loadShape(path).points.size(), 2u);
    EXPECT_EQ(loadShape(dir.path()).error, QStringLiteral("開けません"));  // a folder is no file
}

}  // namespace
