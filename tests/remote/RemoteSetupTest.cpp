// What the console keeps of the server, and the QR code of its address.

#include "base/IniUserSettings.h"
#include "remote/QrCode.h"
#include "remote/RemoteAccess.h"
#include "remote/RemoteSettings.h"

#include "support/FileSizeCap.h"

#include "RemoteClient.h"

#include <QFile>
#include <QTemporaryDir>

#include <ZXing/ReadBarcode.h>

#include <gtest/gtest.h>

namespace fb::remote {
namespace {

// Checks what the remote settings keep in an INI file and what the QR image of the server's
// address says. Configurations are saved and loaded through a store wrapped around QSettings,
// which works on a file named by the test. Loading is expected to give usable values, with a
// default or a fresh token in place of what is absent or malformed, while saving returns whether
// the write succeeded. The QR image is read back with ZXing, an independent decoder.
TEST(RemoteSettings, DefaultsAndARoundTrip) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("console.ini"));
    RemoteConfig first;
    {
        QSettings s(path, QSettings::IniFormat);
        first = loadRemoteConfig(base::IniUserSettings(s));
    }
    EXPECT_FALSE(first.enabled);
    EXPECT_EQ(first.port, kDefaultPort);
    EXPECT_FALSE(first.lan);
    // No token was stored, so loading has made one.
    EXPECT_TRUE(isWellFormedToken(first.token));

    // Each field differs from what an empty file gives, so one that is not saved cannot pass
    // unnoticed.
    RemoteConfig c{true, 0, true, newToken(), QStringLiteral("192.0.2.10")};
    {
        QSettings s(path, QSettings::IniFormat);
        base::IniUserSettings store(s);
        ASSERT_TRUE(saveRemoteConfig(store, c));
    }
    QSettings s(path, QSettings::IniFormat);
    EXPECT_EQ(loadRemoteConfig(base::IniUserSettings(s)), c);
    EXPECT_EQ(s.value(keys::kToken.key()).toString(), QString::fromLatin1(c.token));
    // The token is the user's alone.
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

TEST(RemoteSettings, StoredNonsenseFallsBackAndABadTokenIsReplaced) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("console.ini"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 70000 is above the highest port, 65535; the token is too short and the address is a URL.
        // lan=1 is the one good value and must survive its bad neighbours.
        f.write("[remote]\nenabled=maybe\nport=70000\nlan=1\ntoken=0123\naddress=\"http://evil/\"\n");
    }
    QSettings s(path, QSettings::IniFormat);
    const RemoteConfig c = loadRemoteConfig(base::IniUserSettings(s));
    EXPECT_FALSE(c.enabled);
    EXPECT_EQ(c.port, kDefaultPort);
    EXPECT_TRUE(c.lan);
    EXPECT_TRUE(isWellFormedToken(c.token));
    EXPECT_EQ(c.address, QString());
    for (const char* notIpv4 : {"fe80::1", "192.0.2", "localhost"}) {
        s.setValue(keys::kAddress.key(), QString::fromLatin1(notIpv4));
        EXPECT_EQ(loadRemoteConfig(base::IniUserSettings(s)).address, QString()) << notIpv4;
    }
    // Must not be read as 80.
    s.setValue(keys::kPort.key(), QStringLiteral("80a"));
    EXPECT_EQ(loadRemoteConfig(base::IniUserSettings(s)).port, kDefaultPort);
    // Cut to 16 bits, -1 would pass as port 65535.
    s.setValue(keys::kPort.key(), -1);
    EXPECT_EQ(loadRemoteConfig(base::IniUserSettings(s)).port, kDefaultPort);
}

TEST(RemoteSettings, AFailedWriteIsAFailure) {
    // A folder that takes no file.
    QSettings nowhere(QStringLiteral("/proc/fareboard-remote-test/console.ini"), QSettings::IniFormat);
    base::IniUserSettings nowhereStore(nowhere);
    EXPECT_FALSE(saveRemoteConfig(nowhereStore, RemoteConfig{true, 7420, false, newToken()}));
#ifdef FB_HAVE_FILE_SIZE_CAP
    // A full disk.
    QTemporaryDir dir;
    QSettings full(dir.filePath(QStringLiteral("console.ini")), QSettings::IniFormat);
    // 4000 characters cannot fit under the cap of 512 bytes, so writing the file must fail.
    full.setValue(QStringLiteral("console/filler"), QString(4000, u'x'));
    base::IniUserSettings fullStore(full);
    EXPECT_FALSE(fbtest::underFileSizeCap(512, [&] {
        return saveRemoteConfig(fullStore, RemoteConfig{true, 7420, false, newToken()});
    }));
    // What reaches the disk whole is a success.
    EXPECT_TRUE(saveRemoteConfig(fullStore, RemoteConfig{true, 7420, false, newToken()}));
#endif
}

TEST(RemoteQrCode, ACameraReadsTheAddressBack) {
    const QString url = QStringLiteral("http://192.168.10.23:7420/control?t=") + QString::fromLatin1(newToken());
    const QImage qr = qrCodeImage(url);
    ASSERT_FALSE(qr.isNull());
    EXPECT_EQ(qr.width(), qr.height());
    // The quiet zone is white.
    for (int i = 0; i < qr.width(); ++i) {
        EXPECT_EQ(qGray(qr.pixel(i, 0)), 255);
        EXPECT_EQ(qGray(qr.pixel(0, i)), 255);
    }
    // Six pixels to each one and no smoothing, which keeps the edges sharp for the decoder.
    const QImage big = qr.scaled(qr.size() * 6, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                           .convertToFormat(QImage::Format_Grayscale8);
    // Takes bytesPerLine, as QImage pads its rows to 4 bytes; the view only points into big, which
    // must live on until the read is done.
    const ZXing::ImageView view(big.constBits(), big.width(), big.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(big.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    ASSERT_TRUE(r.isValid());
    EXPECT_EQ(QString::fromStdWString(r.text()), url);
    // No address gives no image rather than a code of nothing.
    EXPECT_TRUE(qrCodeImage(QString()).isNull());
}

}  // namespace
}  // namespace fb::remote
