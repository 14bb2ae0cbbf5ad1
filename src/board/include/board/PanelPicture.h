#pragma once

#include <QImage>
#include <QPainter>

namespace fb::board {

// The board model's own panel picture, 612 x 347: the printed front of the display on which the
// fare cells, the ticket-number captions and the stop-name display sit.
QImage makePanelPicture();

// The caption strip of cell t (1..50) as that picture prints it, with or without its sample stop
// name; a shown ticket-number caption covers the name.
void paintCaptionStrip(QPainter& p, int t, bool withStopName);

}  // namespace fb::board
