// The operations console in the running program: Ctrl+K from either window, a route of the library
// set through the panel's door, and the console back at the next start when it was open.

#include "app/AppRoot.h"
#include "app/ConsoleWiring.h"
#include "app/DisplayWiring.h"
#include "app/ReadingsWiring.h"
#include "board/BoardLayout.h"
#include "board/BoardWindow.h"
#include "board/TicketNumbers.h"
#include "console/ConsoleSettings.h"
#include "console/ConsoleWindow.h"
#include "console/DisplayPage.h"
#include "console/ReadingsController.h"
#include "console/RouteLibraryController.h"
#include "console/RouteListModel.h"
#include "console/RoutePage.h"
#include "library/RouteLibrary.h"
#include "panel/ControlPanel.h"
#include "panel/PanelDoor.h"
#include "settings/SettingsRecord.h"
#include "ui/Dialogs.h"
#include "views/SettingsStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "support/ProgramFixture.h"
#include "support/QtPrint.h"

namespace fb::app {
namespace {

// Builds the folders above the target before copying; only the copy's result is returned, so a
// folder that could not be made shows up as a failed copy.
bool copyFile(const QString& from, const QString& to) {
    QDir().mkpath(QFileInfo(to).absolutePath());
    // QFile::copy refuses to overwrite, so an earlier target has to go first. Where there was
    // none, remove() merely returns false, which is ignored.
    QFile::remove(to);
    return QFile::copy(from, to);
}

// A feed folder in the (test's own) per-user library holding the sample route 35 as route 812.
QString sampleFeed() {
    // The same path is returned to the caller, and the tests compare the program's data folders
    // with it as text.
    const QString folder = library::defaultRoot() + QStringLiteral("/sample");
    EXPECT_TRUE(copyFile(QStringLiteral(FB_BINARY_DIR "/samples/35.hy3"), folder + QStringLiteral("/812.hy3")));
    EXPECT_TRUE(copyFile(QStringLiteral(FB_BINARY_DIR "/samples/35tp.csv"), folder + QStringLiteral("/812tp.csv")));
    EXPECT_TRUE(copyFile(QStringLiteral(FB_SOURCE_DIR "/data/samples/minato-basic.4SP"),
                         folder + QStringLiteral("/ticket.4SP")));
    // The number 812 in the row is also the stem of the two files copied above. The file is closed
    // when the function returns, so the index is fully written before a caller starts the program.
    QFile index(folder + QStringLiteral("/routes.csv"));
    EXPECT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(
        "route_number,route_id,route_name,direction,first_stop,last_stop,stops,tickets,part,agency_name\r\n"
        "812,R1,見本線,0,駅前,終点,28,28,,見本交通\r\n");
    return folder;
}

// Adds nothing to ProgramTest; it only gives these tests a suite name of their own.
class ConsoleInProgram : public fbtest::ProgramTest {
protected:
};

TEST_F(ConsoleInProgram, CtrlKOnTheBoardOrThePanelOpensIt) {
    app::AppRoot root;
    start(root);
    console::ConsoleWindow& console = root.console().window();
    EXPECT_FALSE(console.isVisible());
    for (QWidget* w : {static_cast<QWidget*>(&root.board()), static_cast<QWidget*>(&root.panel())}) {
        // Hidden again before each window's turn; otherwise the panel's pass would succeed on the
        // console the board had opened.
        console.hide();
        // Qt matches window shortcuts against the active window, so the window under test is made
        // active before the key is sent.
        QApplication::setActiveWindow(w);
        QTest::keyClick(w, Qt::Key_K, Qt::ControlModifier);
        EXPECT_TRUE(console.isVisible()) << w->objectName().toStdString();
        EXPECT_EQ(console.windowTitle(), QStringLiteral("運行コンソール"));
    }
    quit(root);
}

TEST_F(ConsoleInProgram, AChosenRouteRunsAsTheKeypadsResetWouldWithTheFeedsFolders) {
    const QString feed = sampleFeed();
    app::AppRoot root;
    start(root);
    root.console().open();
    auto* filter = root.console().routePage().findChild<QLineEdit*>(QStringLiteral("routeFilter"));
    // 見本 is part of the feed's route name 見本線, the only route in the library, so Return has one
    // route to choose.
    filter->setText(QStringLiteral("見本"));
    QTest::keyClick(filter, Qt::Key_Return);  // the lamp test runs inside, as for a click on リセット
    EXPECT_EQ(root.settings().FareDataDir, feed);
    EXPECT_EQ(root.settings().AnnounceDataDir, feed);
    EXPECT_EQ(root.settings().TicketPluginPath, feed + QStringLiteral("/ticket.4SP"));
    EXPECT_EQ(root.fares().RouteText, QStringLiteral("812"));
    // FarePos counts from 0 and FareRows from 1, so position 0 goes with FareRows(1) in the stop
    // name check below.
    EXPECT_EQ(root.fares().FarePos, 0);
    // Checked before the comparison, which two empty names would also pass.
    EXPECT_FALSE(root.board().reading().stopName.isEmpty());
    EXPECT_EQ(root.board().reading().stopName, root.fares().FareRows(1).StopName);
    // The keypad's displays show what was set, as after keying it in.
    EXPECT_EQ(root.panel().findChild<QLabel*>(QStringLiteral("Label2_0"))->text(), QStringLiteral("812"));
    quit(root);
}

// One colour over the whole strip: nothing printed on it.
bool plainStrip(const QImage& board, int t) {
    // Leaves out the strip's last pixel row. QRect's bottom() is inclusive: a strip 10 pixels high
    // from y = 0 has bottom 9, becomes 8 here, and the loop reads rows 0 to 8.
    const QRect strip = board::captionRect(t).adjusted(0, 0, 0, -1);
    // The corner pixel sets the colour the rest must match, so a strip of whatever single colour
    // counts as plain.
    const QRgb first = board.pixel(strip.topLeft());
    for (int y = strip.top(); y <= strip.bottom(); ++y)
        for (int x = strip.left(); x <= strip.right(); ++x)
            if (board.pixel(x, y) != first) return false;
    return true;
}

// What the window system was given to show, once the board has painted what is pending.
QImage onScreen(QWidget& w) {
    // The first pass handles events that may ask for a repaint, the posted UpdateRequest events
    // then carry the repaints out, and the last pass handles what those led to. Grabbing earlier
    // could return the picture from before the change.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QCoreApplication::processEvents();
    // Reads the screen instead of having the widget draw itself, as QWidget::grab() would, so
    // print left over in the window is seen too.
    return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(ConsoleInProgram, ALibraryRoutesCaptionsAreItsTicketNumbersOrItsBoardingStopsNeverTheSamples) {
    sampleFeed();
    app::AppRoot root;
    start(root);
    board::BoardWindow& b = root.board();
    const auto caption = [&](int t) { return b.findChild<QLabel*>(QStringLiteral("lblSeiriNum_%1").arg(t)); };
    // The sample settings show no captions: the built-in panel's sample stops are on the strips.
    ASSERT_TRUE(caption(1)->isHidden());
    // Strip 50 is the probe throughout: printed now, plain once the library route is set, printed
    // again at the end. That works because the route's ticket numbers stay below 50, which is
    // asserted further down.
    EXPECT_FALSE(plainStrip(onScreen(b), 50));

    const library::LibraryRoute* r = root.console().routePage().highlightedRoute();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(root.console().chooseRoute(*r));
    int tickets = 0;
    // The highest ticket number on any row tells how many captions to expect. The explicit int
    // lets std::max take a field of another integer type.
    for (int row = 1; row <= root.fares().FareCount; ++row)
        tickets = std::max<int>(tickets, root.fares().FareRows(row).TicketNumber);
    ASSERT_GT(tickets, 1);
    ASSERT_LT(tickets, 50);
    for (int t = 1; t <= 50; ++t) {
        // isVisible() also needs the board itself to be showing, whereas the isHidden() used
        // elsewhere looks only at the label's own state.
        EXPECT_EQ(caption(t)->isVisible(), t <= tickets) << t;
        if (t <= tickets) {
            EXPECT_EQ(caption(t)->text(), board::ticketNumberText(t, false)) << t;
        }
    }
    const QImage shown = onScreen(b);
    // A hidden label alone would not prove the strip empty, since the sample stops were printed
    // there before; hence the look at the pixels.
    for (int t = tickets + 1; t <= 50; ++t) EXPECT_TRUE(plainStrip(shown, t)) << t;

    // 「表示」: the stop where each number is taken; kept for the next start.
    auto* stops = root.display().page().findChild<QAbstractButton*>(QStringLiteral("captionStops"));
    ASSERT_NE(stops, nullptr);
    stops->click();
    ASSERT_EQ(b.routeCaptions().size(), 50);
    // The list counts from 0 and tickets from 1, so at(0) is ticket 1. With a highest number of
    // 20, at(20) would be ticket 21, the first without a stop.
    EXPECT_EQ(b.routeCaptions().at(0), root.fares().FareRows(1).StopName);
    EXPECT_TRUE(b.routeCaptions().at(tickets).isEmpty());
    EXPECT_EQ(root.consoleSettings().value(QStringLiteral("display/captions")).toString(), QStringLiteral("stops"));

    // A route that is not an import's gives the captions back to the options.
    root.settings().FareDataDir = QStringLiteral(FB_BINARY_DIR "/samples");
    ASSERT_TRUE(root.door().enterRoute(QStringLiteral("35"), QStringLiteral("1")));
    EXPECT_TRUE(b.routeCaptions().isEmpty());
    EXPECT_TRUE(caption(1)->isHidden());
    EXPECT_FALSE(plainStrip(onScreen(b), 50));
    quit(root);
}

TEST_F(ConsoleInProgram, CtrlOOnAnyPageBringsTheRoutesAndAsksForAFeed) {
    app::AppRoot root;
    start(root);
    root.console().open();
    console::ConsoleWindow& window = root.console().window();
    QStringList asked;
    // Stands in for the folder question, so no dialog opens. Each call is recorded, and the empty
    // answer means no feed was chosen. Inside the lambda, start is the suggested folder, not the
    // fixture's method.
    root.console().routePage().chooseFeed = [&](QWidget*, const QString& start) {
        asked << start;
        return QString();
    };
    int pages = 0;
    for (QWidget* page : window.findChildren<QWidget*>(QRegularExpression(QStringLiteral("Page$")))) {
        if (page->parentWidget() == nullptr || page->window() != &window || page == &root.console().routePage())
            continue;
        // A QTabWidget keeps its pages in an inner QStackedWidget, so this parent marks a real
        // page and drops nested widgets whose names merely end in Page.
        if (!page->parentWidget()->inherits("QStackedWidget")) continue;
        window.showPage(page);
        QApplication::setActiveWindow(&window);
        QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
        // EXPECT_EQ evaluates each argument once, so pages grows by one per turn: the second page
        // needs exactly two questions so far. A key press that asked twice or not at all fails
        // here.
        EXPECT_EQ(asked.size(), ++pages) << page->objectName().toStdString();
        EXPECT_EQ(window.currentPage(), &root.console().routePage()) << page->objectName().toStdString();
    }
    // Keeps the test from passing with no page tried. Of the four named, the route page is skipped
    // above, which leaves three.
    EXPECT_GE(pages, 3);  // 運行, 読み, リモート, 表示
    quit(root);
}

TEST_F(ConsoleInProgram, ALockedPanelRefusesTheRouteAndKeepsTheFolders) {
    sampleFeed();
    app::AppRoot root;
    start(root);
    const library::LibraryRoute* r = root.console().routePage().highlightedRoute();
    ASSERT_NE(r, nullptr);
    // Accepted while the panel is unlocked, so the refusal below can only come from the lock.
    ASSERT_TRUE(root.console().chooseRoute(*r));
    // A marker no feed uses: the accepted choice left the feed's folder here, and a refused one
    // that wrote it again would otherwise go unnoticed.
    root.settings().FareDataDir = QStringLiteral("/before");
    root.panel().findChild<QAbstractButton*>(QStringLiteral("Check1"))->click();  // 表示消去 locks route entry
    EXPECT_FALSE(root.console().chooseRoute(*r));
    EXPECT_EQ(root.settings().FareDataDir, QStringLiteral("/before"));
    EXPECT_TRUE(root.console()
                    .routePage()
                    .findChild<QLabel*>(QStringLiteral("libraryMessage"))
                    ->text()
                    .contains(QStringLiteral("812")));
    quit(root);
}

TEST_F(ConsoleInProgram, AMissingOrDamagedFareFileIsSaidOnTheConsoleAndSetsNothing) {
    const QString feed = sampleFeed();
    app::AppRoot root;
    start(root);
    const library::LibraryRoute* listed = root.console().routePage().highlightedRoute();
    ASSERT_NE(listed, nullptr);
    // Copied, because the route is chosen again in each case and must not depend on the page's
    // pointer staying good.
    const library::LibraryRoute r = *listed;
    const QString before = root.settings().FareDataDir;
    QLabel* message = root.console().routePage().findChild<QLabel*>(QStringLiteral("libraryMessage"));
    const QString file = feed + QStringLiteral("/812.hy3");
    // The damaged bytes carry their length, 6, because they contain zeros; without it QByteArray
    // would stop after the first byte. The literal is split before AB because A and B are hex
    // digits and would be read as part of the \x00 escape.
    struct Case {
        const char* what;
        QByteArray bytes;  // empty: no file
    } cases[] = {{"壊れている", QByteArray("\x1c\x00\x04\x00"
                                           "AB",
                                           6)},
                 {"ない", {}}};
    for (const Case& c : cases) {
        // Both cases start without the file; the damaged one then writes its own, and the missing
        // one leaves it absent.
        QFile::remove(file);
        if (!c.bytes.isEmpty()) {
            // Its scope ends before the route is chosen, so the bytes are on disk by then.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        EXPECT_FALSE(root.console().chooseRoute(r)) << c.what;
        EXPECT_EQ(root.settings().FareDataDir, before) << c.what;
        EXPECT_TRUE(message->text().contains(
            QStringLiteral("系統 812 の運賃データ %1 が%2").arg(file, QString::fromUtf8(c.what))))
            << message->text().toStdString();
        // The refusal is told in the console's label alone; no message box may be left waiting for
        // an answer.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.what;
    }
    quit(root);
}

// Three runs share the stored settings: the first quits with the console open, the second finds it
// open and closes it, the third must find it closed. The blocks destroy each AppRoot before the
// next is built.
TEST_F(ConsoleInProgram, ItComesBackAtTheNextStartWhenItWasOpenAtTheExit) {
    {
        app::AppRoot root;
        start(root);
        root.console().open();
        quit(root);
    }
    {
        app::AppRoot root;
        start(root);
        EXPECT_TRUE(root.console().window().isVisible());
        root.console().window().close();
        quit(root);
    }
    app::AppRoot root;
    start(root);
    EXPECT_FALSE(root.console().window().isVisible());
    quit(root);
}

// A start that never opens the console never reads the library (nor the readings of its feeds);
// the console's first showing reads both.
TEST_F(ConsoleInProgram, TheLibraryIsReadWhenTheConsoleFirstOpens) {
    sampleFeed();
    app::AppRoot root;
    root.settingsFile().setFilePath(settingsPath());
    // Both spies are attached before start(), so a read made during the start would be counted.
    QSignalSpy scanned(&root.console().library(), &console::RouteLibraryController::scanned);
    QSignalSpy readings(&root.readings().controller(), &console::ReadingsController::readingsShown);
    ASSERT_TRUE(root.start());
    QApplication::processEvents();
    EXPECT_FALSE(root.console().libraryWasNeeded());
    EXPECT_TRUE(scanned.isEmpty());
    EXPECT_EQ(root.console().routePage().model().routeCount(), 0);

    root.console().open();
    // wait() counts only a signal that arrives after it is called, so the scan has to finish in
    // the event loop, not inside open().
    ASSERT_TRUE(scanned.wait(5000));
    EXPECT_EQ(root.console().routePage().model().routeCount(), 1);
    // Looks at the count instead of waiting for a new signal, because the readings may already
    // have been shown during the wait for the scan.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !readings.isEmpty(); }, 5000));
    root.console().window().hide();
    root.console().open();  // read once: later reads follow imports and changes of readings
    QApplication::processEvents();
    EXPECT_EQ(scanned.size(), 1);
    quit(root);
}

}  // namespace
}  // namespace fb::app
