#pragma once
// The board shown larger: whole factors only, so that every dot of the board stays a crisp square,
// and where the board's own pixels land in its window. No widgets here.

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <Qt>

namespace fb::board {

inline constexpr int kMinZoom = 1;
inline constexpr int kMaxZoom = 4;
// Full screen takes whatever whole factor fits; past this the board is bigger than any screen made.
inline constexpr int kMaxFullScreenFactor = 16;

// A stored or asked-for factor brought into kMinZoom..kMaxZoom.
int clampZoom(int factor);

// The largest whole factor at which the board fits into area; 1 when even that does not fit.
int fullScreenFactor(QSize area);

// What a key on the board asks for.
enum class BoardKey { None, ZoomIn, ZoomOut, ZoomReset, ToggleFullScreen, LeaveFullScreen };
// Ctrl++ (sent as Ctrl+=, Ctrl+Shift+= or Ctrl+Shift+; by different keyboards), Ctrl+-, Ctrl+0, on
// the main keys or the keypad; F11; Esc.
BoardKey boardKeyFor(int key, Qt::KeyboardModifiers modifiers);

// The board's pixels in a window: pixel (x, y) of the board covers the factor x factor square at
// origin + factor * (x, y).
struct BoardPlacement {
    QPoint origin;
    int factor = 1;

    bool isPlain() const { return factor == 1 && origin.isNull(); }
    QRect boardArea() const;                       // the whole board, in the window
    QRect toWindow(const QRect& board) const;      // board pixels to the window
    QRegion toWindow(const QRegion& board) const;  // the same for a region (the window's shape)
    // The board pixel under a window position (outside the board when the position is).
    QPoint toBoard(QPointF window) const;
    QPointF toBoardF(QPointF window) const;
    // The board pixels that a window rectangle touches, whole.
    QRect boardPixelsUnder(const QRect& window) const;
};

// The board at factor in the middle of a window of that size.
BoardPlacement centredPlacement(QSize window, int factor);

// Whether scaleNearest writes into an image of this format: 0xAARRGGBB words, opaque pixels alike.
bool takesScaledPixels(QImage::Format format);
// Copies area of src into dst with every pixel a factor x factor square, pixel (x, y) at
// at + factor * (x, y): nearest neighbour, never smoothed. Writes only inside clip and dst; parts of
// area outside src are left out. src is RGB32, dst of a format takesScaledPixels accepts.
void scaleNearest(const QImage& src, const QRect& area, QImage& dst, QPoint at, int factor, const QRect& clip);

}  // namespace fb::board
