#pragma once
// Numbering of the fifty ticket-number captions in the twelve styles of the options dialog.

#include <QString>

#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace fb::board {

inline constexpr int kTicketNumStyles = 12;

// n in decimal, at least two digits when padded, in full-width digits (U+FF10..U+FF19).
QString ticketNumberText(int n, bool padZero);

// The word of caption 1 for styles 2..11 ("な し", "無 券", ...); empty for any other style.
QString firstCaptionWord(int style);

// New texts of captions 1..50 (index 0 unused); nullopt keeps a caption's text as it is.
using CaptionTexts = std::array<std::optional<QString>, 51>;
CaptionTexts seirikenCaptions(int style, bool padZero);

// What the captions of an imported route say: its ticket numbers, or the stop where each number is
// taken (the board then carries the route's own stops, never those printed on the sample panel).
enum class RouteCaptionMode { TicketNumbers, BoardingStops };

// One row of a route's fare data: its ticket number and its stop.
struct RowTicket {
    int ticket = 0;
    QString stop;
};

// The texts of captions 1..50 (50 entries) for a route: ticket numbers 1 up to the route's highest,
// or the first stop of each of those numbers; empty for the cells the route does not use.
QStringList routeCaptionTexts(const std::vector<RowTicket>& rows, RouteCaptionMode mode);

// The message of a failure while the captions were written.
QString seirikenFailureText(int code, const QString& description);

}  // namespace fb::board
