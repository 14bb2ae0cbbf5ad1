#pragma once
// PlaySnd: the one way any part of the program plays a sound file on one of the channels "S1" to
// "S4". The sound channels implement it; route operation and the announcement tape only call it.

#include <QString>

namespace fb {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Synchronous returns when the sound has ended. A missing or empty path plays nothing; nothing
    // is ever reported.
    virtual void PlaySnd(const QString& path, const QString& channel, bool synchronous) = 0;
};

}  // namespace fb
