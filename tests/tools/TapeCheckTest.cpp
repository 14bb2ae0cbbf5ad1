/*
 * Tests the check of a tape file, a CP932 CSV whose rows give a text, a step flag and a sound
 * flag, against the stops of a route. checkTape takes the bytes of both, the route being optional,
 * and gives back an error, a list of warnings and a report. The last test runs the same check
 * through the built hy3 program, with both files on disk.
 */
#include "TapeCheck.h"

#include "base/Cp932.h"
#include "route/Hy3Format.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/QtPrint.h"

namespace {

using fb::hy3tool::checkTape;

// Makes fare data with one record for each name; the order of the names is the order in which the
// board steps through the stops.
QByteArray route(const QStringList& names) {
    std::vector<fb::route::hy3::Record> rows;
    for (const QString& n : names) {
        fb::route::hy3::Record r;
        r.nameBytes = fb::base::cp932::encode(n).bytes;
        r.ticket = 1;
        rows.push_back(r);
    }
    return fb::route::hy3::serialize(rows);
}

QByteArray sjis(const QString& text) { return fb::base::cp932::encode(text).bytes; }

// Three stops, with the board starting on the first, so a fitting tape moves it exactly twice.
const QStringList kStops{QStringLiteral("駅前"), QStringLiteral("中町"), QStringLiteral("終点")};

TEST(TapeCheck, EachPressShowsTheStopTheBoardWillBeOn) {
    // The step flags 0, 1, 0, 1 put the board on stops 1, 2, 2, 3: a row with 0 stays where it is,
    // and a row with 1 shows the stop reached after the step.
    const auto c = checkTape(sjis(QStringLiteral("\"ご乗車ありがとうございます。\",0,1\r\n次は、中町です。,1,1\r\n"
                                                 "お知らせ,0,0\r\n次は、終点です。,1,2\r\n")),
                             route(kStops));
    ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    EXPECT_TRUE(c.warnings.isEmpty()) << c.warnings.join('|').toStdString();
    const QStringList lines = c.report.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("盤: 1 駅前"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("盤: 2 中町"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(QStringLiteral("盤: 2 中町"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].contains(QStringLiteral("盤: 3 終点"))) << lines[3].toStdString();
    EXPECT_TRUE(lines[3].contains(QStringLiteral("次は、終点です。"))) << lines[3].toStdString();
}

// Tapes whose steps do not meet the stops, and flags that do nothing: the file still loads, and
// the warning says where it goes wrong.
TEST(TapeCheck, StepsThatMissTheStopsAreWarnedAbout) {
    struct Case {
        const char* label;
        QString tape;
        QString warning;
    };
    // With one step of the two needed, the board ends on 中町, one row short. In the second tape the
    // first two rows already reach 終点, so row 3 has nowhere to go.
    const Case cases[] = {
        {"one step short", QStringLiteral("あいさつ,0,0\r\n次は、中町です。,1,1\r\n"),
         QStringLiteral("1 行足りません(盤は 中町 で止まります)")},
        {"one step too many", QStringLiteral("次は、中町です。,1,1\r\n次は、終点です。,1,1\r\nまた,1,1\r\n"),
         QStringLiteral("3 行目: 盤はもう終点(終点)にいる")},
        {"step flag 2", QStringLiteral("次は、中町です。,1,1\r\n次は、終点です。,2,1\r\n"),
         QStringLiteral("2 行目: ステップフラグ 2")},
        {"sound flag 4", QStringLiteral("次は、中町です。,1,4\r\n次は、終点です。,1,1\r\n"),
         QStringLiteral("1 行目: 音フラグ 4")},
    };
    for (const Case& k : cases) {
        const auto c = checkTape(sjis(k.tape), route(kStops));
        ASSERT_TRUE(c.error.isEmpty()) << k.label;
        // Searching the joined list lets a case give further warnings beside the expected one.
        EXPECT_TRUE(c.warnings.join('|').contains(k.warning)) << k.label << ": " << c.warnings.join('|').toStdString();
    }
}

TEST(TapeCheck, AUtf8FileIsRefusedWithTheFix) {
    const auto c = checkTape(QStringLiteral("次は、中町です。,1,1\r\n").toUtf8(), std::nullopt);
    EXPECT_TRUE(c.error.contains(QStringLiteral("UTF-8"))) << c.error.toStdString();
    EXPECT_TRUE(c.error.contains(QStringLiteral("iconv"))) << c.error.toStdString();
    // Plain ASCII reads the same either way.
    EXPECT_TRUE(checkTape(QByteArray("hello,0,0\r\n"), std::nullopt).error.isEmpty());
}

// As a user runs it: the route's file beside the tape is found by its name.
TEST(TapeCheckCommand, FindsTheFareDataBesideTheTape) {
    QTemporaryDir dir;
    // f closes as the lambda returns, so the bytes are on disk before the program starts.
    auto write = [&](const QString& n, const QByteArray& b) {
        QFile f(dir.filePath(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    };
    write(QStringLiteral("88.hy3"), route(kStops));
    write(QStringLiteral("88tp.csv"), sjis(QStringLiteral("あいさつ,0,0\r\n次は、中町です。,1,1\r\n")));
    QProcess p;
    p.start(QStringLiteral(FB_BINARY_DIR "/tools/hy3/hy3"),
            {QStringLiteral("check-tape"), dir.filePath(QStringLiteral("88tp.csv"))});
    ASSERT_TRUE(p.waitForFinished(20000));
    // Warnings do not change the exit code; they go to standard error and the report to standard
    // output.
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("盤: 2 中町")));
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("1 行足りません")));
}

}  // namespace
