#pragma once

#include <QImage>

namespace fb::board {

// The board model's own panel picture, 612 x 347: the printed front of the display on which the
// fare cells, the ticket-number captions and the stop-name display sit.
QImage makePanelPicture();

}  // namespace fb::board
