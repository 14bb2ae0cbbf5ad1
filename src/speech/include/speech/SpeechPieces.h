#pragma once
// A long line is said in pieces, so that its first piece can be heard while the rest is made: the
// line is cut after the ends of its sentences (。！？, a line break) and, in a sentence too long
// for one piece, after its clauses (、); never inside brackets, between digits, or anywhere else,
// so that a piece is always whole words. Pieces are then joined again, in order, up to the length
// of a piece. The first piece is shorter (its first sentence cut after its clauses when it is
// longer than that), since it is the one waited for. A line no longer than a piece, or one with
// nowhere to cut, is one piece.
//
// The pieces of a line, put back together, are the line exactly. Pure functions.

#include "speech/Synthesizer.h"

#include <QString>
#include <QStringList>

namespace fb::speech {

// About five seconds of Japanese speech: short enough that the slowest voice makes it well within
// the wait a passenger allows, long enough that the voice phrases it as a whole.
constexpr int kPieceChars = 40;
// What is waited for before a long line is heard: about two and a half seconds of speech, made in
// a tenth of a second by the slowest voice at its slowest speed.
constexpr int kFirstPieceChars = 20;

QStringList speechPieces(const QString& text, int pieceChars = kPieceChars, int firstChars = kFirstPieceChars);

// Shapes one piece's sound to follow the piece before it (joinBefore) and to be followed by the
// next (joinAfter): the silence the voice put at a joined edge is shortened to a pause a speaker
// makes there, and the few samples at a joined edge fade in or out, so that a join never clicks.
constexpr int kJoinLeadMs = 30;    // silence kept before a piece that follows another
constexpr int kJoinTrailMs = 200;  // silence kept after a piece that another follows
constexpr int kJoinFadeMs = 4;
constexpr float kSilence = 1.0f / 1024;  // about -60 dB
void shapeForJoin(Pcm& pcm, bool joinBefore, bool joinAfter);

}  // namespace fb::speech
