#pragma once
// Numbering of the fifty ticket-number captions in the twelve styles of the options dialog.

#include <QString>

#include <array>
#include <optional>

namespace fb::board {

inline constexpr int kTicketNumStyles = 12;

// n in decimal, at least two digits when padded, in full-width digits (U+FF10..U+FF19).
QString ticketNumberText(int n, bool padZero);

// The word of caption 1 for styles 2..11 ("な し", "無 券", ...); empty for any other style.
QString firstCaptionWord(int style);

// New texts of captions 1..50 (index 0 unused); nullopt keeps a caption's text as it is.
using CaptionTexts = std::array<std::optional<QString>, 51>;
CaptionTexts seirikenCaptions(int style, bool padZero);

// The message of a failure while the captions were written.
QString seirikenFailureText(int code, const QString& description);

}  // namespace fb::board
