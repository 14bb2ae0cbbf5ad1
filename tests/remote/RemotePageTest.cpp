// The console's page for the remote control: it switches the server, keeps what it set, and shows
// where to reach it.

#include "remote/RemotePage.h"
#include "remote/RemoteAccess.h"

#include "support/FakeRemoteBackend.h"

#include "RemoteClient.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fb::remote {
namespace {

// Works RemotePage through its widgets, found by object name, with a real server on a fake backend
// and the settings in an INI file in a temporary directory. A test writes its starting config with
// store(), then open() builds the page and restores it from that file. After a click, the test
// compares three things: the server, the widgets and what stored() reads back. store() has to come
// before open(), because the page takes its config in restore().
class RemotePageTest : public ::testing::Test {
protected:
    // Reads through a QSettings of its own, so the result is what was saved and not what the page
    // holds in memory.
    RemoteConfig stored() {
        QSettings s(path, QSettings::IniFormat);
        return loadRemoteConfig(IniRemoteStore(s));
    }
    void store(const RemoteConfig& c) {
        QSettings s(path, QSettings::IniFormat);
        IniRemoteStore st(s);
        // ASSERT returns from this helper alone; the calling test goes on after a failed save.
        ASSERT_TRUE(saveRemoteConfig(st, c));
    }
    template <class W>
    W* find(const char* name) {
        W* w = page->findChild<W*>(QLatin1StringView(name));
        // ASSERT cannot be used here, since it returns without a value and this function returns a
        // pointer.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void open() {
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        iniStore = std::make_unique<IniRemoteStore>(*settings);
        page = std::make_unique<RemotePage>(server, *iniStore);
        page->restore();
    }

    // Members are destroyed in reverse order: the page goes before the store, the settings and the
    // server it was built on, and the directory goes last.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("console.ini"));
    fbtest::FakeRemoteBackend backend;
    RemoteServer server{backend};
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<IniRemoteStore> iniStore;
    std::unique_ptr<RemotePage> page;
};

TEST_F(RemotePageTest, ServerLeftOnStartsAgainWithItsTokenAndShowsWhereToReachIt) {
    const QByteArray token = newToken();
    // The fields are enabled, port, lan and token. Port 0 lets the system pick a free port, so
    // tests do not collide.
    store({true, 0, false, token});
    open();
    ASSERT_TRUE(server.isRunning());
    EXPECT_EQ(server.token(), token);
    EXPECT_TRUE(find<QCheckBox>("remoteEnabled")->isChecked());
    const QString urls = find<QLabel>("remoteUrls")->text();
    EXPECT_TRUE(urls.contains(server.controlUrl().toString()));
    EXPECT_TRUE(urls.contains(server.boardUrl().toString()));
    EXPECT_TRUE(urls.contains(QString::fromLatin1(token)));
    EXPECT_FALSE(find<QLabel>("remoteQr")->pixmap().isNull());
    EXPECT_TRUE(find<QLabel>("remoteStatus")->text().contains(QString::number(server.port())));
}

TEST_F(RemotePageTest, SwitchingOffClosesThePortAndIsKept) {
    store({true, 0, false, newToken()});
    open();
    // Read before the click, because a stopped server reports port 0.
    const quint16 port = server.port();
    find<QCheckBox>("remoteEnabled")->click();
    EXPECT_FALSE(server.isRunning());
    EXPECT_FALSE(stored().enabled);
    EXPECT_TRUE(find<QLabel>("remoteUrls")->text().isEmpty());
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    // Connecting takes a moment, so wait for either outcome before judging it.
    fbtest::spinUntil([&] { return probe.state() == QAbstractSocket::UnconnectedState || probe.state() == QAbstractSocket::ConnectedState; });
    EXPECT_NE(probe.state(), QAbstractSocket::ConnectedState);
    find<QCheckBox>("remoteEnabled")->click();
    EXPECT_TRUE(server.isRunning());
    EXPECT_TRUE(stored().enabled);
}

TEST_F(RemotePageTest, TheNetworkTickAndThePortApplyAtOnce) {
    store({true, 0, false, newToken()});
    open();
    find<QCheckBox>("remoteLan")->click();
    EXPECT_TRUE(server.isRunning());
    EXPECT_TRUE(server.lan());
    EXPECT_TRUE(stored().lan);
    QTcpServer probe;  // a port known to be free a moment ago
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 free = probe.serverPort();
    probe.close();
    // The running server must move to the new port as soon as the value changes, without being
    // switched off and on.
    find<QSpinBox>("remotePort")->setValue(free);
    EXPECT_EQ(server.port(), free);
    EXPECT_EQ(stored().port, free);
}

TEST_F(RemotePageTest, RenewingMakesANewAddressAndKeepsIt) {
    store({true, 0, false, newToken()});
    open();
    // Kept for the last check: the old address has to vanish from the label, not just be joined by
    // the new one.
    const QByteArray old = server.token();
    find<QPushButton>("remoteRenew")->click();
    EXPECT_NE(server.token(), old);
    EXPECT_EQ(stored().token, server.token());
    EXPECT_TRUE(find<QLabel>("remoteUrls")->text().contains(QString::fromLatin1(server.token())));
    EXPECT_FALSE(find<QLabel>("remoteUrls")->text().contains(QString::fromLatin1(old)));
}

TEST_F(RemotePageTest, APortInUseIsSaidAndTheSwitchStaysOff) {
    // holder keeps its port for the whole test, so the start must fail. The click has ticked the
    // box by then; the tick must be taken back and enabled must stay false in the file.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    store({false, holder.serverPort(), false, newToken()});
    open();
    find<QCheckBox>("remoteEnabled")->click();
    EXPECT_FALSE(server.isRunning());
    EXPECT_FALSE(find<QCheckBox>("remoteEnabled")->isChecked());
    EXPECT_FALSE(stored().enabled);
    EXPECT_TRUE(find<QLabel>("remoteStatus")->text().contains(QStringLiteral("ほかのプログラム")));
}

}  // namespace
}  // namespace fb::remote
