// The console's page for the remote control: it switches the server, keeps what it set, and shows
// where to reach it.

#include "base/IniUserSettings.h"
#include "remote/LanAddress.h"
#include "remote/RemoteAccess.h"
#include "remote/RemotePage.h"

#include "support/FakeRemoteBackend.h"

#include "RemoteClient.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>

#include <ZXing/ReadBarcode.h>

#include <gtest/gtest.h>

namespace fb::remote {
namespace {

// Each test writes a configuration to an ini file in its own temporary folder, then calls open(),
// which builds the page on a real server and restores that configuration. It then works the
// widgets, found by object name, and checks three places that must agree: the server, what the
// page shows, and what the file holds. For a restart the page is dropped and open() is called
// again on the same file.
class RemotePageTest : public ::testing::Test {
protected:
    // Reads through a QSettings object of its own, so the result is what was saved and not what
    // the page remembers. QSettings objects on one file within a process see each other's changes
    // at once, so no sync is needed.
    RemoteConfig stored() {
        QSettings s(path, QSettings::IniFormat);
        return loadRemoteConfig(base::IniUserSettings(s));
    }
    // Meant to run before open(), since the page takes up the configuration in restore().
    void store(const RemoteConfig& c) {
        QSettings s(path, QSettings::IniFormat);
        base::IniUserSettings st(s);
        ASSERT_TRUE(saveRemoteConfig(st, c));
    }
    template <class W>
    W* find(const char* name) {
        // The lookup is by object name, so renaming a widget in the page breaks these tests. A
        // missing one is reported under the name asked for.
        W* w = page->findChild<W*>(QLatin1StringView(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // What a phone's camera reads off the page's QR code; empty when none is shown.
    QString qrText() {
        auto* qr = find<QLabel>("remoteQr");
        // The page itself is never shown, so isVisible() would be false for every child.
        // isVisibleTo() asks whether the label would be visible if the page were.
        if (!qr || !qr->isVisibleTo(page.get()) || qr->pixmap().isNull()) return {};
        const QImage img = qr->pixmap().toImage().convertToFormat(QImage::Format_Grayscale8);
        // The view only points into img, which therefore has to live until the code is read. The
        // row length is passed because QImage pads rows to 4 bytes: 130 grey pixels take 132
        // bytes.
        const ZXing::ImageView view(img.constBits(), img.width(), img.height(), ZXing::ImageFormat::Lum,
                                    static_cast<int>(img.bytesPerLine()));
        const ZXing::Result r = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
        // A code that is shown but cannot be read gives this text, so the checks for an empty
        // result pass only when no code is shown.
        return r.isValid() ? QString::fromStdWString(r.text()) : QStringLiteral("(unreadable)");
    }
    // Can be called again to play a restart, but the old page must be gone first: the next two
    // lines replace the settings and the store it was built on.
    void open() {
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        iniStore = std::make_unique<base::IniUserSettings>(*settings);
        // Documentation addresses: nothing is ever sent to them, the URLs only name them.
        server.setAddressLister([this] { return network; });
        // The address lister is set before this, so a server that restore() starts already gets
        // the test's addresses. It reads the member at each call, so a test can change the network
        // between two starts.
        page = std::make_unique<RemotePage>(server, *iniStore);
        page->restore();
    }

    // The order of the members matters: the path is made from the folder, the server from the
    // backend, and the page, declared after the server and the store, is destroyed before them.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("console.ini"));
    fbtest::FakeRemoteBackend backend;
    RemoteServer server{backend};
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<base::IniUserSettings> iniStore;
    std::unique_ptr<RemotePage> page;
    // Two addresses, so that there is something to choose from. The first one is used until
    // another is chosen.
    QList<QHostAddress> network{QHostAddress(QStringLiteral("192.0.2.10")),
                                QHostAddress(QStringLiteral("198.51.100.7"))};
};

TEST_F(RemotePageTest, ServerLeftOnStartsAgainWithItsTokenAndShowsWhereToReachIt) {
    const QByteArray token = newToken();
    // The fields are enabled, port, lan and token. Port 0 lets the system pick a free one, which
    // is why the tests ask the server for its port afterwards.
    store({true, 0, false, token});
    open();
    ASSERT_TRUE(server.isRunning());
    EXPECT_EQ(server.token(), token);
    EXPECT_TRUE(find<QCheckBox>("remoteEnabled")->isChecked());
    const QString urls = find<QLabel>("remoteUrls")->text();
    EXPECT_TRUE(urls.contains(server.controlUrl().toString()));
    EXPECT_TRUE(urls.contains(server.boardUrl().toString()));
    EXPECT_TRUE(urls.contains(QString::fromLatin1(token)));
    EXPECT_TRUE(find<QLabel>("remoteStatus")->text().contains(QString::number(server.port())));
}

TEST_F(RemotePageTest, SwitchingOffClosesThePortAndIsKept) {
    store({true, 0, false, newToken()});
    open();
    // Noted while the server is running, so that the probe tries the very port that was open.
    const quint16 port = server.port();
    find<QCheckBox>("remoteEnabled")->click();
    EXPECT_FALSE(server.isRunning());
    EXPECT_FALSE(stored().enabled);
    EXPECT_TRUE(find<QLabel>("remoteUrls")->text().isEmpty());
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    // connectToHost() only starts the attempt, so the event loop has to run until it has either
    // failed or succeeded. Only then does the state say whether the port is closed.
    fbtest::spinUntil([&] {
        return probe.state() == QAbstractSocket::UnconnectedState || probe.state() == QAbstractSocket::ConnectedState;
    });
    EXPECT_NE(probe.state(), QAbstractSocket::ConnectedState);
    find<QCheckBox>("remoteEnabled")->click();
    EXPECT_TRUE(server.isRunning());
    EXPECT_TRUE(stored().enabled);
}

TEST_F(RemotePageTest, TheNetworkTickAndThePortApplyAtOnce) {
    store({true, 0, false, newToken()});
    open();
    // Changing the reach must leave the server running, with no need to switch it off and on.
    find<QCheckBox>("remoteLan")->click();
    EXPECT_TRUE(server.isRunning());
    EXPECT_TRUE(server.lan());
    EXPECT_TRUE(stored().lan);
    QTcpServer probe;  // a port known to be free a moment ago
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    // Read before closing, because serverPort() gives 0 once the probe no longer listens. The
    // probe then has to close, or the server could not take the port.
    const quint16 free = probe.serverPort();
    probe.close();
    find<QSpinBox>("remotePort")->setValue(free);
    EXPECT_EQ(server.port(), free);
    EXPECT_EQ(stored().port, free);
}

TEST_F(RemotePageTest, RenewingMakesANewAddressAndKeepsIt) {
    store({true, 0, false, newToken()});
    open();
    // A copy from before the click, needed to show that the old token is gone from the addresses
    // on the page as well as from the server.
    const QByteArray old = server.token();
    find<QPushButton>("remoteRenew")->click();
    EXPECT_NE(server.token(), old);
    EXPECT_EQ(stored().token, server.token());
    EXPECT_TRUE(find<QLabel>("remoteUrls")->text().contains(QString::fromLatin1(server.token())));
    EXPECT_FALSE(find<QLabel>("remoteUrls")->text().contains(QString::fromLatin1(old)));
}

TEST_F(RemotePageTest, APortInUseIsSaidAndTheSwitchStaysOff) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    store({false, holder.serverPort(), false, newToken()});
    open();
    // A click that cannot start the server is taken back: the box and the stored setting both stay
    // off. A failure at program start is handled differently, see the test with the retry button.
    find<QCheckBox>("remoteEnabled")->click();
    EXPECT_FALSE(server.isRunning());
    EXPECT_FALSE(find<QCheckBox>("remoteEnabled")->isChecked());
    EXPECT_FALSE(stored().enabled);
    EXPECT_TRUE(find<QLabel>("remoteStatus")->text().contains(QStringLiteral("ほかのプログラム")));
}

TEST_F(RemotePageTest, OnThisComputerOnlyThePageSaysAPhoneNeedsTheNetworkAndShowsNoQrCode) {
    store({true, 0, false, newToken()});
    open();
    ASSERT_TRUE(server.isRunning());
    // The loopback address means something only on this computer, so a QR code with it would lead
    // a phone nowhere. The page explains that instead.
    EXPECT_EQ(server.controlUrl().host(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(qrText().isEmpty());
    auto* phone = find<QLabel>("remotePhone");
    EXPECT_TRUE(phone->isVisibleTo(page.get()));
    EXPECT_TRUE(phone->text().contains(QStringLiteral("LAN に公開")));
    // The lister still offers two addresses, but without the network there is nothing to choose.
    EXPECT_FALSE(find<QComboBox>("remoteAddress")->isVisibleTo(page.get()));
}

TEST_F(RemotePageTest, OnTheNetworkTheQrCodeAndTheUrlsUseTheChosenAddressOfThisComputer) {
    store({true, 0, true, newToken()});
    open();
    ASSERT_TRUE(server.isRunning());
    // Read back from the picture, so the comparison with the control URL also covers the token in
    // it.
    const QString first = qrText();
    EXPECT_EQ(first, server.controlUrl().toString());
    EXPECT_TRUE(first.startsWith(QStringLiteral("http://192.0.2.10:%1/control?t=").arg(server.port())))
        << first.toStdString();
    EXPECT_FALSE(find<QLabel>("remotePhone")->isVisibleTo(page.get()));
    EXPECT_TRUE(find<QLabel>("remoteUrls")->text().contains(QStringLiteral("ws://192.0.2.10:")));

    // Two addresses: a choice, kept for the next start.
    auto* address = find<QComboBox>("remoteAddress");
    ASSERT_TRUE(address->isVisibleTo(page.get()));
    ASSERT_EQ(address->count(), 2);
    EXPECT_EQ(address->currentText(), QStringLiteral("192.0.2.10"));
    // setCurrentIndex() does not emit activated(), which Qt sends only when a user picks an entry.
    // The test therefore emits it itself, as the page saves the choice on that signal.
    address->setCurrentIndex(1);
    emit address->activated(1);
    EXPECT_TRUE(qrText().startsWith(QStringLiteral("http://198.51.100.7:%1/control?t=").arg(server.port())));
    EXPECT_EQ(address->itemText(0), QStringLiteral("192.0.2.10"));  // the list keeps its order
    EXPECT_EQ(stored().address, QStringLiteral("198.51.100.7"));
    // The server belongs to the fixture and outlives the page, so it is stopped as well. The next
    // open() then has to bring everything back from the file.
    page.reset();
    server.stop();
    open();
    EXPECT_TRUE(qrText().startsWith(QStringLiteral("http://198.51.100.7:")));

    // A chosen address the computer no longer has gives way to the first it has.
    network = {QHostAddress(QStringLiteral("203.0.113.5"))};
    page.reset();
    server.stop();
    open();
    EXPECT_TRUE(qrText().startsWith(QStringLiteral("http://203.0.113.5:")));
    EXPECT_FALSE(find<QComboBox>("remoteAddress")->isVisibleTo(page.get()));
}

TEST_F(RemotePageTest, OnTheNetworkWithoutAnAddressThereIsNoQrCodeAndThePageSaysWhy) {
    // Emptied before open(). The server is expected to run all the same; only the code for the
    // phone is left out.
    network = {};
    store({true, 0, true, newToken()});
    open();
    ASSERT_TRUE(server.isRunning());
    EXPECT_TRUE(qrText().isEmpty());
    EXPECT_TRUE(find<QLabel>("remotePhone")->text().contains(QStringLiteral("見つかりません")));
}

TEST_F(RemotePageTest, APortInUseAtStartKeepsTheSettingAndIsTriedAgainOnAClick) {
    // Held by pointer so that the port can be freed in the middle of the test.
    auto holder = std::make_unique<QTcpServer>();
    ASSERT_TRUE(holder->listen(QHostAddress::LocalHost, 0));
    const quint16 port = holder->serverPort();
    store({true, port, false, newToken()});
    open();
    EXPECT_FALSE(server.isRunning());
    // Nobody switched the server off, so a port taken at start must not change the setting: the
    // box stays ticked while the server is not running.
    EXPECT_TRUE(stored().enabled);
    EXPECT_TRUE(find<QCheckBox>("remoteEnabled")->isChecked());
    EXPECT_TRUE(find<QLabel>("remoteStatus")->text().contains(QStringLiteral("ほかのプログラム")));
    auto* retry = find<QPushButton>("remoteRetry");
    ASSERT_TRUE(retry->isVisibleTo(page.get()));
    retry->click();  // still taken
    EXPECT_FALSE(server.isRunning());
    EXPECT_TRUE(stored().enabled);

    // The next start, still taken: still on in the settings.
    page.reset();
    open();
    EXPECT_FALSE(server.isRunning());
    EXPECT_TRUE(stored().enabled);

    holder.reset();
    find<QPushButton>("remoteRetry")->click();
    ASSERT_TRUE(server.isRunning());
    // The retry takes the port from the settings and not just any free one, so addresses handed
    // out earlier still fit.
    EXPECT_EQ(server.port(), port);
    EXPECT_FALSE(find<QPushButton>("remoteRetry")->isVisibleTo(page.get()));
    EXPECT_FALSE(find<QLabel>("remoteStatus")->text().contains(QStringLiteral("ほかのプログラム")));
}

// The choice works on a list passed in, so it can be tested without the real interfaces of the
// computer.
TEST(LanAddress, TheAddressesAPhoneCanOpen) {
    const QHostAddress lan(QStringLiteral("192.168.1.20")), wifi(QStringLiteral("10.0.0.7")),
        linkLocal(QStringLiteral("169.254.3.4")), v6(QStringLiteral("fe80::1")), loop(QStringLiteral("127.0.0.1"));
    struct Case {
        const char* what;
        // Each entry starts with three flags, which the rows use as up, running and loopback,
        // followed by the addresses of that interface.
        QList<InterfaceAddresses> interfaces;
        QList<QHostAddress> expected;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"loopback alone", {{true, true, true, {loop}}}, {}},
        {"interface order, IPv4 only",
         {{true, true, true, {loop}}, {true, true, false, {v6, lan}}, {true, true, false, {wifi}}},
         {lan, wifi}},
        {"down or not running left out", {{false, false, false, {lan}}, {true, false, false, {wifi}}}, {}},
        {"link-local after the others",
         {{true, true, false, {linkLocal}}, {true, true, false, {wifi}}},
         {wifi, linkLocal}},
        {"each once", {{true, true, false, {lan}}, {true, true, false, {lan}}}, {lan}},
    };
    for (const Case& c : cases) EXPECT_EQ(lanAddressesOf(c.interfaces), c.expected) << c.what;
}

}  // namespace
}  // namespace fb::remote
