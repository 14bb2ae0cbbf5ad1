#include "controls/segment/SegmentFace.h"

#include "controls/segment/SegmentText.h"
#include "ui/Fonts.h"
#include "ui/QtColour.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace fb::controls::segment {
namespace {

// Outlines are taken large and scaled down to the place, so the shapes stay DSEG's own.
constexpr int kOutlinePx = 200;

int normalStyle(int s) { return (s == 1 || s == 2) ? s : 0; }
int normalSize(int s) { return (s >= 1 && s <= 3) ? s : 0; }

// Where the "8" of a face sits in a place: its advance spans the place width, its ink the height
// less a one-pixel margin (so neighbouring cells never touch).
struct FaceFit {
    QFont font;
    double advance8 = 1;
    QRectF ink8;
    double sx = 1, sy = 1, dy = 0;
};

FaceFit fitFor(int style, int size, bool bold) {
    const SizeClass sc = sizeClass(size);
    FaceFit f;
    f.font = ui::fontFor(QString::fromUtf8(faceName(style)), kOutlinePx, bold);
    f.font.setHintingPreference(QFont::PreferNoHinting);
    f.font.setKerning(false);
    const QFontMetricsF fm(f.font);
    f.advance8 = fm.horizontalAdvance(QLatin1Char('8'));
    QPainterPath p;
    p.addText(0, 0, f.font, QStringLiteral("8"));
    f.ink8 = p.boundingRect();
    if (f.advance8 <= 0) f.advance8 = kOutlinePx * 0.8;
    if (f.ink8.height() <= 0) f.ink8 = QRectF(0, -kOutlinePx, f.advance8, kOutlinePx);
    const double margin = 1.0;
    f.sx = sc.placeWidth / f.advance8;
    f.sy = (sc.height - 2 * margin) / f.ink8.height();
    f.dy = margin - f.ink8.top() * f.sy;
    return f;
}

GlyphMask rasterise(const QPainterPath& path, int w, int h) {
    QImage img(w, h, QImage::Format_Grayscale8);
    img.fill(0);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillPath(path, Qt::white);
    }
    GlyphMask m;
    m.width = w;
    m.height = h;
    m.on.resize(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        const uchar* row = img.constScanLine(y);
        for (int x = 0; x < w; ++x) m.on[static_cast<size_t>(y * w + x)] = row[x] >= 128 ? 1 : 0;
    }
    return m;
}

GlyphMask makeMask(int style, int size, bool bold, char32_t ch) {
    const SizeClass sc = sizeClass(size);
    const FaceFit f = fitFor(style, size, bold);
    // The space of these faces is narrow; "!" is their blank of one place, so a "!" of the value
    // itself comes from the Gothic face like any other character they lack.
    const bool blank = ch == U' ';
    if (blank) ch = U'!';
    const QString text = QString::fromUcs4(&ch, 1);
    const QFontMetricsF fm(f.font);
    QPainterPath path;
    QTransform t;
    if (blank || (ch != U'!' && fm.inFontUcs4(ch))) {
        path.addText(0, 0, f.font, text);
        const double adv = fm.horizontalAdvance(text);
        double dx = 0;
        if (std::fabs(adv - f.advance8) > f.advance8 * 0.02 && !path.isEmpty()) {
            // Narrow marks such as "." get a place of their own, centred in it.
            const QRectF r = path.boundingRect();
            dx = (sc.placeWidth - r.width() * f.sx) / 2 - r.left() * f.sx;
        }
        t = QTransform(f.sx, 0, 0, f.sy, dx, f.dy);
    } else {
        // A character the face lacks is drawn from the Gothic face, fitted into the place.
        QFont g = ui::fontFor(QString::fromUtf8(ui::kFaceGothic), kOutlinePx, bold);
        path.addText(0, 0, g, text);
        const QRectF r = path.boundingRect();
        if (r.width() > 0 && r.height() > 0) {
            const double boxW = sc.placeWidth - 2.0, boxH = sc.height - 2.0;
            const double s = std::min(boxW / r.width(), boxH / r.height());
            const double dx = (sc.placeWidth - r.width() * s) / 2 - r.left() * s;
            const double dy = (sc.height - r.height() * s) / 2 - r.top() * s;
            t = QTransform(s, 0, 0, s, dx, dy);
        }
    }
    return rasterise(t.map(path), sc.placeWidth, sc.height);
}

}  // namespace

const GlyphMask& glyphMask(int degitStyle, int degitSize, bool bold, char32_t ch) {
    // Drawn only from the user-interface thread; the masks depend on nothing but the key.
    // Node-based, so references handed out stay valid while the cache grows.
    static std::unordered_map<quint64, GlyphMask> cache;
    const int style = normalStyle(degitStyle);
    const int size = normalSize(degitSize);
    const quint64 key = (quint64(style) << 40) | (quint64(size) << 36) | (quint64(bold ? 1 : 0) << 32) | quint64(ch);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    return cache.emplace(key, makeMask(style, size, bold, ch)).first->second;
}

void drawFace(QImage& image, const std::u32string& places, int degitStyle, int degitSize, bool bold, int charExtra,
              const FaceColours& colours) {
    const SizeClass sc = sizeClass(degitSize);
    const int n = static_cast<int>(places.size());
    const int w = n * sc.placeWidth, h = sc.height;
    if (image.width() != w || image.height() != h || image.format() != QImage::Format_RGB32)
        image = QImage(std::max(w, 1), h, QImage::Format_RGB32);
    const QRgb back = ui::toQRgb(colours.back), unlit = ui::toQRgb(colours.unlit), lit = ui::toQRgb(colours.lit);
    image.fill(back);
    if (w == 0) return;
    const GlyphMask& eight = glyphMask(degitStyle, degitSize, bold, U'8');
    const int pitch = sc.placeWidth + std::max(0, charExtra);
    for (int i = 0; i < n; ++i) {
        const char32_t c = places[static_cast<size_t>(i)];
        const GlyphMask* on = c == U' ' ? nullptr : &glyphMask(degitStyle, degitSize, bold, c);
        const int x0 = i * pitch;
        for (int y = 0; y < h; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < sc.placeWidth; ++x) {
                const int px = x0 + x;
                if (px >= w) break;
                if (on && on->at(x, y))
                    row[px] = lit;
                else if (eight.at(x, y))
                    row[px] = unlit;
            }
        }
    }
}

}  // namespace fb::controls::segment
