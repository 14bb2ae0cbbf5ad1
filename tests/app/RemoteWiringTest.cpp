// The remote control in the running program: the server comes up with the program when it was left
// on, its page is the console's 「リモート」, its keys are the console's, and a client on the socket
// sets a route and steps the board through the panel's door.

#include "app/AppRoot.h"
#include "app/ConsoleWiring.h"
#include "app/RemoteWiring.h"
#include "board/BoardWindow.h"
#include "console/ConsoleSettings.h"
#include "console/ConsoleWindow.h"
#include "panel/ControlPanel.h"
#include "panel/PanelDoor.h"
#include "remote/RemoteAccess.h"
#include "remote/RemotePage.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteSettings.h"
#include "ui/Dialogs.h"
#include "views/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMessageBox>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../remote/RemoteClient.h"
#include "support/ProgramFixture.h"

namespace fb {
namespace {

class RemoteInProgram : public fbtest::ProgramTest {
protected:
    void start(AppRoot& root) {
        ProgramTest::start(root);
        root.settings().FareDataDir = QStringLiteral(FB_BINARY_DIR "/samples");
    }
    static remote::RemoteConfig stored() {
        console::ConsoleSettings s;
        QSettings ini(s.filePath(), QSettings::IniFormat);
        return remote::loadRemoteConfig(remote::IniRemoteStore(ini));
    }
};

TEST_F(RemoteInProgram, LeftOnItStartsWithTheProgramAndAClientStepsTheBoardThroughTheDoor) {
    const QByteArray token = remote::newToken();
    {
        console::ConsoleSettings s;
        s.setValue(QLatin1StringView(remote::keys::kEnabled), true);
        s.setValue(QLatin1StringView(remote::keys::kPort), 0);
        s.setValue(QLatin1StringView(remote::keys::kToken), QString::fromLatin1(token));
        ASSERT_TRUE(s.sync());
    }
    AppRoot root;
    start(root);
    remote::RemoteServer& server = root.remote().server();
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
    auto first = client.next(QStringLiteral("state"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value(QStringLiteral("row")).toInt(), 0);
    EXPECT_FALSE(first->value(QStringLiteral("enabled")).toObject().value(QStringLiteral("forward")).toBool());

    // The route through the keypad, with its lamp test, then a step.
    client.send(R"({"route":"35","section":"1","id":1})");
    ASSERT_TRUE(client.next(QStringLiteral("ack"), 10000));
    ASSERT_TRUE(fbtest::spinUntil([&] {
        return !client.texts.isEmpty() && client.texts.last().value(QStringLiteral("row")).toInt() == 1;
    }));
    client.send(R"({"press":"forward"})");
    ASSERT_TRUE(client.next(QStringLiteral("ack")));
    ASSERT_TRUE(fbtest::spinUntil([&] {
        return !client.texts.isEmpty() && client.texts.last().value(QStringLiteral("row")).toInt() == 2;
    }));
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
    fbtest::spinUntil([&] {
        return probe.state() == QAbstractSocket::UnconnectedState || probe.state() == QAbstractSocket::ConnectedState;
    });
    EXPECT_NE(probe.state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(stored().enabled);
    EXPECT_EQ(stored().token, token);
}

TEST_F(RemoteInProgram, OffUntilSwitchedOnAndTheSwitchIsKeptInTheConsolesSettings) {
    AppRoot root;
    start(root);
    EXPECT_FALSE(root.remote().server().isRunning());
    auto* on = root.remote().page().findChild<QCheckBox*>(QStringLiteral("remoteEnabled"));
    ASSERT_NE(on, nullptr);
    on->click();
    EXPECT_TRUE(root.remote().server().isRunning());
    const remote::RemoteConfig c = stored();
    EXPECT_TRUE(c.enabled);
    EXPECT_EQ(c.token, root.remote().server().token());
    quit(root);
}

TEST_F(RemoteInProgram, APortInUseAtStartLeavesTheSwitchOnForTheNextStart) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    {
        console::ConsoleSettings s;
        s.setValue(QLatin1StringView(remote::keys::kEnabled), true);
        s.setValue(QLatin1StringView(remote::keys::kPort), holder.serverPort());
        ASSERT_TRUE(s.sync());
    }
    AppRoot root;
    start(root);
    EXPECT_FALSE(root.remote().server().isRunning());
    EXPECT_TRUE(stored().enabled);
    EXPECT_EQ(stored().port, holder.serverPort());
    quit(root);
    EXPECT_TRUE(stored().enabled);
}

TEST_F(RemoteInProgram, ARouteTheFolderLacksIsAnErrorForTheRemoteAndNoDialogWaitsAtTheComputer) {
    {
        console::ConsoleSettings s;
        s.setValue(QLatin1StringView(remote::keys::kEnabled), true);
        s.setValue(QLatin1StringView(remote::keys::kPort), 0);
        ASSERT_TRUE(s.sync());
    }
    AppRoot root;
    start(root);
    ASSERT_TRUE(root.remote().server().isRunning());
    QStringList dialogs;  // every dialog the program opens, answered at once
    {
        qxp::ScopedDialogAnswer seen([&](QDialog& d) {
            const auto* box = qobject_cast<QMessageBox*>(&d);
            dialogs << (box ? box->text() : d.windowTitle());
        });
        fbtest::SocketClient client;
        ASSERT_TRUE(client.open(root.remote().server().socketUrl()));
        ASSERT_TRUE(client.next(QStringLiteral("state")));
        for (const char* missing : {R"({"route":"99999","section":"1","id":1})", R"({"route":424,"section":1,"id":2})"}) {
            client.send(missing);
            const auto e = client.next(QStringLiteral("error"), 10000);
            ASSERT_TRUE(e) << missing;
            EXPECT_EQ(e->value(QStringLiteral("reason")).toString(), QStringLiteral("no_route"));
            EXPECT_EQ(e->value(QStringLiteral("command")).toString(), QStringLiteral("route"));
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
        ASSERT_TRUE(root.door().enterRoute(QStringLiteral("99999"), QStringLiteral("1")));
        ASSERT_TRUE(fbtest::spinUntil([&] { return !dialogs.isEmpty(); }));
        EXPECT_EQ(dialogs.value(0), fare_messages::kMissing);
    }
    quit(root);
}

}  // namespace
}  // namespace fb
