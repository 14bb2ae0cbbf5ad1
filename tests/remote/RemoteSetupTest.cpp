// What the console keeps of the server, the QR code of its address, and the picture of a real
// board window for the mirror.

#include "remote/QrCode.h"
#include "remote/RemoteAccess.h"
#include "remote/RemoteSettings.h"
#include "remote/WidgetPicture.h"

#include "board/BoardWindow.h"

#include "support/FileSizeCap.h"
#include "support/WindowParts.h"

#include "RemoteClient.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <ZXing/ReadBarcode.h>

#include <gtest/gtest.h>

namespace fb::remote {
namespace {

TEST(RemoteSettings, DefaultsAndARoundTrip) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("console.ini"));
    RemoteConfig first;
    {
        QSettings s(path, QSettings::IniFormat);
        first = loadRemoteConfig(IniRemoteStore(s));
    }
    EXPECT_FALSE(first.enabled);
    EXPECT_EQ(first.port, kDefaultPort);
    EXPECT_FALSE(first.lan);
    EXPECT_TRUE(isWellFormedToken(first.token));

    RemoteConfig c{true, 0, true, newToken()};
    {
        QSettings s(path, QSettings::IniFormat);
        IniRemoteStore store(s);
        ASSERT_TRUE(saveRemoteConfig(store, c));
    }
    QSettings s(path, QSettings::IniFormat);
    EXPECT_EQ(loadRemoteConfig(IniRemoteStore(s)), c);
    EXPECT_EQ(s.value(QLatin1StringView(keys::kToken)).toString(), QString::fromLatin1(c.token));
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
        f.write("[remote]\nenabled=maybe\nport=70000\nlan=1\ntoken=0123\n");
    }
    QSettings s(path, QSettings::IniFormat);
    const RemoteConfig c = loadRemoteConfig(IniRemoteStore(s));
    EXPECT_FALSE(c.enabled);
    EXPECT_EQ(c.port, kDefaultPort);
    EXPECT_TRUE(c.lan);
    EXPECT_TRUE(isWellFormedToken(c.token));
    s.setValue(QLatin1StringView(keys::kPort), QStringLiteral("80a"));
    EXPECT_EQ(loadRemoteConfig(IniRemoteStore(s)).port, kDefaultPort);
    s.setValue(QLatin1StringView(keys::kPort), -1);
    EXPECT_EQ(loadRemoteConfig(IniRemoteStore(s)).port, kDefaultPort);
}

TEST(RemoteSettings, AFailedWriteIsAFailure) {
    // A folder that takes no file.
    QSettings nowhere(QStringLiteral("/proc/fareboard-remote-test/console.ini"), QSettings::IniFormat);
    IniRemoteStore nowhereStore(nowhere);
    EXPECT_FALSE(saveRemoteConfig(nowhereStore, RemoteConfig{true, 7420, false, newToken()}));
#ifdef FB_HAVE_FILE_SIZE_CAP
    // A full disk.
    QTemporaryDir dir;
    QSettings full(dir.filePath(QStringLiteral("console.ini")), QSettings::IniFormat);
    full.setValue(QStringLiteral("console/filler"), QString(4000, u'x'));
    IniRemoteStore fullStore(full);
    EXPECT_FALSE(fbtest::underFileSizeCap(512, [&] { return saveRemoteConfig(fullStore, RemoteConfig{true, 7420, false, newToken()}); }));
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
    const QImage big = qr.scaled(qr.size() * 6, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                           .convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(big.constBits(), big.width(), big.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(big.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    ASSERT_TRUE(r.isValid());
    EXPECT_EQ(QString::fromStdWString(r.text()), url);
    EXPECT_TRUE(qrCodeImage(QString()).isNull());
}

// A window that paints a known picture, with a child painted over part of it.
class Painted : public QWidget {
public:
    explicit Painted(QColor c, QWidget* parent = nullptr) : QWidget(parent), colour(c) {}
    QColor colour;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour); }
};

TEST(WidgetPicture, ItRendersTheWindowAndSaysWhatWasPaintedAnew) {
    Painted window(Qt::darkGray);
    window.resize(200, 100);
    auto* child = new Painted(Qt::red, &window);
    child->setGeometry(50, 20, 40, 30);
    window.setMask(QRegion(10, 0, 190, 100));
    window.show();
    WidgetPicture picture(&window);
    EXPECT_EQ(picture.size(), QSize(200, 100));
    QRegion told;
    QObject::connect(&picture, &WidgetPicture::changed, [&](const QRegion& r) { told += r; });
    fbtest::spinFor(50);
    told = QRegion();

    child->colour = Qt::blue;
    child->update(5, 5, 10, 10);
    ASSERT_TRUE(fbtest::spinUntil([&] { return !told.isEmpty(); }));
    EXPECT_TRUE(told.contains(QPoint(60, 30)));
    EXPECT_FALSE(told.contains(QPoint(10, 10)));

    QImage img(200, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::green);
    picture.render(img, QRegion(0, 0, 200, 100));
    EXPECT_EQ(img.pixelColor(55, 25), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(100, 50), QColor(Qt::darkGray));
    EXPECT_EQ(img.pixelColor(5, 50).alpha(), 0);  // cut away by the shape
    // Only the region asked for is touched, and a render of its own is no news.
    told = QRegion();
    img.fill(Qt::green);
    picture.render(img, QRegion(50, 20, 10, 10));
    EXPECT_EQ(img.pixelColor(52, 22), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(70, 40), QColor(Qt::green));
    EXPECT_TRUE(told.isEmpty());

    // A widget added later is followed too.
    auto* late = new Painted(Qt::yellow, &window);
    late->setGeometry(120, 60, 20, 20);
    late->show();
    fbtest::spinFor(50);
    told = QRegion();
    late->update();
    ASSERT_TRUE(fbtest::spinUntil([&] { return !told.isEmpty(); }));
    EXPECT_TRUE(told.contains(QPoint(125, 65)));
}

TEST(WidgetPicture, TheBoardsScrollingNameIsFollowedAndRenderedAsTheWindowShowsIt) {
    board::BoardWindow board;
    board.shapeWindow();
    board.show();
    WidgetPicture picture(&board);
    QRegion told;
    QObject::connect(&picture, &WidgetPicture::changed, [&](const QRegion& r) { told += r; });
    board.setScrollSpeed(400);
    board.showStopName(QStringLiteral("県立中央病院前・市役所本庁舎"));
    const StopNameDisplay* name = fbtest::chimei(board);
    ASSERT_TRUE(fbtest::spinUntil([&] { return name->canvasLeft() < 400; }));
    told = QRegion();
    fbtest::spinFor(100);
    const QRect strip = name->geometry();
    EXPECT_TRUE(told.boundingRect().intersects(strip));
    EXPECT_TRUE(strip.contains(told.boundingRect())) << told.boundingRect().x() << "," << told.boundingRect().y();

    QImage img(board.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    picture.render(img, QRegion(board.rect()));
    const QImage shown = board.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Inside the board's shape, the same pixels as the window's own drawing; outside, nothing.
    const QRegion shape = board.mask();
    int differ = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (!shape.contains(QPoint(x, y))) {
                differ += qAlpha(img.pixel(x, y)) != 0;
            } else if (!strip.contains(x, y)) {  // the name moves between the two drawings
                differ += img.pixel(x, y) != shown.pixel(x, y);
            }
        }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(qAlpha(img.pixel(20, 50)), 0);
}

}  // namespace
}  // namespace fb::remote
