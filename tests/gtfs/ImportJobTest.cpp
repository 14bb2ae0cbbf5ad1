// The import as the program runs it off its window thread: the folder it writes is the one the
// engine makes, progress runs forwards in Japanese, cancel stops it and leaves the folder as it
// was, an import over an earlier one leaves no tape in another language that the new tape does not
// have, and the ticket plug-in it writes prints the operator's name.

#include "GtfsTestUtil.h"
#include "gtfs/ImportJob.h"
#include "ticket/PluginFormat.h"
#include "ticket/TicketRenderer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/QtPrint.h"
#include "support/TestFiles.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace fb;
using gtfstest::MiniFeed;
using gtfstest::snapshot;

namespace {

// routes × trips × stops of a plain grid, with one flat fare: big enough to be caught mid-way.
MiniFeed gridFeed(int routes, int tripsPerRoute, int stops) {
    // The feed has twice as many stops as a route uses, and each route starts one stop further on,
    // so neighbouring routes overlap without being equal. For 3 routes, 2 trips and 5 stops that
    // is 10 stops, 6 trips and 30 stop_times rows.
    MiniFeed f;
    QString s = QStringLiteral("stop_id,stop_name,zone_id\n"),
            r = QStringLiteral("route_id,agency_id,route_short_name,route_long_name\n");
    QString t = QStringLiteral("route_id,service_id,trip_id,direction_id\n"),
            st = QStringLiteral("trip_id,arrival_time,departure_time,stop_id,stop_sequence\n");
    for (int k = 0; k < stops * 2; ++k) s += QStringLiteral("S%1,停留所%1,Z%1\n").arg(k);
    for (int i = 0; i < routes; ++i) {
        r += QStringLiteral("R%1,A,%2,%1号線\n").arg(i).arg(i + 1);
        for (int j = 0; j < tripsPerRoute; ++j) {
            const QString trip = QStringLiteral("T%1_%2").arg(i).arg(j);
            t += QStringLiteral("R%1,W,%2,0\n").arg(i).arg(trip);
            for (int k = 0; k < stops; ++k) {
                // Trip j starts at hour 6 + j and reaches stop k at minute k, so trip 1 is at its
                // stop 4 at 07:04:00. The minute is valid only for up to 60 stops.
                const QString time =
                    QStringLiteral("%1:%2:00").arg(6 + j, 2, 10, QLatin1Char('0')).arg(k, 2, 10, QLatin1Char('0'));
                // Trip and time are filled in by one call, the numbers afterwards. The modulo
                // wraps the stop index: with 5 stops, route 8 runs S8, S9, S0, S1, S2.
                st += QStringLiteral("%1,%2,%2,S%3,%4\n").arg(trip, time).arg((i + k) % (stops * 2)).arg(k + 1);
            }
        }
    }
    f.files[QStringLiteral("agency.txt")] = QStringLiteral("agency_id,agency_name\nA,格子バス\n");
    f.files[QStringLiteral("stops.txt")] = s;
    f.files[QStringLiteral("routes.txt")] = r;
    f.files[QStringLiteral("trips.txt")] = t;
    f.files[QStringLiteral("stop_times.txt")] = st;
    f.files[QStringLiteral("fare_attributes.txt")] = QStringLiteral("fare_id,price\nF,210\n");
    // The empty route_id ties fare F to no single route, so one price of 210 serves the whole
    // grid.
    f.files[QStringLiteral("fare_rules.txt")] = QStringLiteral("fare_id,route_id\nF,\n");
    return f;
}

TEST(ImportJob, WritesWhatTheImportMakesAndSummarisesIt) {
    QTemporaryDir dir;
    const MiniFeed feed = gridFeed(3, 2, 5);
    feed.write(dir.filePath(QStringLiteral("feed")));
    const QString out = dir.filePath(QStringLiteral("out"));
    const gtfs::ImportResult r = gtfs::runImport({dir.filePath(QStringLiteral("feed")), out, {}});
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    // This has to be an ASSERT, because the loop below indexes three routes.
    ASSERT_EQ(r.routes.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.routes[i].number, static_cast<int>(i) + 1);
        EXPECT_EQ(r.routes[i].trips, 2);
        EXPECT_EQ(r.routes[i].agency, QStringLiteral("格子バス"));
        EXPECT_TRUE(r.routes[i].records.empty());  // a summary, not the files
    }
    EXPECT_EQ(r.routesInFeed, 3);
    // 15 is 3 routes of 5 stops: the two trips of a route visit the same stops and are not counted
    // twice, although stop_times.txt has 30 rows.
    EXPECT_EQ(r.stopRows, 15);
    // The expected files come from importing the same feed in memory. Comparing whole maps catches
    // a missing file, changed bytes and also anything extra in the folder, since snapshot lists
    // subfolders too.
    const gtfs::ImportResult inMemory = gtfs::importFeed(gtfs::readFeed(dir.filePath(QStringLiteral("feed"))));
    QMap<QString, QByteArray> made;
    for (const gtfs::OutputFile& f : inMemory.files) made.insert(f.name, f.bytes);
    EXPECT_EQ(snapshot(out), made);
}

TEST(ImportJob, AnImportOverAnEarlierOneLeavesNoTapeOfAnotherLanguageBehind) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    const QStringList fares{QStringLiteral("A,R1,,,")}, prices{QStringLiteral("A,200,JPY,0,0")};
    // Names in kana make English ones; names in kanji with no reading make none.
    gtfstest::lineFeed(3, fares, prices, {QStringLiteral("かしわ"), QStringLiteral("みなと"), QStringLiteral("さくら")})
        .write(dir.filePath(QStringLiteral("kana")));
    gtfstest::lineFeed(3, fares, prices).write(dir.filePath(QStringLiteral("kanji")));
    gtfs::ImportResult r = gtfs::runImport({dir.filePath(QStringLiteral("kana")), out, {}});
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    // Without this check the test could pass for the wrong reason: a tape that was never written
    // would also be absent after the second import.
    ASSERT_TRUE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("1tp.en.csv"))));
    // Tapes an earlier import (or a hand) left under the importer's names go; what it never
    // writes stays: other names, and the tapes of numbers this import does not write.
    const QStringList gone{QStringLiteral("1tp.en.csv"), QStringLiteral("1tp.ko.csv"),
                           QStringLiteral("1tp.zh-Hans.csv"), QStringLiteral("1tp.zh-Hant.csv")};
    const QStringList kept{QStringLiteral("88tp.en.csv"), QStringLiteral("1tp.en.csv.bak"),
                           QStringLiteral("1tp.fr.csv"), QStringLiteral("notes.txt")};
    // The first name in gone is skipped because the kana import has just written that tape itself;
    // the other three are planted here, together with the files that must survive.
    for (const QString& name : gone.mid(1) + kept)
        fbtest::writeFile(QDir(out).filePath(name), "line,text\r\n1,old\r\n");
    r = gtfs::runImport({dir.filePath(QStringLiteral("kanji")), out, {}});
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    const QMap<QString, QByteArray> now = snapshot(out);
    for (const QString& name : gone) EXPECT_FALSE(now.contains(name)) << name.toStdString();
    for (const QString& name : kept) EXPECT_TRUE(now.contains(name)) << name.toStdString();
    // List equality also fixes the order, so the removed files have to be reported in the order of
    // gone, with nothing else among them.
    EXPECT_EQ(r.removedFiles, gone);
    // The route's own files are the new import's.
    const gtfs::ImportResult made = gtfs::importFeed(gtfs::readFeed(dir.filePath(QStringLiteral("kanji"))));
    // value() gives empty bytes for a name that is not in the folder, so a missing file shows up
    // as a mismatch with any file that has content.
    for (const gtfs::OutputFile& f : made.files) EXPECT_EQ(now.value(f.name), f.bytes) << f.name.toStdString();
}

TEST(ImportJob, ProgressRunsForwardsToTheEndInJapanese) {
    QTemporaryDir dir;
    gridFeed(4, 2, 5).write(dir.filePath(QStringLiteral("feed")));
    std::vector<gtfs::ImportProgress> seen;
    const gtfs::ImportResult r =
        gtfs::runImport({dir.filePath(QStringLiteral("feed")), dir.filePath(QStringLiteral("out")), {}},
                        [&](const gtfs::ImportProgress& p) { seen.push_back(p); });
    ASSERT_TRUE(r.error.isEmpty());
    ASSERT_FALSE(seen.empty());
    QStringList phases;
    for (size_t i = 0; i < seen.size(); ++i) {
        // Equal fractions in a row are allowed, only a step back fails; the first report is
        // compared with 0.0.
        EXPECT_GE(seen[i].fraction, i ? seen[i - 1].fraction : 0.0) << seen[i].phase.toStdString();
        EXPECT_FALSE(seen[i].phase.isEmpty());
        if (!phases.contains(seen[i].phase)) phases << seen[i].phase;
    }
    EXPECT_EQ(seen.back().fraction, 1.0);
    // The feed has four routes, so 4/4 shows that the count reaches the last one. The other two
    // phases stand for the reading and the very end.
    for (const QString& phase : {QStringLiteral("stop_times.txt を読んでいます"),
                                 QStringLiteral("路線 4/4 を作っています"), QStringLiteral("終わりました")})
        EXPECT_TRUE(phases.contains(phase))
            << phase.toStdString() << " in " << phases.join(QLatin1Char('|')).toStdString();
}

TEST(ImportJob, CancelAtAnyPhaseLeavesTheFolderAsItWas) {
    QTemporaryDir dir;
    gridFeed(3, 2, 5).write(dir.filePath(QStringLiteral("feed")));
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    QFile old(QDir(out).filePath(QStringLiteral("1.hy3")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older");
    old.close();
    // The snapshot covers the feed and the output folder together with their parent, so a
    // temporary file left beside the output would be noticed as well.
    const QMap<QString, QByteArray> before = snapshot(dir.path());
    // Each text is the start of a phase, from reading the feed over building the second of three
    // routes to the file phase. All rounds share one output folder, so a round that changed it
    // would also fail the later ones.
    for (const QString& at :
         {QStringLiteral("stops.txt"), QStringLiteral("stop_times.txt"), QStringLiteral("fare_rules.txt"),
          QStringLiteral("路線 2/3"), QStringLiteral("ファイルを")}) {
        gtfs::CancelFlag cancel{false};
        const gtfs::ImportResult r = gtfs::runImport(
            {dir.filePath(QStringLiteral("feed")), out, {}},
            [&](const gtfs::ImportProgress& p) {
                // The flag is raised from inside the progress callback, so the import can only
                // notice it after the callback has returned.
                if (p.phase.startsWith(at)) cancel = true;
            },
            &cancel);
        // Shows that the phase was reported at all; otherwise a reworded phase text would look
        // like a cancel that was ignored.
        EXPECT_TRUE(cancel) << at.toStdString();
        EXPECT_TRUE(r.cancelled) << at.toStdString() << ": " << r.error.toStdString();
        EXPECT_EQ(r.error, QStringLiteral("取り込みを中止しました"));
        EXPECT_EQ(snapshot(dir.path()), before) << at.toStdString();
    }
}

TEST(ImportJob, RunsOnAWorkerThreadAndStopsWhenCancelledFromAnother) {
    QTemporaryDir dir;
    // 400 routes with 6 trips of 30 stops make 72,000 stop_times rows.
    gridFeed(400, 6, 30).write(dir.filePath(QStringLiteral("feed")));
    const QString out = dir.filePath(QStringLiteral("out"));
    // The output folder does not exist yet, so a cancelled import must not even leave an empty
    // one: snapshot would list it as "out/".
    const QMap<QString, QByteArray> before = snapshot(dir.path());
    gtfs::CancelFlag cancel{false};
    // The mutex guards building and is also held while cancel is set. The result r needs no lock,
    // because only the worker writes it and the test reads it after join.
    std::mutex m;
    std::condition_variable cv;
    bool building = false;
    gtfs::ImportResult r;
    std::thread worker([&] {
        r = gtfs::runImport(
            {dir.filePath(QStringLiteral("feed")), out, {}},
            [&](const gtfs::ImportProgress& p) {
                if (!p.phase.startsWith(QStringLiteral("路線"))) return;
                // The first route waits for the flag, so that the import is surely
                // caught mid-way.
                std::unique_lock lock(m);
                building = true;
                cv.notify_all();
                // Waiting releases the mutex, which lets the main thread see building and set
                // cancel. Once the flag is set the predicate is true at once, so a later route
                // report does not block.
                cv.wait(lock, [&] { return cancel.load(); });
            },
            &cancel);
        const std::lock_guard lock(m);
        building = true;  // finished before the first route: the test below then fails plainly
        cv.notify_all();
    });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return building; });
    }
    {
        // Setting the flag under the mutex matters although it is atomic: otherwise the worker
        // could find it false, miss the notification and then sleep for good.
        const std::lock_guard lock(m);
        cancel = true;
    }
    cv.notify_all();
    worker.join();
    EXPECT_TRUE(r.cancelled) << r.error.toStdString();
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST(ImportJob, TheTicketPluginPrintsTheOperatorsName) {
    struct Case {
        QStringList agencies;
        QString company;
        QStringList companies;
    };
    // 60 characters, so that the third case shows the cut to 40.
    const QString longName(60, QChar(0x9053));
    // One operator gives only the company, and the list stays empty; with two, the company is the
    // first and the list holds both. In the third case the leading semicolon is dropped while the
    // brackets stay, and no operator at all gives an empty company.
    const Case cases[] = {
        {{QStringLiteral("道南バス株式会社")}, QStringLiteral("道南バス株式会社"), {}},
        {{QStringLiteral("甲バス"), QStringLiteral("乙交通")},
         QStringLiteral("甲バス"),
         {QStringLiteral("甲バス"), QStringLiteral("乙交通")}},
        {{QStringLiteral(";[注意]交通"), longName},
         QStringLiteral("[注意]交通"),
         {QStringLiteral("[注意]交通"), longName.left(40)}},
        {{}, QString(), {}},
    };
    for (const Case& c : cases) {
        // The generated text goes through the real parser, so a name that upset the plug-in format
        // would show up as a parse error or a wrong company.
        const ticket::ParseResult p = ticket::parsePlugin(gtfs::ticketPlugin(c.agencies));
        ASSERT_TRUE(p.plugin) << p.errorLine << ": " << p.error.toStdString();
        EXPECT_EQ(p.plugin->company, c.company);
        EXPECT_EQ(p.plugin->companies, c.companies);
        EXPECT_TRUE(p.plugin->canStop && p.plugin->canRoute && p.plugin->canDate);
    }
}

// What the ticket preview shows: the operator's name in white on the band at the top, and the
// ticket number, the stop and the route below it.
TEST(ImportJob, TheTicketPreviewPrintsTheOperatorsNameOnTheBand) {
    // Counts the pure white pixels in rows 1 to 15 over the full width; the mask drops the alpha
    // byte before the comparison.
    const auto whiteInBand = [](const QImage& img) {
        int n = 0;
        for (int y = 1; y < 16; ++y)
            for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
        return n;
    };
    ticket::TicketInputs in;
    in.stop = QStringLiteral("室蘭フェリーターミナル");
    in.date = QStringLiteral("2026/12/20");
    in.route = 12;
    in.ticket = 3;
    in.row = 5;
    const ticket::ParseResult named = ticket::parsePlugin(gtfs::ticketPlugin({QStringLiteral("道南バス株式会社")}));
    // The plug-in without an operator is the baseline: both tickets are drawn from the same
    // inputs, so white that they share on the band cancels out.
    const ticket::ParseResult none = ticket::parsePlugin(gtfs::ticketPlugin({}));
    ASSERT_TRUE(named.plugin && none.plugin);
    const QImage ticket = ticket::renderTicket(*named.plugin, in);
    EXPECT_EQ(ticket.size(), QSize(180, 96));
    // The name's strokes, against a band without a name.
    EXPECT_GT(whiteInBand(ticket), whiteInBand(ticket::renderTicket(*none.plugin, in)) + 100);
    // Saves the ticket for viewing only when the variable names a folder, enlarged three times
    // from 180 by 96 to 540 by 288. QImage does not create the folder, and the outcome of saving
    // does not affect the test.
    const QByteArray dir = qgetenv("FB_TICKET_PNG_DIR");
    if (!dir.isEmpty()) ticket.scaled(540, 288).save(QString::fromLocal8Bit(dir) + QStringLiteral("/gtfs-ticket.png"));
}

}  // namespace
