// The remote control in the running program: the server comes up with the program when it was left
// on, its page is the console's 「リモート」, its keys are the console's, and a client on the socket
// sets a route and steps the board through the panel's door.

#include "app/AppRoot.h"
#include "app/ConsoleWiring.h"
#include "app/RemoteWiring.h"
#include "app/RunWiring.h"
#include "base/IniUserSettings.h"
#include "board/BoardWindow.h"
#include "console/ConsoleSettings.h"
#include "console/ConsoleWindow.h"
#include "console/RunPage.h"
#include "library/RouteLibrary.h"
#include "panel/ControlPanel.h"
#include "panel/PanelDoor.h"
#include "remote/RemoteAccess.h"
#include "remote/RemotePage.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteSettings.h"
#include "run/RunModel.h"
#include "timetable/TripTimes.h"
#include "ui/Dialogs.h"
#include "views/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

#include "../remote/RemoteClient.h"
#include "support/ProgramFixture.h"

namespace fb::app {
namespace {

// Runs the remote control inside the whole program, with a real socket client sending JSON
// commands and reading back states, acks and errors. The console's settings are written before the
// program starts, since the start decides from them whether the server comes up. A command is
// followed from the socket to the board, the fares or the run, and its effect is checked both
// there and in what the client hears. Further tests cover a port already taken, a route that does
// not exist, and a module that is loaded late or cannot be loaded.
class RemoteInProgram : public fbtest::ProgramTest {
protected:
    // Hides the fixture's start and then points the fare folder at the samples, where route 35
    // lies. A number keyed in is looked up there, while the library's routes are reached by
    // choosing them.
    void start(app::AppRoot& root) {
        ProgramTest::start(root);
        root.settings().FareDataDir = QStringLiteral(FB_BINARY_DIR "/samples");
    }
    // The console's settings as a previous session left them: the remote switched on at `port`.
    static bool leaveSwitchedOn(int port, const QByteArray& token = {}) {
        console::ConsoleSettings s;
        s.setValue(remote::keys::kEnabled.key(), true);
        // A port of 0 lets the system pick a free one, so tests can run beside each other; they
        // ask the server for its address afterwards. Without a token the key is left unset.
        s.setValue(remote::keys::kPort.key(), port);
        if (!token.isEmpty()) s.setValue(remote::keys::kToken.key(), QString::fromLatin1(token));
        return s.sync();
    }
    // Reads the settings file anew at each call, apart from the program's own objects, so it
    // serves both while the program runs and after it has quit.
    static remote::RemoteConfig stored() {
        console::ConsoleSettings s;
        QSettings ini(s.filePath(), QSettings::IniFormat);
        return remote::loadRemoteConfig(base::IniUserSettings(ini));
    }
};

TEST_F(RemoteInProgram, LeftOnItStartsWithTheProgramAndAClientStepsTheBoardThroughTheDoor) {
    const QByteArray token = remote::newToken();
    ASSERT_TRUE(leaveSwitchedOn(0, token));
    app::AppRoot root;
    start(root);
    ASSERT_NE(root.remote().server(), nullptr) << root.remote().problem().toStdString();
    remote::RemoteServer& server = *root.remote().server();
    ASSERT_TRUE(server.isRunning());
    EXPECT_EQ(server.token(), token);
    EXPECT_FALSE(server.lan());
    // The page is the console's, under its name.
    auto* tabs = root.console().window().findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    const int at = tabs->indexOf(&root.remote().page());
    ASSERT_GE(at, 0);
    EXPECT_EQ(tabs->tabText(at), QStringLiteral("リモート"));

    fbtest::SocketClient client;
    ASSERT_TRUE(client.open(server.socketUrl()));
    // A state comes unasked as soon as the client connects. Row 0 means that no route is set,
    // which is also why forward is not enabled.
    auto first = client.next(QStringLiteral("state"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value(QStringLiteral("row")).toInt(), 0);
    EXPECT_FALSE(first->value(QStringLiteral("enabled")).toObject().value(QStringLiteral("forward")).toBool());

    // The route through the keypad, with its lamp test, then a step.
    client.send(R"({"route":"35","section":"1","id":1})");
    ASSERT_TRUE(client.next(QStringLiteral("ack"), 10000));
    // The ack tells that the command was taken, not that the board has moved, so the new row is
    // waited for on its own. The latest state counts, because others may arrive in between.
    ASSERT_TRUE(fbtest::spinUntil(
        [&] { return !client.texts.isEmpty() && client.texts.last().value(QStringLiteral("row")).toInt() == 1; }));
    client.send(R"({"press":"forward"})");
    ASSERT_TRUE(client.next(QStringLiteral("ack")));
    ASSERT_TRUE(fbtest::spinUntil(
        [&] { return !client.texts.isEmpty() && client.texts.last().value(QStringLiteral("row")).toInt() == 2; }));
    // FarePos counts from 0 and the remote's row from 1, so row 2 is FarePos 1.
    EXPECT_EQ(root.fares().FarePos, 1);
    EXPECT_EQ(client.texts.last().value(QStringLiteral("stop")).toString(), root.board().reading().stopName);
    EXPECT_EQ(client.texts.last().value(QStringLiteral("route")).toString(), QStringLiteral("35"));

    // The exit closes the port and keeps the switch on for the next start.
    const quint16 port = server.port();
    quit(root);
    EXPECT_FALSE(server.isRunning());
    EXPECT_TRUE(client.closesWithin(3000));
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    // A connection attempt passes through other states first. Waiting until it has either failed
    // or succeeded keeps the check below from passing merely because the attempt is still under
    // way.
    fbtest::spinUntil([&] {
        return probe.state() == QAbstractSocket::UnconnectedState || probe.state() == QAbstractSocket::ConnectedState;
    });
    EXPECT_NE(probe.state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(stored().enabled);
    EXPECT_EQ(stored().token, token);
}

TEST_F(RemoteInProgram, OffUntilSwitchedOnAndTheSwitchIsKeptInTheConsolesSettings) {
    app::AppRoot root;
    start(root);
    EXPECT_FALSE(root.remote().server()->isRunning());
    auto* on = root.remote().page().findChild<QCheckBox*>(QStringLiteral("remoteEnabled"));
    ASSERT_NE(on, nullptr);
    on->click();
    EXPECT_TRUE(root.remote().server()->isRunning());
    // No token was stored beforehand, so switching on must produce one and save it; otherwise
    // clients would not be known again after the next start.
    const remote::RemoteConfig c = stored();
    EXPECT_TRUE(c.enabled);
    EXPECT_EQ(c.token, root.remote().server()->token());
    quit(root);
}

TEST_F(RemoteInProgram, APortInUseAtStartLeavesTheSwitchOnForTheNextStart) {
    // Holds the port for the whole test, so the server cannot listen there. A failed start must
    // not be written back as switched off, neither at once nor at the exit, which is why the
    // settings are read twice.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(leaveSwitchedOn(holder.serverPort()));
    app::AppRoot root;
    start(root);
    EXPECT_FALSE(root.remote().server()->isRunning());
    EXPECT_TRUE(stored().enabled);
    EXPECT_EQ(stored().port, holder.serverPort());
    quit(root);
    EXPECT_TRUE(stored().enabled);
}

TEST_F(RemoteInProgram, ARouteTheFolderLacksIsAnErrorForTheRemoteAndNoDialogWaitsAtTheComputer) {
    ASSERT_TRUE(leaveSwitchedOn(0));
    app::AppRoot root;
    start(root);
    ASSERT_TRUE(root.remote().server()->isRunning());
    QStringList dialogs;  // every dialog the program opens, answered at once
    {
        // While this object lives, each dialog that opens is noted by its text, or by its title if
        // it is not a message box. The block ends before quit, so the list covers the commands and
        // nothing of the exit.
        ui::ScopedDialogAnswer seen([&](QDialog& d) {
            const auto* box = qobject_cast<QMessageBox*>(&d);
            dialogs << (box ? box->text() : d.windowTitle());
        });
        fbtest::SocketClient client;
        ASSERT_TRUE(client.open(root.remote().server()->socketUrl()));
        ASSERT_TRUE(client.next(QStringLiteral("state")));
        // Route and section may come as strings or as numbers, and both forms must give the same
        // error.
        for (const char* missing :
             {R"({"route":"99999","section":"1","id":1})", R"({"route":424,"section":1,"id":2})"}) {
            client.send(missing);
            const auto e = client.next(QStringLiteral("error"), 10000);
            ASSERT_TRUE(e) << missing;
            EXPECT_EQ(e->value(QStringLiteral("reason")).toString(), QStringLiteral("no_route"));
            EXPECT_EQ(e->value(QStringLiteral("command")).toString(), QStringLiteral("route"));
            // The error carries the command's id back, and the number expected in the message is
            // chosen by it: id 1 asked for 99999, id 2 for 424.
            const QString number = QString::number(e->value(QStringLiteral("id")).toInt() == 1 ? 99999 : 424);
            EXPECT_TRUE(e->value(QStringLiteral("message")).toString().contains(number))
                << e->value(QStringLiteral("message")).toString().toStdString();
        }
        // A section the route does not have: the keypad's own message, for the remote.
        client.send(R"({"route":"35","section":"999","id":3})");
        const auto section = client.next(QStringLiteral("error"), 10000);
        ASSERT_TRUE(section);
        EXPECT_EQ(section->value(QStringLiteral("reason")).toString(), QStringLiteral("bad_route"));
        EXPECT_TRUE(section->value(QStringLiteral("message")).toString().contains(QStringLiteral("区間")));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(u'|').toStdString();
        EXPECT_EQ(root.fares().FareCount, 0);

        // Nothing waits: the next command is taken at once.
        client.send(R"({"route":"35","section":"1","id":4})");
        ASSERT_TRUE(client.next(QStringLiteral("ack"), 10000));
        ASSERT_TRUE(fbtest::spinUntil([&] { return root.fares().FareCount > 0; }));
        EXPECT_TRUE(dialogs.isEmpty());

        // The operator at the keypad still hears of a missing route.
        ASSERT_TRUE(fbtest::spinUntil([&] { return root.door().routeEntryUsable(); }));
        // True means that the entry was taken, not that the route was found. The same missing
        // route now opens a dialog, because this time somebody is at the computer to answer it.
        ASSERT_TRUE(root.door().enterRoute(QStringLiteral("99999"), QStringLiteral("1")));
        ASSERT_TRUE(fbtest::spinUntil([&] { return !dialogs.isEmpty(); }));
        EXPECT_EQ(dialogs.value(0), route::fare_messages::kMissing);
    }
    quit(root);
}

// A feed folder in the (test's own) per-user library holding the sample route 35 as route 812.
QString sampleFeed() {
    const QString folder = library::defaultRoot() + QStringLiteral("/minato");
    QDir().mkpath(folder);
    // The number in the file's name has to agree with route_number in the index below, since the
    // library finds the one through the other. QFile::copy fails if the target exists, so the
    // folder must be fresh.
    EXPECT_TRUE(QFile::copy(QStringLiteral(FB_BINARY_DIR "/samples/35.hy3"), folder + QStringLiteral("/812.hy3")));
    QFile index(folder + QStringLiteral("/routes.csv"));
    EXPECT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(
        "route_number,route_id,route_name,direction,first_stop,last_stop,stops,tickets,part,agency_name\r\n"
        "812,R1,見本線,0,駅前,終点,28,28,,見本交通\r\n");
    return folder;
}

TEST_F(RemoteInProgram, AClientFindsALibraryRouteChoosesATripAndStartsTheRun) {
    // Made before the program starts, so that the library's first scan already finds the route.
    const QString feed = sampleFeed();
    ASSERT_TRUE(leaveSwitchedOn(0));
    app::AppRoot root;
    start(root);
    ASSERT_TRUE(root.remote().server()->isRunning());
    fbtest::SocketClient client;
    ASSERT_TRUE(client.open(root.remote().server()->socketUrl()));
    const auto first = client.next(QStringLiteral("state"));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->value(QStringLiteral("enabled")).toObject().value(QStringLiteral("choose")).toBool());

    // The console's filter: by name, by number, by agency, by a stop.
    for (const char* query : {"見本", "812", "見本交通", "終点"}) {
        client.send(QJsonDocument(QJsonObject{{QStringLiteral("find"), QString::fromUtf8(query)}})
                        .toJson(QJsonDocument::Compact));
        const auto found = client.next(QStringLiteral("routes"));
        ASSERT_TRUE(found) << query;
        ASSERT_EQ(found->value(QStringLiteral("total")).toInt(), 1) << query;
        const QJsonObject r = found->value(QStringLiteral("routes")).toArray().at(0).toObject();
        EXPECT_EQ(r.value(QStringLiteral("number")).toInt(), 812);
        EXPECT_EQ(r.value(QStringLiteral("feed")).toString(), QStringLiteral("minato"));
        EXPECT_EQ(r.value(QStringLiteral("name")).toString(), QStringLiteral("見本線"));
    }
    client.send(R"({"find":"存在しない停留所"})");
    const auto nothing = client.next(QStringLiteral("routes"));
    ASSERT_TRUE(nothing);
    EXPECT_EQ(nothing->value(QStringLiteral("total")).toInt(), 0);

    // Keyed in, the library's number is not in the fare folder: the remote hears where it is.
    client.send(R"({"route":"812","section":"1"})");
    const auto keyed = client.next(QStringLiteral("error"));
    ASSERT_TRUE(keyed);
    EXPECT_EQ(keyed->value(QStringLiteral("reason")).toString(), QStringLiteral("no_route"));
    EXPECT_TRUE(keyed->value(QStringLiteral("message")).toString().contains(QStringLiteral("路線ライブラリー")));

    // A number the library lacks, then the route.
    client.send(R"({"choose":813,"id":1})");
    const auto missing = client.next(QStringLiteral("error"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->value(QStringLiteral("reason")).toString(), QStringLiteral("no_route"));
    EXPECT_TRUE(missing->value(QStringLiteral("message")).toString().contains(QStringLiteral("813")));
    // Unlike the route command, choose looks in the library and moves the fare folder to the
    // route's feed, as checked below. The feed is named here; the request before it gave just a
    // number.
    client.send(R"({"choose":812,"feed":"minato","id":2})");
    ASSERT_TRUE(client.next(QStringLiteral("ack"), 10000));
    ASSERT_TRUE(fbtest::spinUntil(
        [&] { return root.fares().RouteText == QStringLiteral("812") && root.fares().FareCount > 0; }));
    EXPECT_EQ(root.settings().FareDataDir, feed);
    ASSERT_TRUE(fbtest::spinUntil([&] {
        return !client.texts.isEmpty() &&
               client.texts.last().value(QStringLiteral("route")).toString() == QStringLiteral("812");
    }));

    // Without a timetable the run goes at a fixed interval; with one, its trips are listed.
    client.send(R"({"get":"trips"})");
    auto trips = client.next(QStringLiteral("trips"));
    ASSERT_TRUE(trips);
    EXPECT_TRUE(trips->value(QStringLiteral("fixed")).toBool());
    const int rows = root.fares().FareCount;
    timetable::TripFileWriter w(rows);
    // Seconds since midnight, one entry a row and a minute apart: at r = 2 the trips are at 06:02
    // and 07:02. The writer was told the number of rows, so the arrays must have exactly that
    // length.
    std::vector<int> a(static_cast<size_t>(rows)), b(a.size());
    for (int r = 0; r < rows; ++r) {
        a[static_cast<size_t>(r)] = 6 * 3600 + 60 * r;
        b[static_cast<size_t>(r)] = 7 * 3600 + 60 * r;
    }
    w.add(QStringLiteral("early"), QStringLiteral("daily"), {}, QStringLiteral("0"), a.data(), a.data());
    w.add(QStringLiteral("later"), QStringLiteral("daily"), {}, QStringLiteral("0"), b.data(), b.data());
    {
        QFile f(feed + QStringLiteral("/812times.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(w.bytes());
    }
    // The timetable was written after the route was set, so the route is chosen again to have it
    // read.
    client.send(R"({"choose":812,"id":3})");
    ASSERT_TRUE(client.next(QStringLiteral("ack"), 10000));
    ASSERT_TRUE(fbtest::spinUntil([&] { return root.run().tripList().size() == 2; }));
    client.send(R"({"get":"trips"})");
    trips = client.next(QStringLiteral("trips"));
    ASSERT_TRUE(trips);
    EXPECT_FALSE(trips->value(QStringLiteral("fixed")).toBool());
    EXPECT_TRUE(trips->value(QStringLiteral("route")).toString().contains(QStringLiteral("812")));
    const QJsonArray list = trips->value(QStringLiteral("trips")).toArray();
    ASSERT_EQ(list.size(), 2);
    QStringList ids;
    for (const QJsonValue& t : list) ids << t.toObject().value(QStringLiteral("id")).toString();
    EXPECT_EQ(ids.size(), 2);
    EXPECT_TRUE(ids.contains(QStringLiteral("early")) && ids.contains(QStringLiteral("later")));
    // A time such as 06:00 has five characters. The length is checked and not the value, as the
    // order of the trips is left open.
    EXPECT_EQ(list.at(0).toObject().value(QStringLiteral("departure")).toString().size(), 5);

    client.send(R"({"trip":"nonesuch"})");
    const auto noTrip = client.next(QStringLiteral("error"));
    ASSERT_TRUE(noTrip);
    EXPECT_EQ(noTrip->value(QStringLiteral("reason")).toString(), QStringLiteral("no_trip"));
    client.send(R"({"trip":"later"})");
    ASSERT_TRUE(client.next(QStringLiteral("ack")));
    EXPECT_EQ(root.run().model().trip().tripId, QStringLiteral("later"));
    // The run page shows the same choice.
    auto* onPage = root.run().page().findChild<QTreeWidget*>(QStringLiteral("runTrips"));
    ASSERT_NE(onPage, nullptr);
    ASSERT_NE(onPage->currentItem(), nullptr);
    // Column 4 of the page's list holds the trip's id.
    EXPECT_EQ(onPage->currentItem()->text(4), QStringLiteral("later"));
    client.send(R"({"get":"trips"})");
    trips = client.next(QStringLiteral("trips"));
    ASSERT_TRUE(trips);
    // Exactly the trip chosen above may be marked; a mark left on another, or none at all, fails.
    for (const QJsonValue& t : trips->value(QStringLiteral("trips")).toArray())
        EXPECT_EQ(t.toObject().value(QStringLiteral("chosen")).toBool(),
                  t.toObject().value(QStringLiteral("id")).toString() == QStringLiteral("later"));

    client.send(R"({"press":"run_start"})");
    ASSERT_TRUE(client.next(QStringLiteral("ack")));
    ASSERT_TRUE(fbtest::spinUntil([&] { return root.run().active(); }));
    ASSERT_TRUE(fbtest::spinUntil(
        [&] { return !client.texts.isEmpty() && client.texts.last().value(QStringLiteral("run")).toBool(); }));
    // While it runs, the trip stays.
    client.send(R"({"trip":"early"})");
    // A trip chosen in mid-run is refused, and the model must still hold the one that is running.
    const auto during = client.next(QStringLiteral("error"));
    ASSERT_TRUE(during);
    EXPECT_EQ(during->value(QStringLiteral("reason")).toString(), QStringLiteral("disabled"));
    EXPECT_EQ(root.run().model().trip().tripId, QStringLiteral("later"));
    quit(root);
}

TEST_F(RemoteInProgram, ItsModuleComesWhenItsPageIsFirstShown) {
    app::AppRoot root;
    start(root);
    EXPECT_FALSE(root.remote().loaded());
    auto* tabs = root.console().window().findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    QWidget* tab = nullptr;
    // The tab is looked up by its title and not through the remote's own objects, so that showing
    // it is what brings the module in.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("リモート")) tab = tabs->widget(i);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->findChild<QCheckBox*>(QStringLiteral("remoteEnabled")), nullptr);
    root.console().window().present();
    tabs->setCurrentWidget(tab);
    EXPECT_TRUE(root.remote().loaded()) << root.remote().problem().toStdString();
    auto* on = tab->findChild<QCheckBox*>(QStringLiteral("remoteEnabled"));
    ASSERT_NE(on, nullptr);
    EXPECT_TRUE(fbtest::spinUntil([&] { return on->isVisible(); }));
    // Loading the module to show its page must not switch the remote on.
    EXPECT_FALSE(on->isChecked());
    EXPECT_FALSE(root.remote().server()->isRunning());
    quit(root);
}

// Without its module the remote stays off and its page says why; the board and the panel work as
// before, and a switch left on stays on for a start that has the module.
TEST_F(RemoteInProgram, AMissingOrForeignModuleSaysWhyOnItsPageAndTheRestWorks) {
    // One way for the module to be unusable: make puts something, or nothing, at the path, and
    // says is the part of the message that tells this case from the others.
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
        const char* says;
    };
    const Case cases[] = {
        {"missing", [](const QString&) {}, "が見つからないため"},
        {"another module",
         [](const QString& path) {
             // A real library that loads but belongs to another part of the program, so it must be
             // told apart by more than its being loadable.
             ASSERT_TRUE(QFile::copy(QStringLiteral(FB_BINARY_DIR "/fareboard-midi.so"), path));
         },
         "このプログラムと版が合いません"},
        {"not a library",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("not a module\n");
         },
         "を読み込めないため"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir modules;
        const QString path = modules.filePath(QStringLiteral("fareboard-remote.so"));
        c.make(path);
        ASSERT_TRUE(leaveSwitchedOn(0));
        app::AppRoot root;
        // Has to come before the start: the remote was left on, so starting already looks for the
        // module. With this path as the sole candidate, a working module elsewhere is not picked
        // up.
        root.remote().setModuleCandidates({path});
        start(root);
        EXPECT_FALSE(root.remote().loaded());
        EXPECT_EQ(root.remote().server(), nullptr);
        auto* problem = root.remote().page().findChild<QLabel*>(QStringLiteral("remoteModuleProblem"));
        ASSERT_NE(problem, nullptr);
        // The page itself has not been shown, so isVisible() would be false. isVisibleTo asks
        // whether the label would be seen once the page is.
        EXPECT_TRUE(problem->isVisibleTo(&root.remote().page()));
        EXPECT_TRUE(problem->text().contains(QString::fromUtf8(c.says))) << problem->text().toStdString();
        EXPECT_TRUE(problem->text().contains(path)) << problem->text().toStdString();
        EXPECT_EQ(problem->text(), root.remote().problem());

        // The rest of the program goes on: a route through the keypad, then a step.
        ASSERT_TRUE(fbtest::spinUntil([&] { return root.door().routeEntryUsable(); }));
        ASSERT_TRUE(root.door().enterRoute(QStringLiteral("35"), QStringLiteral("1")));
        ASSERT_TRUE(fbtest::spinUntil([&] { return root.fares().FareCount > 0; }));
        quit(root);
        // Failing to load must not turn the stored switch off, here after the program has quit.
        EXPECT_TRUE(stored().enabled);
    }
}

}  // namespace
}  // namespace fb::app
