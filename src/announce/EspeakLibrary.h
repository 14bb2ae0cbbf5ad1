#pragma once
// espeak-ng as this program uses it. The library keeps one synthesiser per process, with one voice,
// one set of parameters and one callback, and cannot be started twice: it is started once, and
// every user takes turns on it under its mutex. A user's samples come to the EspeakListener given
// as the synthesis's user data.

#include <QString>

#include <mutex>

namespace fb::announce::espeak {

struct EspeakListener {
    virtual ~EspeakListener() = default;
    // A piece of 16-bit samples at the library's rate; false: make no more of this text.
    virtual bool take(const short* wav, int count) = 0;
};

struct Library {
    std::mutex mutex;
    bool ok = false;
    int sampleRate = 0;
    QString voice;  // the voice set last
    QString error;

    Library();
    // Under mutex: the voice named, set when it is not already.
    bool useVoice(const QString& name);
    // Under mutex: synthesises utf8 with the parameters given, each piece to listener; false when the
    // library refused it (a text cut off by the listener is no failure).
    bool synthesize(const QByteArray& utf8, int rate, int pitch, int volume, EspeakListener& listener);
};

// The one library of the process, started at the first call.
Library& library();
// The library's data folder holds its phoneme data; cheap: the library is not started.
bool dataPresent();

}  // namespace fb::announce::espeak
