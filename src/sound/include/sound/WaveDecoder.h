#pragma once
// Wave files (and anything else libsndfile reads) decoded to float PCM, read through Qt so that
// every path the platform can open works.

#include "sound/Mixer.h"

#include <QIODevice>
#include <QString>

namespace fb::sound {

// Longest sound kept in memory; a longer file plays its first ten minutes.
inline constexpr int kMaxSoundSeconds = 600;

// An empty Pcm when the data are not a sound libsndfile understands, or hold no frames.
Pcm decodeWave(QIODevice& device);
Pcm decodeWaveFile(const QString& path);

}  // namespace fb::sound
