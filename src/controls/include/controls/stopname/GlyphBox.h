#pragma once
// The 18 x 18 box in which one character is rendered, black on white and without smoothing, so
// that its exactly black pixels become the dots of the display.

#include <QImage>
#include <QString>

#include <cstdint>

namespace fb::controls::chimei {

class GlyphBox {
public:
    GlyphBox();

    void clear();
    void setFace(const QString& face) { face_ = face; }
    const QString& face() const { return face_; }
    void setPixelSize(int px) { pixelSize_ = px; }
    int pixelSize() const { return pixelSize_; }
    void setTop(int row) { top_ = row; }
    int top() const { return top_; }
    void setBold(bool bold) { bold_ = bold; }
    bool bold() const { return bold_; }

    // Renders text with the top of its text cell at row top() of the box.
    void render(const QString& text);

    const QImage& image() const { return image_; }
    bool isDot(int x, int y) const;  // exactly black

private:
    QImage image_;
    QString face_;
    int pixelSize_;
    int top_ = 0;
    bool bold_ = false;
};

// Fills a 2 x 2 square in colour (0x00BBGGRR) on canvas at (x + 3X, y + 3Y) for every dot (X, Y) of box.
// Squares outside the canvas are clipped.
void stampDots(QImage& canvas, int x, int y, const GlyphBox& box, std::uint32_t colour);
// The same for every exactly black pixel of dots, an image of any size drawn one pixel a dot.
void stampImageDots(QImage& canvas, int x, int y, const QImage& dots, std::uint32_t colour);

inline constexpr int kGlyphPixelSize = 19;       // 14 points at 96 dots per inch
inline constexpr int kSmallGlyphPixelSize = 16;  // 12 points

}  // namespace fb::controls::chimei
