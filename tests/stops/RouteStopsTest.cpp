// The route stop model: the fare data's rows with what Nstops.csv adds, and the fare data alone
// for a route made by hand or a stops file that does not fit.

#include "stops/RouteStops.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/QtPrint.h"

// Messages of failed checks name files and values as text.
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }

using namespace fb::stops;

namespace {

const QStringList kBoard{QStringLiteral("絵鞆２丁目"), QStringLiteral("室蘭駅前"), QStringLiteral("東町ターミナル")};

std::vector<StopRow> feedRows() {
    std::vector<StopRow> rows;
    const QStringList names{QStringLiteral("絵鞆2丁目"), QStringLiteral("室蘭駅前"), QStringLiteral("東町ターミナル")};
    for (int i = 0; i < 3; ++i) {
        StopRow s;
        s.row = i + 1;
        s.stopId = QStringLiteral("S%1").arg(i);
        s.name = names[i];
        s.lat = 42 + i;
        s.lon = 141;
        rows.push_back(s);
    }
    return rows;
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(RouteStops, AFittingFileAddsToTheFareDataRows) {
    const RouteStops m = mergeRouteStops(kBoard, StopsRead{feedRows(), {}}, QStringLiteral("7stops.csv"));
    EXPECT_TRUE(m.fromFile);
    EXPECT_TRUE(m.problem.isEmpty());
    ASSERT_EQ(m.count(), 3);
    EXPECT_EQ(m.row(1)->name, QStringLiteral("絵鞆2丁目"));       // the feed's name as written
    EXPECT_EQ(m.firstBoardName(), QStringLiteral("絵鞆２丁目"));  // the board's, as the fare data hold it
    EXPECT_EQ(m.lastBoardName(), QStringLiteral("東町ターミナル"));
    EXPECT_EQ(m.row(2)->stopId, QStringLiteral("S1"));
    EXPECT_EQ(m.row(3)->lat, 44.0);
    EXPECT_EQ(m.row(0), nullptr);
    EXPECT_EQ(m.row(4), nullptr);
    EXPECT_TRUE(m.boardName(4).isEmpty());
}

TEST(RouteStops, WithoutAFittingFileTheFareDataAloneAndWhy) {
    std::vector<StopRow> shorter = feedRows();
    shorter.pop_back();
    const struct {
        StopsRead file;
        const char* problem;
    } cases[] = {
        {StopsRead{shorter, {}}, "7stops.csv: 停留所が 2 行あり、運賃データの 3 行と合わないため使いません"},
        {StopsRead{{}, QStringLiteral("2 行目: row が 1 ではありません")},
         "7stops.csv: 2 行目: row が 1 ではありません"},
    };
    for (const auto& c : cases) {
        const RouteStops m = mergeRouteStops(kBoard, c.file, QStringLiteral("7stops.csv"));
        EXPECT_FALSE(m.fromFile);
        EXPECT_EQ(m.problem, QString::fromUtf8(c.problem));
        ASSERT_EQ(m.count(), 3);
        for (int r = 1; r <= 3; ++r) {
            EXPECT_EQ(m.row(r)->row, r);
            EXPECT_EQ(m.row(r)->name, kBoard[r - 1]);
            EXPECT_EQ(m.row(r)->boardName, kBoard[r - 1]);
            EXPECT_TRUE(m.row(r)->stopId.isEmpty());
            EXPECT_FALSE(m.row(r)->lat);
        }
    }
}

TEST(RouteStops, LoadsTheFileBesideTheFareDataOrNone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A route made by hand: no file, no problem.
    RouteStops m = loadRouteStops(dir.path(), 7, kBoard);
    EXPECT_FALSE(m.fromFile);
    EXPECT_TRUE(m.problem.isEmpty());
    EXPECT_EQ(m.count(), 3);
    // Found in another letter case, as the fare data are.
    write(QDir(dir.path()).filePath(QStringLiteral("7STOPS.CSV")), writeStops(feedRows()));
    m = loadRouteStops(dir.path(), 7, kBoard);
    EXPECT_TRUE(m.fromFile) << m.problem;
    EXPECT_EQ(m.row(1)->stopId, QStringLiteral("S0"));
    // Fare data edited to another number of rows: the file no longer fits.
    m = loadRouteStops(dir.path(), 7, kBoard.mid(0, 2));
    EXPECT_FALSE(m.fromFile);
    EXPECT_EQ(m.problem, QStringLiteral("7STOPS.CSV: 停留所が 3 行あり、運賃データの 2 行と合いません"));
    // A folder or an unreadable file in its place.
    QDir(dir.path()).mkdir(QStringLiteral("8stops.csv"));
    m = loadRouteStops(dir.path(), 8, kBoard);
    EXPECT_FALSE(m.fromFile);
    EXPECT_EQ(m.problem, QStringLiteral("8stops.csv: 開けません"));
}
