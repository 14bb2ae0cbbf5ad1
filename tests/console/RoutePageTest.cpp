/*
 * Drives the route page, the feed dialog, the library controller and the route list model through
 * real Qt widgets, found by object name, with typed keys and clicks standing in for a user.
 * Libraries are built in memory for the page and ordering checks, while the controller tests work
 * on temporary folders and wait for signals, because imports and scans end through the event loop.
 * File dialogs and importers are replaced through the chooseFeed and importer hooks, so the tests
 * decide what is picked and how an import ends. Checks on focus and visibility need a shown
 * window, and focus also needs it active, so those tests do that first.
 */
#include "console/ConsoleWindow.h"
#include "console/FeedDialog.h"
#include "console/RouteLibraryController.h"
#include "console/RouteListModel.h"
#include "console/RoutePage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <thread>

namespace fb::console {
namespace {

// Builds a route with only Japanese texts; readings and English names stay empty unless a test
// sets them. With no stops, value(0) and value(-1) both give an empty string, so firstStop and
// lastStop are empty and stops is 0.
library::LibraryRoute route(int number, const QString& name, const QStringList& stops = {}) {
    library::LibraryRoute r;
    r.number = number;
    r.routeName = name;
    r.agency = QStringLiteral("道南バス");
    r.stopNames = stops;
    r.firstStop = stops.value(0);
    r.lastStop = stops.value(stops.size() - 1);
    r.stops = static_cast<int>(stops.size());
    return r;
}

// Starts a test with a shown, active window holding a page of routes 7, 34 and 134. The fatal
// check in SetUp stops a test body from running with a null filter.
class RoutePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.addPage(page, QStringLiteral("路線"));
        window.show();
        // hasFocus() is true only inside the active window, so without this the keyboard checks
        // would fail even when the page moved the focus properly.
        QApplication::setActiveWindow(&window);
        // The library is shared and const, so a test that wants other routes hands over a whole
        // new one instead of editing this one.
        page->setLibrary(std::make_shared<const library::SearchableLibrary>(std::vector<library::LibraryRoute>{
            route(7, QStringLiteral("港線"), {QStringLiteral("室蘭駅"), QStringLiteral("港")}),
            route(34, QStringLiteral("地球岬団地線"), {QStringLiteral("東室蘭駅東口"), QStringLiteral("地球岬団地")}),
            route(134, QStringLiteral("白鳥台線"), {QStringLiteral("白鳥台"), QStringLiteral("東室蘭駅東口")})}));
        filter = page->findChild<QLineEdit*>(QStringLiteral("routeFilter"));
        ASSERT_NE(filter, nullptr);
    }
    // Runs the keys and returns the number of the route chosen by them. The spy exists before the
    // keys are sent, and -1 stands for no choice as well as for more than one, so a doubled signal
    // fails a test too.
    int chosenAfter(const std::function<void()>& keys) {
        QSignalSpy chosen(page, &RoutePage::routeChosen);
        keys();
        if (chosen.size() != 1) return -1;
        return chosen.front().front().value<library::LibraryRoute>().number;
    }
    ConsoleWindow window;
    RoutePage* page = new RoutePage;
    QLineEdit* filter = nullptr;
};

TEST_F(RoutePageTest, TypingNarrowsTheListArrowsMoveAndEnterChooses) {
    EXPECT_EQ(page->model().rowCount(), 3);
    // Sent to the window and not to the filter, so the shortcut itself has to bring the focus
    // there.
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(filter->hasFocus());
    // "34" is also part of 134, so both stay in the list; Enter without an arrow key takes the
    // first row, which has to be the exact number.
    EXPECT_EQ(chosenAfter([&] {
                  QTest::keyClicks(filter, QStringLiteral("34"));
                  QTest::keyClick(filter, Qt::Key_Return);
              }),
              34);
    EXPECT_EQ(page->model().rowCount(), 2);  // 34 itself first, then 134
    // The filter still holds "34", so one Down goes from row 0 (34) to row 1 (134).
    EXPECT_EQ(chosenAfter([&] {
                  QTest::keyClick(filter, Qt::Key_Down);
                  QTest::keyClick(filter, Qt::Key_Return);
              }),
              134);
    EXPECT_TRUE(filter->hasFocus());  // the arrows moved the list, not the keyboard

    filter->clear();
    filter->setText(QStringLiteral("ひがしむろらん"));  // no reading in the routes: nothing
    EXPECT_EQ(page->model().rowCount(), 0);
    // With no rows there is nothing to choose, so Enter must send no signal, which the helper
    // reports as -1.
    EXPECT_EQ(chosenAfter([&] { QTest::keyClick(filter, Qt::Key_Return); }), -1);
    // Kanji match inside stop names: 東室蘭駅東口 is the first stop of 34 and the last stop of 134, so
    // both are found and Enter takes 34.
    filter->setText(QStringLiteral("東室蘭"));
    EXPECT_EQ(page->model().rowCount(), 2);
    EXPECT_EQ(chosenAfter([&] { QTest::keyClick(filter, Qt::Key_Return); }), 34);
}

TEST_F(RoutePageTest, EnglishAndRomajiFindRoutesAndAFilterThatFindsNothingSaysSo) {
    library::LibraryRoute kashiwa =
        route(9, QStringLiteral("柏線"), {QStringLiteral("柏町1丁目"), QStringLiteral("帯広駅")});
    // Readings and English names run parallel to the two stopNames, one entry per stop in the same
    // order.
    kashiwa.stopReadings = {QStringLiteral("かしわまちいっちょうめ"), QStringLiteral("おびひろえき")};
    kashiwa.stopNamesEn = {QStringLiteral("Kashiwa-machi 1-chome"), QStringLiteral("Obihiro Sta.")};
    kashiwa.routeNameEn = QStringLiteral("Kashiwa Line");
    // Replaces the library from SetUp. Route 7 has neither readings nor English, so a row count of
    // 1 shows that the typed text matched 柏線 alone.
    page->setLibrary(std::make_shared<const library::SearchableLibrary>(std::vector<library::LibraryRoute>{
        route(7, QStringLiteral("港線"), {QStringLiteral("室蘭駅"), QStringLiteral("港")}), kashiwa}));
    auto* none = page->findChild<QLabel*>(QStringLiteral("routeFilterEmpty"));
    ASSERT_NE(none, nullptr);
    // These vary case, hyphen, spacing and the long-vowel mark. "obihiro eki" occurs in none of
    // the English texts, since the stop is "Obihiro Sta." there; only the reading おびひろえき spells
    // it.
    for (const char* typed : {"kashiwa", "KASHIWAMACHI", "obihiro eki", "Obihiro Sta.", "Kashiwa-machi 1", "ōbihiro"}) {
        filter->setText(QString::fromUtf8(typed));
        ASSERT_EQ(page->model().rowCount(), 1) << typed;
        EXPECT_EQ(page->model().routeAt(0)->number, 9) << typed;
        EXPECT_FALSE(none->isVisible()) << typed;
    }
    EXPECT_EQ(page->model().data(page->model().index(0, RouteListModel::English), Qt::DisplayRole).toString(),
              QStringLiteral("Kashiwa Line"));
    filter->setText(QStringLiteral("shinjuku"));
    EXPECT_EQ(page->model().rowCount(), 0);
    // isVisible() also needs the parents to be shown, which SetUp took care of; in a hidden window
    // this would be false whatever the page did.
    EXPECT_TRUE(none->isVisible());
    EXPECT_TRUE(none->text().contains(QStringLiteral("「shinjuku」に合う路線はありません")))
        << none->text().toStdString();
    filter->clear();
    EXPECT_FALSE(none->isVisible());
}

TEST_F(RoutePageTest, CtrlOAsksForAFeedAndHandsTheChoiceOn) {
    QStringList asked;
    // Takes the place of the real dialog, which would wait for a user. It records the start
    // folder, answers the first call with a zip and later calls with an empty string, which means
    // cancelled.
    page->chooseFeed = [&](QWidget*, const QString& start) {
        asked << start;
        return asked.size() == 1 ? QStringLiteral("/feeds/donanbus.zip") : QString();
    };
    QSignalSpy requested(page, &RoutePage::importRequested);
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested.front().front().toString(), QStringLiteral("/feeds/donanbus.zip"));
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);  // cancelled this time
    // The spy keeps counting from the first key press, so a count still at 1 means the cancelled
    // dialog requested nothing.
    EXPECT_EQ(requested.size(), 1);
    EXPECT_EQ(asked.value(1), QStringLiteral("/feeds"));  // the dialog starts where the last feed was
}

TEST(FeedDialogTest, TakesATypedFeedFolderOrZipAndOpensAnyOtherFolder) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("feed")));
    QDir().mkpath(dir.filePath(QStringLiteral("other")));
    // Both files stay empty, so only names can decide: stops.txt is the sole difference between
    // the folders "feed" and "other", and a.zip holds no archive data.
    for (const char* name : {"feed/stops.txt", "a.zip"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Types a path into a fresh dialog, presses Enter and returns the accepted path, or "(open)"
    // if the dialog was not accepted. The null check is an EXPECT followed by a return because
    // ASSERT cannot be used in a function that returns a value.
    const auto typed = [&](const QString& text) {
        FeedDialog d(nullptr, dir.path());
        EXPECT_EQ(d.windowTitle(), QStringLiteral("フィードを読み込む"));
        // open() returns at once, unlike exec(), so the following lines can type into the dialog.
        d.open();
        auto* edit = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        EXPECT_NE(edit, nullptr);
        if (!edit) return QString();
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
        return d.result() == QDialog::Accepted ? d.chosenPath() : QStringLiteral("(open)");
    };
    EXPECT_EQ(typed(dir.filePath(QStringLiteral("feed"))), QDir(dir.filePath(QStringLiteral("feed"))).absolutePath());
    // A bare name is resolved against the folder the dialog was opened in, and the result is still
    // an absolute path.
    EXPECT_EQ(typed(QStringLiteral("feed")), QDir(dir.filePath(QStringLiteral("feed"))).absolutePath());
    EXPECT_EQ(typed(dir.filePath(QStringLiteral("a.zip"))), dir.filePath(QStringLiteral("a.zip")));
    // A folder without stops.txt is one to step into, so Enter must not accept the dialog.
    EXPECT_EQ(typed(dir.filePath(QStringLiteral("other"))), QStringLiteral("(open)"));
}

TEST(RouteLibraryControllerTest, ImportRunsOffTheUiThreadShowsProgressAndCanBeCancelled) {
    QTemporaryDir dir;
    RoutePage page;
    RouteLibraryController c(page, dir.path());
    const auto ui = std::this_thread::get_id();
    // Written by the importer's thread and read by the test's, hence atomic.
    std::atomic<bool> offThread{false};
    c.importer = [&](const QString&, const QString&, const library::ImportProgress& progress,
                     const std::atomic<bool>& cancel) {
        offThread = std::this_thread::get_id() != ui;
        progress(0.5, QStringLiteral("系統を作っています"));
        while (!cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        library::ImportOutcome o;
        o.cancelled = true;
        o.message = QStringLiteral("読み込みを中止しました。");
        return o;
    };
    auto* cancelButton = page.findChild<QPushButton*>(QStringLiteral("importCancel"));
    auto* importButton = page.findChild<QPushButton*>(QStringLiteral("importFeed"));
    QSignalSpy ended(&c, &RouteLibraryController::importEnded);
    c.startImport(QStringLiteral("/feeds/x.zip"));
    // Checked before events are processed: startImport itself must disable the button, so that a
    // second import can't be started meanwhile.
    EXPECT_FALSE(importButton->isEnabled());
    // qWaitFor keeps the event loop running, which lets the progress reported on the other thread
    // reach the label.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return page.findChild<QLabel*>(QStringLiteral("importPhase"))->text() == QStringLiteral("系統を作っています");
    }));
    // The reported fraction 0.5 becomes 500, so the bar counts in thousandths.
    EXPECT_EQ(page.findChild<QProgressBar*>(QStringLiteral("importProgress"))->value(), 500);
    // This click is what ends the importer's loop, by way of its cancel flag.
    QTest::mouseClick(cancelButton, Qt::LeftButton);
    // wait() counts only a signal that comes while it waits, so importEnded has to arrive through
    // the event loop and not during the click.
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_TRUE(offThread);
    EXPECT_TRUE(importButton->isEnabled());
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("libraryMessage"))->text(),
              QStringLiteral("読み込みを中止しました。"));
}

TEST(RouteLibraryControllerTest, AFinishedImportRereadsTheLibraryAndGivesTheFilterTheKeyboard) {
    QTemporaryDir dir;
    ConsoleWindow window;
    auto* page = new RoutePage;
    window.addPage(page, QStringLiteral("路線"));
    window.show();
    QApplication::setActiveWindow(&window);
    RouteLibraryController c(*page, dir.path());
    // Acts as a successful import by writing a feed folder "f" into the library root. The root is
    // captured by value, so the importer carries its own copy to the thread it runs on. The file
    // is closed when f goes out of scope on return, ahead of the scan that reads it.
    c.importer = [root = dir.path()](const QString&, const QString&, const library::ImportProgress&,
                                     const std::atomic<bool>&) {
        QDir().mkpath(root + QStringLiteral("/f"));
        QFile f(root + QStringLiteral("/f/routes.csv"));
        f.open(QIODevice::WriteOnly);
        f.write("route_number,route_name\r\n5,五番線\r\n");
        library::ImportOutcome o;
        o.ok = true;
        o.routes = 1;
        o.message = QStringLiteral("1 系統を読み込みました。");
        return o;
    };
    // Waits for scanned and not importEnded, because the list is filled only once the library has
    // been read again.
    QSignalSpy scanned(&c, &RouteLibraryController::scanned);
    c.startImport(QStringLiteral("/feeds/f"));
    ASSERT_TRUE(scanned.wait(5000));
    // The row has to come from the routes.csv on disk; the outcome carries just a count and a
    // message.
    EXPECT_EQ(page->model().rowCount(), 1);
    EXPECT_TRUE(page->findChild<QLineEdit*>(QStringLiteral("routeFilter"))->hasFocus());
}

}  // namespace
}  // namespace fb::console

namespace fb::console {
namespace {

TEST(RouteLibraryControllerTest, WhatAKilledImportLeftIsPutBackAndSaidWhenTheLibraryIsRead) {
    QTemporaryDir dir;
    RoutePage page;
    RouteLibraryController c(page, dir.path());
    // Killed between the two renames of a swap: the feed is only in its aside copy.
    const QString aside = dir.filePath(QStringLiteral(".gtfs.old0"));
    QDir().mkpath(aside);
    QFile f(aside + QStringLiteral("/routes.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("route_number,route_name\r\n5,五番線\r\n");
    // f lives until the end of the test, so it is closed here to get the buffered text onto the
    // disk before the scan.
    f.close();
    QSignalSpy scanned(&c, &RouteLibraryController::scanned);
    c.rescan();
    ASSERT_TRUE(scanned.wait(5000));
    // Route 5 is listed although no folder named gtfs existed when the scan began, so the aside
    // copy is put back before the routes are read.
    EXPECT_EQ(page.model().rowCount(), 1);
    EXPECT_TRUE(page.findChild<QLabel*>(QStringLiteral("libraryMessage"))
                    ->text()
                    .contains(QStringLiteral("「gtfs」: 取り込みが途中で止まったため、前のフィードに戻しました")));
    // Hidden entries are included, so a leftover .gtfs.old0 would show up here. One entry named
    // gtfs means that the copy was renamed, not duplicated.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("gtfs")});
}

TEST(RouteListModelTest, TheDirectionIsTheHeadsignElseOutwardOrReturnAsGtfsJpCountsThem) {
    // A headsign wins over the direction. Without one, "1" gives 往 and "0" gives 復, an empty
    // direction stays empty, and an unknown value such as "2" is shown as it stands.
    const struct {
        const char* headsign;
        const char* direction;
        const char* shown;
    } cases[] = {{"地球岬団地", "1", "地球岬団地"}, {"", "1", "往"}, {"", "0", "復"}, {"", "", ""}, {"", "2", "2"}};
    for (const auto& c : cases) {
        library::LibraryRoute r;
        r.headsign = QString::fromUtf8(c.headsign);
        r.direction = QString::fromUtf8(c.direction);
        EXPECT_EQ(directionText(r), QString::fromUtf8(c.shown)) << c.direction;
    }
}

// A feed with only kana readings has no English route name or headsign: the column says where the
// bus goes by the English made for its stops, as the English greeting does.
TEST(RouteListModelTest, TheEnglishColumnFallsBackToTheEndsAndTheLastStop) {
    // The route name comes first, followed by "for" and the headsign, or the last stop if there is
    // no headsign. With neither name nor headsign, both ends are joined by an arrow. A last stop
    // alone still gives "for Obihiro Sta.", but a first stop alone gives an empty text.
    const struct {
        const char *name, *headsign, *first, *last, *shown;
    } cases[] = {
        {"Kashiwa Line", "Obihiro", "Kashiwa-machi 1-chome", "Obihiro Sta.", "Kashiwa Line, for Obihiro"},
        {"Kashiwa Line", "", "Kashiwa-machi 1-chome", "Obihiro Sta.", "Kashiwa Line, for Obihiro Sta."},
        {"Kashiwa Line", "", "", "", "Kashiwa Line"},
        {"", "Obihiro", "Kashiwa-machi 1-chome", "Obihiro Sta.", "for Obihiro"},
        {"", "", "Kashiwa-machi 1-chome", "Obihiro Sta.", "Kashiwa-machi 1-chome → Obihiro Sta."},
        {"", "", "", "Obihiro Sta.", "for Obihiro Sta."},  // the first stop in kanji with no reading
        {"", "", "Kashiwa-machi 1-chome", "", ""},         // nowhere to say it goes
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        library::LibraryRoute r;
        r.routeNameEn = QString::fromUtf8(c.name);
        r.headsignEn = QString::fromUtf8(c.headsign);
        r.firstStopEn = QString::fromUtf8(c.first);
        r.lastStopEn = QString::fromUtf8(c.last);
        EXPECT_EQ(englishText(r), QString::fromUtf8(c.shown)) << c.shown;
    }
}

}  // namespace
}  // namespace fb::console

namespace fb::console {
namespace {

// Builds a route as read from a named feed. Agency and both ends are the same for all routes made
// here, and the route name and dates stay empty, so a test sets just what it compares.
library::LibraryRoute fed(const char* feed, int number, const char* routeId, const char* direction,
                          const char* headsign) {
    library::LibraryRoute r;
    r.feed = QString::fromUtf8(feed);
    r.folder = QStringLiteral("/lib/") + r.feed;
    r.number = number;
    r.routeId = QString::fromUtf8(routeId);
    r.direction = QString::fromUtf8(direction);
    r.headsign = QString::fromUtf8(headsign);
    r.agency = QStringLiteral("道南バス株式会社");
    r.firstStop = QStringLiteral("室蘭駅前");
    r.lastStop = QStringLiteral("東町ターミナル");
    return r;
}

TEST(RouteListOrder, BothDirectionsOfARouteFollowEachOtherInEachFeed) {
    // R1 covers 1 and 9 and R2 covers 2 and 12, so 9 and 12 move up behind their partners. 3 has
    // no route id and stays single, and b's R1 is kept apart from a's because grouping stays
    // within a feed.
    std::vector<library::LibraryRoute> routes{
        fed("a", 1, "R1", "1", ""),  fed("a", 2, "R2", "1", ""), fed("a", 3, "", "", ""),   fed("a", 9, "R1", "0", ""),
        fed("a", 12, "R2", "0", ""), fed("b", 1, "R1", "1", ""), fed("b", 4, "R1", "0", "")};
    groupDirections(routes);
    QStringList order;
    for (const auto& r : routes) order << r.feed + QString::number(r.number);
    EXPECT_EQ(order.join(QLatin1Char(' ')), QStringLiteral("a1 a9 a2 a12 a3 b1 b4"));

    // A feed with a route_id per direction: the short name, or the name without its direction, pairs them.
    std::vector<library::LibraryRoute> split{fed("c", 7, "R7a", "1", ""),  fed("c", 1, "R7b", "0", ""),
                                             fed("c", 2, "R2a", "1", ""),  fed("c", 3, "R9", "1", ""),
                                             fed("c", 40, "R2b", "0", ""), fed("c", 41, "R9b", "0", "")};
    // Indexes refer to the order written above, so the names must be set before the sort below
    // moves the routes.
    split[0].routeShortName = split[1].routeShortName = QStringLiteral("7");
    // The pairs differ only in 往 and 復. The digits １ and ２ keep the two lines apart, and the text
    // in brackets after the direction has to match as well.
    split[2].routeName = QStringLiteral("港北柏木線１　往");
    split[4].routeName = QStringLiteral("港北柏木線１　復");
    split[5].routeName = QStringLiteral("港北柏木線２　復（鷲別経由）");
    split[3].routeName = QStringLiteral("港北柏木線２　往（鷲別経由）");
    // Puts the routes in number order, 1 2 3 7 40 41, before grouping. Grouping then keeps a pair
    // at the place of its lower number: 7 moves up behind 1, although 1 is direction "0" and 7 is
    // direction "1".
    std::sort(split.begin(), split.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    groupDirections(split);
    order.clear();
    for (const auto& r : split) order << QString::number(r.number);
    EXPECT_EQ(order.join(QLatin1Char(' ')), QStringLiteral("1 7 2 40 3 41"));
}

TEST(RouteListOrder, AChosenRouteIsNamedByItsNameElseWhereItGoesElseItsEnds) {
    // The ends come from fed() and appear only when name and headsign are both empty; a name
    // without a headsign stands alone, with no ends added.
    const struct {
        const char* name;
        const char* headsign;
        const char* title;
    } cases[] = {{"港線", "", "港線"},
                 {"港線", "東町ターミナル", "港線 東町ターミナル行き"},
                 {"", "東町ターミナル", "東町ターミナル行き"},
                 {"", "", "室蘭駅前 → 東町ターミナル"}};
    for (const auto& c : cases) {
        library::LibraryRoute r = fed("a", 7, "R7", "1", c.headsign);
        r.routeName = QString::fromUtf8(c.name);
        EXPECT_EQ(chosenRouteTitle(r), QString::fromUtf8(c.title)) << c.title;
    }
}

// Two imports of one operator, route numbers repeated across them, no route names: the feed tells
// them apart, the empty name column takes no room, and where the bus goes is in sight first.
TEST(RouteListColumns, TheFeedAndItsDatesShowAnEmptyColumnHidesAndTheDirectionIsInSight) {
    ConsoleWindow window;
    auto* page = new RoutePage;
    window.addPage(page, QStringLiteral("路線"));
    window.show();
    // Number, route id, direction and headsign are equal on purpose, leaving only the feed and its
    // dates to tell the two rows apart.
    std::vector<library::LibraryRoute> routes{fed("donanbus-2020", 7, "R1", "1", "東町ターミナル"),
                                              fed("donanbus-2026", 7, "R1", "1", "東町ターミナル")};
    routes[0].validity.from = QDate(2020, 4, 1);
    routes[0].validity.to = QDate(2021, 4, 1);
    routes[0].validity.fromFeedInfo = true;
    routes[1].validity.from = QDate(2026, 4, 1);
    routes[1].validity.to = QDate(2027, 3, 31);
    page->setLibrary(std::make_shared<const library::SearchableLibrary>(routes));
    // The page hands out its model as const, while setting the date needs a mutable one.
    auto& model = const_cast<RouteListModel&>(page->model());
    // Fixes the date so the result doesn't depend on the day the test runs: 2027/01/04 is past
    // 2021/04/01 but within 2026/04/01 to 2027/03/31, so row 0 has expired and row 1 is current.
    model.setToday(QDate(2027, 1, 4));
    const auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
        return model.data(model.index(row, column), role);
    };
    EXPECT_EQ(cell(0, RouteListModel::Feed).toString(), QStringLiteral("donanbus-2020"));
    EXPECT_EQ(cell(1, RouteListModel::Feed).toString(), QStringLiteral("donanbus-2026"));
    EXPECT_EQ(cell(0, RouteListModel::Validity).toString(), QStringLiteral("2020/04/01〜2021/04/01(期限切れ)"));
    EXPECT_TRUE(cell(0, RouteListModel::Validity, Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("2021/04/01 で終わっています")));
    // A colour is supplied only for the expired row; an invalid value leaves the view's normal
    // text colour for the current one.
    EXPECT_TRUE(cell(0, RouteListModel::Validity, Qt::ForegroundRole).isValid());
    EXPECT_EQ(cell(1, RouteListModel::Validity).toString(), QStringLiteral("2026/04/01〜2027/03/31"));
    EXPECT_FALSE(cell(1, RouteListModel::Validity, Qt::ForegroundRole).isValid());
    // The highlighted route's expired feed is said under the list too.
    auto* note = page->findChild<QLabel*>(QStringLiteral("feedValidity"));
    ASSERT_NE(note, nullptr);
    auto* rows = page->findChild<QTreeView*>(QStringLiteral("routeList"));
    // Goes to row 1 first so that selecting row 0 is a real change; setting an index that is
    // already current sends no change signal.
    rows->setCurrentIndex(model.index(1, 0));
    rows->setCurrentIndex(model.index(0, 0));
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(QStringLiteral("donanbus-2020"))) << note->text().toStdString();
    rows->setCurrentIndex(model.index(1, 0));
    EXPECT_FALSE(note->isVisible());

    auto* list = page->findChild<QTreeView*>(QStringLiteral("routeList"));
    ASSERT_NE(list, nullptr);
    // Neither route has a route name, so the whole column is empty and must be hidden.
    EXPECT_TRUE(list->isColumnHidden(RouteListModel::Name));
    EXPECT_FALSE(list->isColumnHidden(RouteListModel::Feed));
    const QHeaderView* head = list->header();
    // Both columns must lie fully within the viewport: a left edge of at least 0 and a right edge
    // no further than its width mean no sideways scrolling is needed to read them.
    for (int c : {RouteListModel::Direction, RouteListModel::Ends}) {
        EXPECT_GE(head->sectionViewportPosition(c), 0);
        EXPECT_LE(head->sectionViewportPosition(c) + head->sectionSize(c), list->viewport()->width()) << c;
        // Being in view is not enough; the column must also be at least as wide as the text of row
        // 0, or the text would be cut short.
        EXPECT_GE(head->sectionSize(c), list->fontMetrics().horizontalAdvance(cell(0, c).toString())) << c;
    }
}

}  // namespace
}  // namespace fb::console
