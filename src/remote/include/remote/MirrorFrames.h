#pragma once
// The board mirror's frames: what changed between two pictures of the board, written compactly for a
// browser. A stop name that scrolls moves a strip of the board a few pixels at each step, so a change
// that is a horizontal move of what the client already holds goes as a copy of that area plus the
// columns that came in; other changes go as a palette of the rectangle's colours and one byte per
// pixel, deflated when the client can inflate. docs/remote.md describes the bytes.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QRegion>

#include <vector>

namespace fb::remote {

inline constexpr int kFrameVersion = 1;
inline constexpr int kMaxTileSide = 128;    // larger areas go as tiles, each with its own palette
inline constexpr int kMaxRegionRects = 32;  // a region in more pieces goes as its bounding rectangle
inline constexpr int kMaxShift = 64;        // the farthest horizontal move looked for, in pixels
inline constexpr int kMaxBoardSide = 4096;  // a frame for a larger picture is malformed

enum class RectEncoding : quint8 { Fill = 0, Copy = 1, Indexed = 2, IndexedDeflate = 3, Rgba = 4, RgbaDeflate = 5 };

class FrameEncoder {
public:
    explicit FrameEncoder(bool deflate = true) : deflate_(deflate) {}

    // The whole picture, for a client that holds nothing yet.
    QByteArray keyFrame(const QImage& picture) const;
    // What turns before into after inside region; empty when they agree there. Both pictures have
    // the same size and the format ARGB32 premultiplied.
    QByteArray update(const QImage& before, const QImage& after, const QRegion& region);
    // The pixels of after inside region, whatever the client holds there.
    QByteArray refresh(const QImage& after, const QRegion& region) const;

private:
    struct Piece {
        QRect rect;
        RectEncoding encoding;
        QByteArray payload;
    };
    void encodeArea(const QImage& img, const QRect& area, std::vector<Piece>& out) const;
    void encodeTile(const QImage& img, const QRect& tile, std::vector<Piece>& out) const;
    bool findShift(const QImage& before, const QImage& after, const QRect& area, int& dx);
    static QByteArray frame(QSize board, bool key, const std::vector<Piece>& pieces);

    bool deflate_;
    int lastShift_ = 0;  // a scroll keeps its speed: try the last move first
};

// The rectangles of region inside bounds, or its bounding rectangle when it has too many.
std::vector<QRect> regionRects(const QRegion& region, const QRect& bounds);
// Copies src into dst inside region (same size and format).
void copyRegion(QImage& dst, const QImage& src, const QRegion& region);
// The smallest rectangle inside area where a and b differ; empty when they agree.
QRect changedRect(const QImage& a, const QImage& b, const QRect& area);

// A frame read back: what a client does with one. For tests and the fuzz target.
// Applies a frame to picture (resized and cleared by a key frame); false when it is malformed.
bool applyFrame(QImage& picture, const QByteArray& frame);

}  // namespace fb::remote
