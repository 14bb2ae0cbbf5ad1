#pragma once
// PlaySnd: the one way any part of the program plays a sound file on one of the channels "S1" to
// "S4". The sound channels implement it; route operation and the announcement tape only call it.

#include <QString>

namespace fb::base {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Synchronous returns when the sound has ended. A missing or empty path plays nothing; nothing
    // is ever reported.
    virtual void PlaySnd(const QString& path, const QString& channel, bool synchronous) = 0;
    // Whether the channel still sounds (a synchronous sound whose wait was cut or not made).
    virtual bool isPlaying(const QString& channel) {
        (void)channel;
        return false;
    }
    // Cuts off what the channel plays.
    virtual void stopChannel(const QString& channel) { (void)channel; }
};

}  // namespace fb::base
