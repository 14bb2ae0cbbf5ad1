#pragma once
// A strict reading of standard MIDI files before they reach the synthesiser, whose own reader can
// hang on some damaged files.

#include <QByteArray>

#include <optional>

namespace fb::sound {

// The file rebuilt from what it holds that is well-formed: its header and its MTrk chunks (other
// chunks are left out), each track up to its end-of-track event or its last complete event, and
// always ending with an end-of-track event. A RIFF RMID wrapper is taken off. Nothing when the data
// are no MIDI file, have no track, use SMPTE time, set a tempo of 0, or have a malformed event.
std::optional<QByteArray> cleanMidiFile(const QByteArray& data);

}  // namespace fb::sound
