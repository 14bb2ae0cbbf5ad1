#pragma once
// Open JTalk as Debian ships it: the program open_jtalk, run with its arguments as a list (never
// through a shell), the text in a file of a private temporary folder, what it writes read back
// from there with a size cap. At most kMaxProcesses run at once in the whole program; each is
// killed when it outlives its timeout, when its WAV file outgrows kMaxWavBytes, or when the caller
// cancels. open_jtalk reads one line of about 1000 bytes, so a longer text is cut into pieces of at
// most kMaxPieceChars at sentence and phrase ends, each said by a process of its own and joined; a text
// longer than kMaxTextChars is refused with a message instead of keeping the engine busy for minutes.
// A run waiting for a free place waits as long as the runs ahead of it (each bounded by its timeout)
// and gives up only when cancelled; its own timeout starts with its process.

#include "speech/Synthesizer.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <atomic>

namespace fb::jtalk {

inline constexpr int kMaxProcesses = 2;
inline constexpr int kMaxPieceChars = 200;
inline constexpr int kMaxTextChars = 2000;
// A piece of 200 characters takes under a second; a process still running after this is hung.
inline constexpr int kDefaultTimeoutMs = 20000;
// What is read of the trace: its text analysis comes first, the labels after it are not needed.
inline constexpr qsizetype kMaxTraceBytes = 1024 * 1024;
// No text of kMaxTextChars is longer than this even at the slowest rate.
inline constexpr int kMaxSpeechSeconds = 900;

// The program and its dictionary.
struct Installation {
    QString program;
    QString dictionary;
};

// The places looked at, in order: the program in /usr/bin and /usr/local/bin, then on PATH; the
// dictionary of open-jtalk-mecab-naist-jdic.
QString findProgram();
QString findDictionary();
// Both found, or empty and why (Japanese, saying which package to install).
Installation findInstallation(QString* why = nullptr);

// The 「調整」 units onto the voice's own parameters:
//   rate 80..450 words a minute (175 the voice's own)  → -r rate/175      (0.46..2.57)
//   pitch 0..100 (50 the voice's own)                  → -fm (pitch-50)×0.12 half-tones (−6..+6)
//   volume 0..200 % (100 the voice's own)              → -g 20·log10(volume/100) dB (0 %: −100 dB)
// Values outside the ranges count as their nearest end.
QStringList tuningArguments(const speech::VoiceTuning& tuning);

// text as the pieces given to the program, one line each, in order: the sentences of a line (cut
// after 。！？) together while they fit in maxChars, a sentence too long cut after 、 and spaces, and
// at maxChars at the last; a line end always ends a piece. Control characters
// become spaces; pieces with nothing but spaces are left out.
QStringList splitText(const QString& text, int maxChars = kMaxPieceChars);

// The reading in katakana from a trace file (-ot): the pronunciation of each word of its text
// analysis, 。 and 、 where the text has them (and ！？ as 。), no accent marks.
QString readingFromTrace(QByteArrayView trace);

struct Reading {
    QString kana;
    QString error;  // not empty: no reading, and why
    bool cancelled = false;
};

// One installation speaking with one voice file. Every call may run on any thread, several at once.
class OpenJTalk {
public:
    OpenJTalk(Installation installation, QString voicePath, int timeoutMs = kDefaultTimeoutMs);

    const Installation& installation() const { return installation_; }
    const QString& voicePath() const { return voicePath_; }

    speech::Synthesis synthesize(const QString& text, const speech::VoiceTuning& tuning,
                                 const std::atomic<bool>& cancel) const;
    Reading reading(const QString& text, const std::atomic<bool>& cancel) const;

private:
    Installation installation_;
    QString voicePath_;
    int timeoutMs_;
};

}  // namespace fb::jtalk
