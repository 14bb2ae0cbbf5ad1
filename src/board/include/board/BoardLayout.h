#pragma once
// Where everything sits on the board window, in pixels of its client area, and the window's shape.
// The layout is kept in twips as the board was designed; one pixel is 15 twips.

#include "base/Twips.h"
#include "settings/Records.h"
#include "ui/RoundRect.h"

#include <QRect>
#include <QRegion>

namespace fb::board {

inline constexpr int kBoardWidth = 612;
inline constexpr int kBoardHeight = 347;
// The fare cells stand in five rows of ten.
inline constexpr int kCellCount = settings::kFareCells;
inline constexpr int kCellColumns = 10;
inline constexpr int kCellRows = 5;

// The board's short names for the twips rule of base/Twips.h.
inline int px(int twips) { return base::pixelsFromTwips(twips); }
inline QRect twipsRect(int left, int top, int width, int height) {
    return base::pixelRectFromTwips(left, top, width, height);
}

// Degit(t) and lblSeiriNum(t), t = 1..50 (row (t-1) div 10, column (t-1) mod 10); index 0 is the
// hidden spare of each array.
QRect degitRect(int t);
QRect captionRect(int t);
int cellRow(int t);
int cellColumn(int t);

QRect chimeiRect();
QRect timeDegitRect(int i);  // 0 hours, 1 minutes
QRect imgResRect(int i);     // 0..2, all outside the window

QRegion headerRgn();   // (48,0)-(546,105), corners 5 x 5
QRegion bodyRgn();     // (0,106)-(611,346), corners 3 x 3
QRegion boardShape();  // their union

}  // namespace fb::board
