// The page 「読み」 in the running program: its place in the console, no reading changed while an
// import runs nor an import started while a change is written, a change of the board's route
// heard at the next route setting, and 「試聴」 through the tape's own speech, which ■ cuts short.

#include "announce/AnnouncementTape.h"
#include "app/AppRoot.h"
#include "app/ConsoleWiring.h"
#include "app/ReadingsWiring.h"
#include "console/ConsoleSettings.h"
#include "console/ConsoleWindow.h"
#include "console/ReadingListModel.h"
#include "console/ReadingsController.h"
#include "console/ReadingsPage.h"
#include "console/RouteLibraryController.h"
#include "console/RouteListModel.h"
#include "console/RoutePage.h"
#include "library/LibraryImport.h"
#include "library/RouteLibrary.h"
#include "panel/ControlPanel.h"
#include "panel/PanelDoor.h"
#include "speech/UserWords.h"
#include "ui/Dialogs.h"
#include "views/SettingsStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/ProgramFixture.h"
#include "support/QtPrint.h"

namespace fb::app {
namespace {

// Drives the readings page together with the parts of the program it shares data with: the route
// library, the tape, the panel and the settings. A feed is imported through the route page, a
// stop's reading or a user's word is changed, and the result is looked for on the page, in the
// tape's texts or in the speech engine. Imports and rewrites finish later than the call that
// starts them, so the tests watch for readingsShown, importEnded and scanned before reading any
// result. The tests that need the shared feed are skipped where it is absent.
const QString kFeed = QStringLiteral(FB_SHARED_DIR "/gtfs/donanbus");

class ReadingsInProgram : public fbtest::ProgramTest {
protected:
    // Hides the fixture's own start and also waits for the first list of readings. The spy is made
    // before the program starts, and its count is tested instead of calling wait(), because the
    // signal may already have come by then and wait() would look for another.
    void start(app::AppRoot& root) {
        QSignalSpy shown(&root.readings().controller(), &console::ReadingsController::readingsShown);
        ProgramTest::start(root);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000));
    }
    // The feed through the route page's own import.
    void importFeed(app::AppRoot& root) {
        // Both spies are made before the import starts, so that neither signal can pass unseen.
        // The end of the import is not enough: the pages read the library after it, and the tests
        // need their lists filled.
        QSignalSpy shown(&root.readings().controller(), &console::ReadingsController::readingsShown);
        QSignalSpy ended(&root.console().library(), &console::RouteLibraryController::importEnded);
        root.console().library().startImport(kFeed);
        ASSERT_TRUE(ended.wait(10000));
        ASSERT_TRUE(ended.front().front().value<library::ImportOutcome>().ok);
        // Both pages read the library again.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !shown.isEmpty() && root.console().routePage().model().routeCount() > 0; }, 5000));
    }
    // Counts from the moment it is called, so call it straight after the change, with no event
    // loop run between them. A list shown earlier is not seen, and the wait would then fail after
    // 5 s.
    void waitForRewrite(app::AppRoot& root) {
        QSignalSpy shown(&root.readings().controller(), &console::ReadingsController::readingsShown);
        ASSERT_TRUE(shown.wait(5000));
    }
    // A route of the library that speaks the stop, set on the board as the route list sets it.
    int setRouteSpeaking(app::AppRoot& root, const QString& stop) {
        // Returns 0 when the stop is unknown, when no route speaks it or when the route cannot be
        // chosen; callers assert a number above 0. The stop's first route is taken, and the
        // highlighted one is checked against it in case the filter leads to another.
        const library::StopReading* s = root.readings().page().model().readings()->find(stop);
        EXPECT_NE(s, nullptr);
        if (!s || s->row.routes.isEmpty()) return 0;
        const int number = s->row.routes.front();
        root.console()
            .routePage()
            .findChild<QLineEdit*>(QStringLiteral("routeFilter"))
            ->setText(QString::number(number));
        const library::LibraryRoute* r = root.console().routePage().highlightedRoute();
        EXPECT_TRUE(r && r->number == number);
        if (!r || !root.console().chooseRoute(*r)) return 0;
        return number;
    }
    QString pageMessage(app::AppRoot& root) {
        return root.readings().page().findChild<QLabel*>(QStringLiteral("readingMessage"))->text();
    }
};

TEST_F(ReadingsInProgram, ThePageSitsBesideTheRoutesAndWaitsForAnImport) {
    if (!QFileInfo::exists(kFeed)) GTEST_SKIP() << "no shared feed";
    // A feed of the library before it, shown first.
    QDir().mkpath(library::defaultRoot() + QStringLiteral("/aaa"));
    QFile readings(library::defaultRoot() + QStringLiteral("/aaa/readings.csv"));
    ASSERT_TRUE(readings.open(QIODevice::WriteOnly));
    readings.write("stop_name,reading,source,feed_reading,route_numbers\r\n駅前,えきまえ,feed,えきまえ,1\r\n");
    readings.close();
    app::AppRoot root;
    start(root);
    auto* tabs = root.console().window().findChild<QTabWidget*>(QStringLiteral("consolePages"));
    ASSERT_NE(tabs, nullptr);
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i) titles << tabs->tabText(i);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("路線"), QStringLiteral("運行"), QStringLiteral("読み"),
                                   QStringLiteral("リモート"), QStringLiteral("表示"), QStringLiteral("声")}));
    EXPECT_EQ(root.readings().page().currentFeed().name, QStringLiteral("aaa"));
    EXPECT_EQ(root.readings().page().model().rowCount(), 1);
    // Ctrl+F finds on the page shown, whichever it is.
    console::ConsoleWindow& window = root.console().window();
    root.console().open();
    // Keyboard focus belongs to the active window, so without this hasFocus() below could be false
    // on the right field.
    QApplication::setActiveWindow(&window);
    for (QWidget* page :
         {static_cast<QWidget*>(&root.readings().page()), static_cast<QWidget*>(&root.console().routePage())}) {
        window.showPage(page);
        QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
        const char* filter = page == &root.console().routePage() ? "routeFilter" : "readingFilter";
        EXPECT_TRUE(page->findChild<QLineEdit*>(QString::fromLatin1(filter))->hasFocus()) << filter;
    }

    // An import held at its start: the page refuses changes until it has ended.
    std::atomic<bool> release{false};
    console::RouteLibraryController& library = root.console().library();
    // Stands in for the importer and holds the import until the test lets it go. The test sets
    // release after startImport has returned, so this has to run on another thread, which is why
    // the flag is atomic. Heeding cancel as well lets a program that is closing end the wait.
    library.importer = [&](const QString& feed, const QString& where, const library::ImportProgress& p,
                           const std::atomic<bool>& cancel) {
        while (!release && !cancel) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return library::importIntoLibrary(feed, where, p, cancel);
    };
    QSignalSpy shown(&root.readings().controller(), &console::ReadingsController::readingsShown);
    library.startImport(kFeed);
    // Looked at before any event loop runs: the page must refuse changes from the moment the
    // import starts.
    EXPECT_TRUE(root.readings()
                    .page()
                    .findChild<QLabel*>(QStringLiteral("readingHint"))
                    ->text()
                    .contains(QStringLiteral("読み込んでいるあいだは")));
    release = true;
    ASSERT_TRUE(shown.wait(10000));
    // Once imported the page shows the feed just imported, and the next start shows it again.
    EXPECT_GT(root.readings().page().model().rowCount(), 200);
    EXPECT_EQ(root.readings().page().currentFeed().name, QStringLiteral("donanbus"));
    EXPECT_EQ(root.readings().page().findChild<QLabel*>(QStringLiteral("readingHint"))->text(), console::readingHint());
    quit(root);
    EXPECT_EQ(root.consoleSettings().value(console::ConsoleSettings::kReadingsFeed.key()).toString(),
              QStringLiteral("donanbus"));
}

TEST_F(ReadingsInProgram, AChangeOfTheBoardsRouteIsHeardAtTheNextRouteSettingAndHoldsImports) {
    if (!QFileInfo::exists(kFeed)) GTEST_SKIP() << "no shared feed";
    app::AppRoot root;
    start(root);
    importFeed(root);
    const int number = setRouteSpeaking(root, QStringLiteral("市役所前"));
    ASSERT_GT(number, 0);
    // Looks through the tape's rows, numbered from 1, for a text within an announcement, since the
    // reading stands inside a whole sentence.
    const auto tapeSays = [&](const QString& text) {
        for (int r = 1; r <= root.tape().GetTapeCount(); ++r)
            if (root.tape().GetTapeText(r).contains(text)) return true;
        return false;
    };
    ASSERT_TRUE(tapeSays(QStringLiteral("シヤクショマエ")));

    console::RouteLibraryController& library = root.console().library();
    QSignalSpy scanned(&library, &console::RouteLibraryController::scanned);
    // Returns while the rewriting is still under way. The import is tried at once, with no event
    // loop between, because the refusal holds just as long as the files are being written.
    root.readings().controller().changeReading(QStringLiteral("市役所前"), QStringLiteral("しやくしょ"));
    // While the files are written no import may start.
    library.startImport(kFeed);
    EXPECT_FALSE(library.importRunning());
    EXPECT_TRUE(root.console()
                    .routePage()
                    .findChild<QLabel*>(QStringLiteral("libraryMessage"))
                    ->text()
                    .contains(QStringLiteral("読みを書き直しているあいだは")));
    waitForRewrite(root);
    EXPECT_TRUE(pageMessage(root).contains(
        QStringLiteral("いま設定している系統 %1 の放送は、次に系統を設定したときから新しい読みになります。")
            .arg(number)))
        << pageMessage(root).toStdString();
    // The tape keeps what it loaded; setting the route again loads the new reading.
    EXPECT_FALSE(tapeSays(QStringLiteral("シヤクショです")));
    root.door().enterRoute(QString::number(number), QStringLiteral("1"));
    EXPECT_TRUE(tapeSays(QStringLiteral("次は、シヤクショです。")));
    // The route list finds the route by the new reading.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scanned.isEmpty(); }, 5000));
    root.console()
        .routePage()
        .findChild<QLineEdit*>(QStringLiteral("routeFilter"))
        ->setText(QStringLiteral("シヤクショ"));
    EXPECT_GT(root.console().routePage().model().rowCount(), 0);
    quit(root);
}

TEST_F(ReadingsInProgram, ListeningSpeaksThroughTheTapesEngineAndThePanelsStopCutsItShort) {
    if (!QFileInfo::exists(kFeed)) GTEST_SKIP() << "no shared feed";
    app::AppRoot root;
    start(root);
    // Without an engine there is nothing to hear. The program is already running, so it is closed
    // properly before the test is skipped.
    if (!root.tape().engine()) {
        quit(root);
        GTEST_SKIP() << "no speech engine";
    }
    importFeed(root);
    ASSERT_GT(setRouteSpeaking(root, QStringLiteral("市役所前")), 0);  // the tape's buttons usable
    console::ReadingsPage& page = root.readings().page();
    page.highlightStop(QStringLiteral("市役所前"));
    auto* listen = page.findChild<QAbstractButton*>(QStringLiteral("readingListen"));
    listen->click();
    EXPECT_EQ(pageMessage(root), QStringLiteral("試聴: 次は、シヤクショマエです。"));
    EXPECT_TRUE(root.tape().engine()->speaking());
    auto* stop = root.panel().findChild<QAbstractButton*>(QStringLiteral("cmdTapeStop"));
    ASSERT_TRUE(stop && stop->isEnabled());
    // The page started the speech and the panel's button ends it, which works because both use the
    // tape's one engine.
    stop->click();
    EXPECT_FALSE(root.tape().engine()->speaking());
    // Once stopped, 試聴 speaks again; pressed while speaking, it stops.
    listen->click();
    EXPECT_TRUE(root.tape().engine()->speaking());
    listen->click();
    EXPECT_FALSE(root.tape().engine()->speaking());
    quit(root);
}

TEST_F(ReadingsInProgram, TheUsersWordsAreKeptAcrossARestartAndHeardThroughTheTapesEngine) {
    // Kept outside the block so that it outlives the first program. It is a callable giving the
    // current words, and it is called both while that program runs and after it has been
    // destroyed.
    speech::UserWordsSource voice;
    {
        app::AppRoot root;
        start(root);
        voice = root.readings().words().source();
        console::ReadingsPage& page = root.readings().page();
        page.findChild<QLineEdit*>(QStringLiteral("wordWritten"))->setText(QStringLiteral("祝津"));
        page.findChild<QLineEdit*>(QStringLiteral("wordReading"))->setText(QStringLiteral("しゅくづ"));
        page.findChild<QAbstractButton*>(QStringLiteral("wordAdd"))->click();
        // The word is two characters of a longer name and must still be applied within it: 祝津
        // gives シュクヅ, and the rest, 町2丁目, is read by the usual rules as チョウニチョウメ.
        EXPECT_EQ(speech::spokenForm(QStringLiteral("祝津町2丁目"), *voice()),
                  QStringLiteral("シュクヅチョウニチョウメ"));
        if (root.tape().engine()) {
            page.findChild<QAbstractButton*>(QStringLiteral("wordListen"))->click();
            EXPECT_TRUE(root.tape().engine()->speaking());
            root.tape().engine()->cut();
        }
        quit(root);
    }
    // The voice that asked keeps the words it was given after the program's list is gone.
    EXPECT_EQ(voice()->size(), 1u);
    // A second program in the same test, started after the first has quit and been destroyed, so
    // the word can reach it just through what was saved.
    app::AppRoot again;
    start(again);
    EXPECT_EQ(*again.readings().words().words(),
              (std::vector<speech::Phrase>{{QStringLiteral("祝津"), QStringLiteral("しゅくづ")}}));
    quit(again);
}

}  // namespace
}  // namespace fb::app
