#pragma once
// The WAV file that open_jtalk writes, read back strictly: RIFF/WAVE with a fmt chunk of 16-bit
// integer PCM (1 or 2 channels) and a data chunk that is all there. Anything else — a file cut
// short, another sample format, sizes that do not add up, more than kMaxWavBytes — is refused with
// a short reason, so that a damaged or hostile file never becomes noise or a huge allocation.

#include "speech/Synthesizer.h"

#include <QByteArrayView>
#include <QString>

namespace fb::jtalk {

// Five minutes of 48 kHz 16-bit mono is about 29 MB; no single run of the engine makes more.
inline constexpr qsizetype kMaxWavBytes = 64 * 1024 * 1024;
inline constexpr int kMinWavRate = 8000;
inline constexpr int kMaxWavRate = 192000;
// Chunks looked at before the data chunk (open_jtalk writes two).
inline constexpr int kMaxWavChunks = 64;

struct WavRead {
    speech::Pcm pcm;
    QString error;  // not empty: refused, and why; pcm is then empty
};

WavRead readWav(QByteArrayView bytes);

}  // namespace fb::jtalk
