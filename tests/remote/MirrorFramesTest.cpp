// The mirror's frames: a client that applies them holds exactly the server's picture, and a scroll
// step goes as a copy plus the columns that came in.

#include "remote/MirrorFrames.h"

#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace fb::remote {
namespace {

// Draws pictures, encodes them with FrameEncoder, applies the frames to a separate client image
// and compares the two pixel for pixel. A client starts from a key frame or from any picture that
// a refresh then paints over; updates must follow in order, because a copy rectangle reuses the
// pixels the client already holds. The encoder runs with and without deflate where size matters.
// This helper supplies the plain background the pictures start from.
QImage blank(QSize s = {612, 347}, QColor c = QColor(0x80, 0x80, 0x80)) {
    QImage img(s, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

// A dot strip like the stop-name display's, moved left by phase pixels.
void dots(QImage& img, const QRect& strip, int phase, QColor on = QColor(255, 192, 128)) {
    QPainter p(&img);
    p.fillRect(strip, QColor(0x40, 0x40, 0x40));
    p.setClipRect(strip);
    // Starts at the first dot still partly visible. With phase 7, k begins at 2 and its dot at -1,
    // and the clip cuts off the part left of the strip. A dot's colour depends on k, so it travels
    // with the dot.
    for (int k = phase / 3; 3 * k - phase < strip.width(); ++k)
        for (int j = 0; 3 * j + 2 <= strip.height(); ++j)
            if ((k * 5 + j * 7) % 13 < 5) p.fillRect(strip.x() + 3 * k - phase, strip.y() + 3 * j, 2, 2, on);
}

struct RectInfo {
    QRect rect;
    RectEncoding encoding;
};

std::vector<RectInfo> rectsOf(const QByteArray& f) {
    std::vector<RectInfo> out;
    const auto u16 = [&](qsizetype at) {
        return static_cast<int>(static_cast<quint8>(f[at]) | static_cast<quint8>(f[at + 1]) << 8);
    };
    const int n = u16(6);
    qsizetype at = 8;
    for (int i = 0; i < n; ++i) {
        out.push_back({QRect(u16(at), u16(at + 2), u16(at + 4), u16(at + 6)), static_cast<RectEncoding>(f[at + 8])});
        const quint32 len = static_cast<quint8>(f[at + 10]) | static_cast<quint8>(f[at + 11]) << 8 |
                            static_cast<quint8>(f[at + 12]) << 16 |
                            static_cast<quint32>(static_cast<quint8>(f[at + 13])) << 24;
        at += 14 + len;
    }
    return out;
}

TEST(MirrorFrames, AKeyFrameCarriesThePictureExactly) {
    for (const bool deflate : {true, false}) {
        SCOPED_TRACE(deflate);
        // Few colours (the built-in panel), then more than a palette holds (a photograph as panel),
        // then transparency where the window is cut away.
        QImage few = blank();
        dots(few, QRect(81, 21, 432, 56), 0);
        QImage many = blank();
        for (int y = 0; y < many.height(); ++y)
            for (int x = 0; x < many.width(); ++x) many.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        QImage cut = few.copy();
        {
            QPainter p(&cut);
            // In the default mode, painting a transparent colour changes nothing; Source mode
            // replaces the pixels, alpha included.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(0, 0, 48, 105, Qt::transparent);
        }
        for (const QImage& picture : {few, many, cut, blank({1, 1}), blank({300, 1})}) {
            // Starts as a null image, so the key frame must bring the size as well as the pixels.
            QImage client;
            const QByteArray key = FrameEncoder(deflate).keyFrame(picture);
            ASSERT_TRUE(applyFrame(client, key));
            EXPECT_EQ(client, picture);
        }
        // A palette keeps the built-in picture small.
        const QByteArray key = FrameEncoder(deflate).keyFrame(few);
        // The picture has 212,364 pixels. At one byte each it fits under 250,000 even without
        // deflate; at four bytes it would need about 849,000.
        EXPECT_LT(key.size(), deflate ? 20'000 : 250'000);
    }
}

TEST(MirrorFrames, AScrollStepIsACopyAndTheColumnsThatCameIn) {
    const QRect strip(81, 21, 432, 56);
    for (const bool deflate : {true, false}) {
        // Dots are 3 pixels apart, so the steps cover whole and partial dots. The pattern repeats
        // after 13 dots, 39 pixels, so a step of 40 looks the same as a step of 1.
        for (const int step : {1, 2, 3, 4, 20, 40}) {
            SCOPED_TRACE(testing::Message() << "deflate " << deflate << " step " << step);
            QImage before = blank();
            dots(before, strip, 0);
            QImage client;
            FrameEncoder enc(deflate);
            ASSERT_TRUE(applyFrame(client, enc.keyFrame(before)));
            for (int phase = step; phase <= 5 * step; phase += step) {
                QImage after = before.copy();
                dots(after, strip, phase);
                const QByteArray f = enc.update(before, after, QRegion(strip));
                ASSERT_FALSE(f.isEmpty());
                const auto rects = rectsOf(f);
                ASSERT_GE(rects.size(), 1u);
                EXPECT_EQ(rects[0].encoding, RectEncoding::Copy);
                // Without deflate, the new columns may cost one byte per pixel plus four headers
                // and 200 bytes. For step 20 that is 1376, against 24,192 pixels in the whole
                // strip.
                EXPECT_LT(f.size(), deflate ? 600 : 200 + step * 56 + 14 * 4);
                ASSERT_TRUE(applyFrame(client, f));
                EXPECT_EQ(client, after);
                // The next update must start from what the client now holds, or its copy would
                // move the wrong pixels.
                before = after;
            }
        }
    }
}

TEST(MirrorFrames, ChangesAnywhereAreCarriedAndNothingIsSentForNoChange) {
    // The fixed seed makes a failing round repeatable.
    QRandomGenerator rng(42);
    QImage before = blank();
    dots(before, QRect(81, 21, 432, 56), 0);
    for (const bool deflate : {true, false}) {
        SCOPED_TRACE(deflate);
        QImage client;
        FrameEncoder enc(deflate);
        ASSERT_TRUE(applyFrame(client, enc.keyFrame(before)));
        for (int round = 0; round < 40; ++round) {
            QImage after = before.copy();
            QRegion told;
            const int n = 1 + rng.bounded(5);
            for (int i = 0; i < n; ++i) {
                // Rectangles may run past the right or bottom edge, so the region told to the
                // encoder can reach outside the picture.
                const QRect r(rng.bounded(600), rng.bounded(340), 1 + rng.bounded(200), 1 + rng.bounded(120));
                QPainter(&after).fillRect(r, QColor::fromRgb(rng.generate() | 0xFF000000u));
                // Sometimes more is said to have changed than did.
                told += rng.bounded(2) ? r : r.adjusted(-5, -5, 5, 5);
            }
            const QByteArray f = enc.update(before, after, told);
            ASSERT_TRUE(applyFrame(client, f));
            EXPECT_EQ(client, after);
            before = after;
        }
        // The whole picture is reported as changed, yet the pixels are equal, so no frame may
        // result.
        EXPECT_TRUE(enc.update(before, before, QRegion(before.rect())).isEmpty());
        EXPECT_TRUE(enc.update(before, before, QRegion()).isEmpty());
    }
}

TEST(MirrorFrames, ARefreshPaintsTheRegionWhateverTheClientHeld) {
    QImage picture = blank();
    dots(picture, QRect(81, 21, 432, 56), 7);
    // Starts from unrelated content: a refresh must not rely on what the client holds, and must
    // leave pixels outside the region alone.
    QImage client = blank({612, 347}, Qt::black);
    const QRegion r = QRegion(81, 21, 432, 56) + QRegion(0, 300, 612, 47);
    ASSERT_TRUE(applyFrame(client, FrameEncoder(true).refresh(picture, r)));
    EXPECT_EQ(client.copy(81, 21, 432, 56), picture.copy(81, 21, 432, 56));
    EXPECT_EQ(client.copy(0, 300, 612, 47), picture.copy(0, 300, 612, 47));
    EXPECT_EQ(client.pixel(0, 0), QColor(Qt::black).rgb());
}

TEST(MirrorFrames, TheChangedRectangleIsTight) {
    const QImage a = blank();
    QImage b = a.copy();
    b.setPixel(10, 20, qRgb(1, 2, 3));
    b.setPixel(200, 100, qRgb(1, 2, 3));
    // Both corner points are inclusive, giving a rectangle 191 wide and 81 high.
    EXPECT_EQ(changedRect(a, b, a.rect()), QRect(QPoint(10, 20), QPoint(200, 100)));
    // The search area ends at 99 in both directions, so the pixel at (200, 100) does not count.
    EXPECT_EQ(changedRect(a, b, QRect(0, 0, 100, 100)), QRect(10, 20, 1, 1));
    EXPECT_TRUE(changedRect(a, b, QRect(300, 0, 10, 10)).isEmpty());
    EXPECT_TRUE(changedRect(a, a, a.rect()).isEmpty());
    // A region in many pieces is taken whole.
    QRegion many;
    // The pieces do not touch, so the region keeps them apart and exceeds the limit.
    for (int i = 0; i < 2 * kMaxRegionRects; ++i) many += QRect(i * 9, i * 5, 3, 3);
    EXPECT_EQ(regionRects(many, a.rect()).size(), 1u);
    EXPECT_EQ(regionRects(QRegion(-10, -10, 5, 5), a.rect()).size(), 0u);
}

TEST(MirrorFrames, AMalformedFrameIsRefusedAndChangesNothingOutsideIt) {
    QImage picture = blank({64, 32});
    dots(picture, QRect(0, 0, 64, 32), 0);
    const QByteArray key = FrameEncoder(true).keyFrame(picture);
    QImage held;
    ASSERT_TRUE(applyFrame(held, key));
    // Cuts the frame at every seventh length, starting with an empty one. Each try gets its own
    // copy, so held stays intact.
    for (qsizetype cut = 0; cut < key.size(); cut += 7) {
        QImage img = held;
        EXPECT_FALSE(applyFrame(img, key.left(cut))) << cut;
    }
    QByteArray wrongVersion = key;
    wrongVersion[0] = 2;
    EXPECT_FALSE(applyFrame(held, wrongVersion));
    QByteArray outside = key;
    outside[8] = 60;  // the first rectangle's x now runs past the picture
    QImage img = held;
    EXPECT_FALSE(applyFrame(img, outside));
}

}  // namespace
}  // namespace fb::remote
