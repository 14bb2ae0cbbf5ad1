#pragma once
// hy3 say: what the program's Japanese voice says for a text, without the program.
//   --reading TEXT…   one line per TEXT: the katakana Open JTalk reads the spoken form as
//   -f FILE           the same for each line of FILE (UTF-8, or Shift-JIS as tape files are)
//   -o OUT.wav TEXT   the sound of TEXT with the chosen voice
//   --engine          which engine and voice would speak, or the fallback and why

#include "jtalk/VoiceChoice.h"
#include "speech/Synthesizer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace fb::hy3tool {

// The largest -f FILE read, and the lines taken from it.
inline constexpr qint64 kMaxSayFileBytes = 4 * 1024 * 1024;
inline constexpr int kMaxSayLines = 20000;

struct SayIo {
    std::function<bool(const QString&)> out;  // false: standard output failed
    std::function<void(const QString&)> err;
};

// The lines of a -f FILE; a BOM, CR LF and a last line without its end are taken as they come.
QStringList sayLines(const QByteArray& bytes);

// A WAV file of 16-bit PCM for pcm (the samples clipped to -1..1).
QByteArray wavFile(const speech::Pcm& pcm);

// The reading of each text (through speech::spokenForm), in order, made by as many processes at
// once as Open JTalk allows; the same text is read once.
std::vector<jtalk::Reading> readingsOf(const jtalk::OpenJTalkSynthesizer& voice, const QStringList& texts);

// args: what follows "say". The engine and voice are looked for as lookup says (the program's own
// places when it is empty); the chosen voice is the user's (speech/voice in chosenVoice).
int runSay(const QStringList& args, const SayIo& io, const QString& chosenVoice, const jtalk::Lookup& lookup = {});

extern const char kSayUsage[];

}  // namespace fb::hy3tool
