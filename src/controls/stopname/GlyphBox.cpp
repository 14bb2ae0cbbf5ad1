/*
 * Draws text as an unsmoothed black-on-white bitmap and copies its black pixels to a canvas as
 * coloured dots set at a fixed pitch. Face, size, weight and top row must be set before render,
 * which uses them at that moment. Both stamp functions share one loop that clips every dot to the
 * canvas and leaves the pixels between dots untouched.
 */
#include "controls/stopname/GlyphBox.h"

#include "controls/stopname/ChimeiRules.h"
#include "ui/Fonts.h"
#include "ui/QtColour.h"

#include <QFontMetrics>
#include <QPainter>

namespace fb::controls::chimei {

GlyphBox::GlyphBox()
    : image_(kGlyphBox, kGlyphBox, QImage::Format_RGB32), face_(QString::fromUtf8(ui::kFaceGothic)),
      pixelSize_(kGlyphPixelSize) {
    clear();
}

void GlyphBox::clear() { image_.fill(Qt::white); }

// Draws over what is already in the box, so call clear first for a fresh glyph.
void GlyphBox::render(const QString& text) {
    if (text.isEmpty()) return;
    QFont font = ui::fontFor(face_, pixelSize_, bold_);
    // Only pure black counts as a dot later, so a grey edge from smoothing would be lost.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoAntialias));
    QPainter p(&image_);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(font);
    p.setPen(Qt::black);
    // drawText takes the baseline; adding the ascent makes top_ the row where the font's ascent
    // begins.
    p.drawText(0, top_ + QFontMetrics(font).ascent(), text);
}

bool GlyphBox::isDot(int x, int y) const {
    if (x < 0 || y < 0 || x >= kGlyphBox || y >= kGlyphBox) return false;
    return (image_.pixel(x, y) & 0x00FFFFFFu) == 0;
}

namespace {

// Kept apart from its callers so that the glyph box's constant size reaches the loops.
inline void stampPixels(QImage& canvas, int x, int y, const QImage& img, int gw, int gh, std::uint32_t colour) {
    const QRgb rgb = ui::toQRgb(colour);
    const int w = canvas.width();
    const int h = canvas.height();
    for (int gy = 0; gy < gh; ++gy) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(gy));
        for (int gx = 0; gx < gw; ++gx) {
            if ((line[gx] & 0x00FFFFFFu) != 0) continue;
            // 64-bit sums keep a far-off x or y from overflowing before the clipping tests.
            const long long px = static_cast<long long>(x) + kDotPitch * gx;
            const long long py = static_cast<long long>(y) + kDotPitch * gy;
            for (int dy = 0; dy < kDotSize; ++dy) {
                const long long yy = py + dy;
                if (yy < 0 || yy >= h) continue;
                auto* out = reinterpret_cast<QRgb*>(canvas.scanLine(static_cast<int>(yy)));
                for (int dx = 0; dx < kDotSize; ++dx) {
                    const long long xx = px + dx;
                    if (xx >= 0 && xx < w) out[xx] = rgb;
                }
            }
        }
    }
}

}  // namespace

void stampDots(QImage& canvas, int x, int y, const GlyphBox& box, std::uint32_t colour) {
    if (canvas.isNull()) return;
    stampPixels(canvas, x, y, box.image(), kGlyphBox, kGlyphBox, colour);
}

void stampImageDots(QImage& canvas, int x, int y, const QImage& dots, std::uint32_t colour) {
    if (canvas.isNull() || dots.isNull()) return;
    // The loop reads each pixel as a 32-bit QRgb, so other formats must be converted first.
    const QImage img = dots.format() == QImage::Format_RGB32 ? dots : dots.convertToFormat(QImage::Format_RGB32);
    stampPixels(canvas, x, y, img, img.width(), img.height(), colour);
}

}  // namespace fb::controls::chimei
