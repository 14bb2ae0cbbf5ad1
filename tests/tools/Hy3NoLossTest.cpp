// hy3 loses nothing silently: cut files in and out, writes that fail, formulas in names, and an
// output that is its own input.

#include "Hy3Csv.h"
#include "Output.h"
#include "base/Cp932.h"
#include "base/Csv.h"
#include "gtfs/GtfsImport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/FileSizeCap.h"
#include "support/QtPrint.h"

namespace {

using fb::hy3tool::build;
using fb::hy3tool::dump;

// A route of n stops whose every line of CSV ends in a one-digit cell.
std::vector<fb::route::hy3::Record> route(int n) {
    std::vector<fb::route::hy3::Record> rows;
    for (int i = 0; i < n; ++i) {
        const auto b = build(QStringLiteral("row,name,ticket\n1,停留所%1,%1\n").arg(i + 1));
        fb::route::hy3::Record r = b.records.at(0);
        for (int k = 0; k < fb::route::hy3::kColumns - 1; ++k)
            r.columns[size_t(k)] = static_cast<std::int16_t>(k < i ? 150 + 10 * (i - k) : 0);
        r.columns[fb::route::hy3::kColumns - 1] = static_cast<std::int16_t>(i % 4);
        rows.push_back(r);
    }
    return rows;
}

bool sameRecords(const std::vector<fb::route::hy3::Record>& a, const std::vector<fb::route::hy3::Record>& b) {
    return fb::route::hy3::serialize(a) == fb::route::hy3::serialize(b);
}

// A file that stops before its last record is not a shorter route: the missing rows would read as
// zeros, and a dump of them built back would write the zeros over the real fares.
TEST(Hy3Dump, ACutFileIsRefusedWithTheRowsItHolds) {
    const QByteArray whole = fb::route::hy3::serialize(route(5));
    const qsizetype rec = (whole.size() - 2) / 5;
    const struct {
        qsizetype length;
        int wholeRows;
    } cases[] = {{3, 0}, {2 + rec - 1, 0}, {2 + 2 * rec, 2}, {2 + 2 * rec + 1, 2}, {whole.size() - 1, 4}};
    for (const auto& c : cases) {
        const QByteArray cut = whole.left(c.length);
        const auto refused = dump(cut);
        EXPECT_TRUE(refused.csv.isEmpty()) << c.length;
        EXPECT_TRUE(refused.error.contains(QStringLiteral("5 行あるはず"))) << refused.error.toStdString();
        EXPECT_TRUE(refused.error.contains(QStringLiteral("%1 行だけ").arg(c.wholeRows)))
            << refused.error.toStdString();

        const auto partial = dump(cut, true);
        if (c.wholeRows == 0) {
            EXPECT_FALSE(partial.error.isEmpty()) << c.length;
            continue;
        }
        ASSERT_TRUE(partial.error.isEmpty()) << partial.error.toStdString();
        EXPECT_FALSE(partial.warning.isEmpty());
        const auto back = build(partial.csv);
        ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
        const auto all = route(5);
        EXPECT_TRUE(sameRecords(back.records, {all.begin(), all.begin() + c.wholeRows})) << c.length;
    }
    // Whole files, also with bytes after the last record, dump as they always did.
    for (const QByteArray& ok : {whole, whole + QByteArray("tail")}) {
        const auto d = dump(ok);
        ASSERT_TRUE(d.error.isEmpty()) << d.error.toStdString();
        EXPECT_TRUE(d.warning.isEmpty());
        EXPECT_EQ(d.wholeRows, 5);
        EXPECT_TRUE(sameRecords(build(d.csv).records, route(5)));
    }
}

// However the writing of a dump was cut off, building from what was written either refuses or
// gives whole rows of the original: never a row with zeros for its lost cells.
TEST(Hy3Build, EveryCutOfADumpIsRefusedOrGivesWholeRows) {
    const auto rows = route(4);
    const QByteArray csv = dump(fb::route::hy3::serialize(rows)).csv.toUtf8();
    ASSERT_FALSE(csv.isEmpty());
    int refused = 0;
    for (qsizetype at = 0; at < csv.size(); ++at) {
        const auto b = fb::hy3tool::buildBytes(csv.left(at));
        if (!b.error.isEmpty()) {
            ++refused;
            continue;
        }
        ASSERT_LE(b.records.size(), rows.size());
        ASSERT_TRUE(sameRecords(b.records, {rows.begin(), rows.begin() + qsizetype(b.records.size())}))
            << "cut at " << at << " of " << csv.size();
        // Taken only where nothing of a row was lost: at a line end, or just before one.
        ASSERT_TRUE(csv.at(at - 1) == '\n' || csv.at(at) == '\n') << "cut at " << at << " was taken for a whole file";
    }
    EXPECT_GT(refused, csv.size() * 9 / 10);

    // A hand-written last line without its end is still taken when it is complete.
    const auto whole = build(QStringLiteral("row,name,ticket,c1\n1,駅前,1,0\n2,終点,2,170"));
    ASSERT_TRUE(whole.error.isEmpty()) << whole.error.toStdString();
    EXPECT_EQ(whole.records.size(), 2u);
    // A short one is refused with the way out.
    const auto shortLast = build(QStringLiteral("row,name,ticket,c1,c2\n1,駅前,1,0,0\n2,終点,2,170"));
    EXPECT_TRUE(shortLast.error.contains(QStringLiteral("3 行目"))) << shortLast.error.toStdString();
    EXPECT_TRUE(shortLast.error.contains(QStringLiteral("改行"))) << shortLast.error.toStdString();
    EXPECT_TRUE(build(QStringLiteral("row,name,ticket,c1,c2\n1,駅前,1,0,0\n2,終点,2,170\n")).error.isEmpty());
}

// A name that a spreadsheet would run is written as text, and built back as it was; numbers are
// left as numbers.
TEST(Hy3Csv, NamesThatLookLikeFormulasAreDefusedAndComeBack) {
    const QStringList names{QStringLiteral("=HYPERLINK(\"http://example.com\",\"駅\")"),
                            QStringLiteral("@SUM(1+1)"),
                            QStringLiteral("+駅"),
                            QStringLiteral("'=既に引用符"),
                            QStringLiteral("-1"),
                            QStringLiteral("'駅前")};
    std::vector<fb::route::hy3::Record> rows;
    for (const QString& n : names) {
        fb::route::hy3::Record r;
        r.nameBytes = fb::base::cp932::encode(n).bytes;
        r.ticket = 1;
        r.columns[0] = -1;
        rows.push_back(r);
    }
    const QByteArray file = fb::route::hy3::serialize(rows);
    const auto d = dump(file);
    ASSERT_TRUE(d.error.isEmpty());
    const fb::base::csv::Table t = fb::base::csv::parse(d.csv);
    ASSERT_EQ(t.lines.size(), 1 + rows.size());
    const QStringList written{QStringLiteral("'=HYPERLINK(\"http://example.com\",\"駅\")"),
                              QStringLiteral("'@SUM(1+1)"),
                              QStringLiteral("'+駅"),
                              QStringLiteral("''=既に引用符"),
                              QStringLiteral("-1"),
                              QStringLiteral("'駅前")};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(t.lines[i + 1].fields.value(1), written[qsizetype(i)]);
        EXPECT_EQ(t.lines[i + 1].fields.value(3), QStringLiteral("-1"));  // a fare stays a number
    }
    const auto back = build(d.csv);
    ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    EXPECT_EQ(fb::route::hy3::serialize(back.records), file);
}

// The route list of an import is opened in a spreadsheet too.
TEST(RoutesCsv, FormulaCellsAreDefused) {
    QHash<QString, QByteArray> files;
    files[QStringLiteral("stops.txt")] =
        "stop_id,stop_name,stop_lat,stop_lon\nS0,@SUM(1+1),42.0,141.0\nS1,終点,42.0,141.1\n";
    files[QStringLiteral("stop_times.txt")] =
        "trip_id,arrival_time,departure_time,stop_id,stop_sequence\nT1,08:00:00,08:00:00,S0,1\nT1,08:05:00,08:05:00,S1,"
        "2\n";
    files[QStringLiteral("routes.txt")] =
        "route_id,agency_id,route_short_name,route_long_name,route_type\n"
        "-R1,A,,\"=HYPERLINK(\"\"http://example.com\"\",\"\"x\"\")\",3\n";
    files[QStringLiteral("trips.txt")] = "route_id,service_id,trip_id,direction_id\n-R1,W,T1,0\n";
    const fb::gtfs::ImportResult r = fb::gtfs::importFeed(fb::gtfs::Feed::fromFiles(files));
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    QByteArray index;
    for (const auto& f : r.files)
        if (f.name == QLatin1String("routes.csv")) index = f.bytes;
    const fb::base::csv::Table t = fb::base::csv::parse(QString::fromUtf8(index));
    ASSERT_EQ(t.lines.size(), 2u);
    const QStringList& cells = t.lines[1].fields;
    EXPECT_EQ(cells.value(1), QStringLiteral("'-R1"));
    EXPECT_EQ(cells.value(2), QStringLiteral("'=HYPERLINK(\"http://example.com\",\"x\")"));
    EXPECT_EQ(cells.value(4), QStringLiteral("'@SUM(1+1)"));
    EXPECT_EQ(fb::base::csv::restoreFormulaText(cells.value(2)),
              QStringLiteral("=HYPERLINK(\"http://example.com\",\"x\")"));
    for (const QString& c : cells)
        EXPECT_FALSE(c.startsWith(QLatin1Char('=')) || c.startsWith(QLatin1Char('@'))) << c.toStdString();
}

class Hy3Run : public ::testing::Test {
protected:
    // Runs hy3 with its standard output going to stdoutFile (appended to when append).
    int run(const QStringList& args, const QString& stdoutFile = {}, bool append = false) {
        QProcess p;
        if (!stdoutFile.isEmpty())
            p.setStandardOutputFile(stdoutFile, append ? QIODevice::Append : QIODevice::Truncate);
        p.start(QStringLiteral(FB_BINARY_DIR "/tools/hy3/hy3"), args);
        if (!p.waitForFinished(20000)) return -1;
        out = p.readAllStandardOutput();
        err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }
    QString path(const QString& n) const { return dir.filePath(n); }
    void write(const QString& n, const QByteArray& b) {
        QFile f(path(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(b), b.size());
    }
    QByteArray read(const QString& n) const {
        QFile f(path(n));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        write(QStringLiteral("35.hy3"), fb::route::hy3::serialize(route(28)));
        write(QStringLiteral("35tp.csv"), "\x8E\x9F\x82\xCD,1,0\r\n");  // 次は
    }
    QTemporaryDir dir;
    QByteArray out;
    QString err;
};

#ifdef __linux__
TEST_F(Hy3Run, AFullDeviceFailsEveryCommandThatPrints) {
    const QStringList commands[] = {{"dump", path("35.hy3")}, {"check-tape", path("35tp.csv")}, {"--help"}};
    for (const QStringList& args : commands) {
        EXPECT_EQ(run(args, QStringLiteral("/dev/full")), 1) << args.join(' ').toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("標準出力に書き込めません"))) << err.toStdString();
    }
}
#endif

#ifdef FB_HAVE_FILE_SIZE_CAP
// dump > 35.csv on a disk that fills up: the command fails and takes back what it wrote, so that
// no cut CSV is left to be built into a route of fewer stops.
TEST_F(Hy3Run, ADumpThatDoesNotFitLeavesNoCutCsv) {
    const int code = fbtest::underFileSizeCap(4096, [&] { return run({"dump", path("35.hy3")}, path("35.csv")); });
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(err.contains(QStringLiteral("書きかけの出力は消しました"))) << err.toStdString();
    EXPECT_EQ(read(QStringLiteral("35.csv")), QByteArray());

    // Appended to a file that held something: that stays, and only that.
    write(QStringLiteral("log.csv"), "kept\n");
    const int appended = fbtest::underFileSizeCap(4096, [&] {
        return run({"dump", path("35.hy3")}, path("log.csv"), true);
    });
    EXPECT_EQ(appended, 1);
    EXPECT_EQ(read(QStringLiteral("log.csv")), QByteArray("kept\n"));

    // With room, the same dump is whole and builds back to the same file.
    ASSERT_EQ(run({"dump", path("35.hy3")}, path("35.csv")), 0) << err.toStdString();
    ASSERT_EQ(run({"build", path("35.csv"), path("36.hy3")}), 0) << err.toStdString();
    EXPECT_EQ(read(QStringLiteral("36.hy3")), read(QStringLiteral("35.hy3")));

    // A CSV cut by some other writer is refused, and the route file it would replace stays.
    const QByteArray csv = read(QStringLiteral("35.csv"));
    write(QStringLiteral("cut.csv"), csv.left(csv.size() * 2 / 5));
    EXPECT_EQ(run({"build", path("cut.csv"), path("36.hy3")}), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("切れて"))) << err.toStdString();
    EXPECT_EQ(read(QStringLiteral("36.hy3")), read(QStringLiteral("35.hy3")));
}
#endif

TEST_F(Hy3Run, ACutRouteFileIsNotDumpedAsAGoodOne) {
    write(QStringLiteral("t.hy3"), read(QStringLiteral("35.hy3")).left(2000));
    EXPECT_EQ(run({"dump", path("t.hy3")}), 1);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(err.contains(QStringLiteral("28 行あるはずが、そろっているのは 6 行だけ"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("--partial"))) << err.toStdString();

    for (const QStringList& args :
         {QStringList{"dump", "--partial", path("t.hy3")}, QStringList{"dump", path("t.hy3"), "--partial"}}) {
        ASSERT_EQ(run(args), 0) << err.toStdString();
        EXPECT_EQ(out.count('\n'), 7);  // the header and six whole rows
        EXPECT_TRUE(err.contains(QStringLiteral("警告"))) << err.toStdString();
    }
}

TEST_F(Hy3Run, BuildDoesNotWriteOverItsOwnInput) {
    ASSERT_EQ(run({"dump", path("35.hy3")}, path("35.csv")), 0);
    const QByteArray csv = read(QStringLiteral("35.csv"));
    ASSERT_TRUE(QFile::link(path("35.csv"), path("link.csv")));
#ifdef __linux__
    ASSERT_TRUE(QProcess::execute(QStringLiteral("ln"), {path("35.csv"), path("hard.csv")}) == 0);
#endif
    ASSERT_TRUE(QDir().mkpath(path("sub")));
    QStringList outputs{path("35.csv"), path("link.csv"), path("sub/../35.csv"), path("./35.csv")};
#ifdef __linux__
    outputs << path("hard.csv");
#endif
    for (const QString& o : outputs) {
        EXPECT_EQ(run({"build", path("35.csv"), o}), 1) << o.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("同じファイル"))) << err.toStdString();
        EXPECT_EQ(read(QStringLiteral("35.csv")), csv) << o.toStdString();
    }
    EXPECT_EQ(run({"build", path("link.csv"), path("35.csv")}), 1);
    EXPECT_EQ(read(QStringLiteral("35.csv")), csv);
    EXPECT_EQ(run({"build", path("35.csv"), path("37.hy3")}), 0) << err.toStdString();
}

}  // namespace
