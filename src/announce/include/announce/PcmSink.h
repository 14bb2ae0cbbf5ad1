#pragma once
// Where a voice's sound goes: the program's sound channels, or a fake in tests.

#include <QString>

#include <functional>
#include <vector>

namespace fb::announce {

// A sound that plays while it is being made; append and close are called on the synthesis thread.
struct PcmStreamWriter {
    std::function<bool(std::vector<float> samples)> append;  // false: cut off, make no more
    std::function<void()> close;                             // all of it has been appended
    explicit operator bool() const { return append && close; }
};

// Where the synthesised sound goes; called on the UI thread only (but for the stream's writer).
struct PcmSink {
    std::function<void(const QString& channel, std::vector<float> samples, int rate, int channels)> playPcm;
    std::function<void(const QString& channel)> stopChannel;
    std::function<bool(const QString& channel)> isPlaying;  // null: the length of the sound decides
    // Starts a sound on channel that is played as its samples come; null (or an empty writer):
    // the announcement is synthesised whole and handed to playPcm.
    std::function<PcmStreamWriter(const QString& channel, int rate, int channels)> openStream;
};

}  // namespace fb::announce
