// The sound readers on arbitrary bytes: the wave decoder, the MIDI renderer, and PlaySnd on a file.

#include "sound/MidiRenderer.h"
#include "sound/SoundSystem.h"
#include "sound/WaveDecoder.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer;
    buffer.setData(bytes);
    if (buffer.open(QIODevice::ReadOnly)) (void)fb::sound::decodeWave(buffer);

    static fb::sound::MidiRenderer midi(QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"));
    (void)midi.render(bytes, 8000);

    // The whole path, as a .wav and as a .mid, without a device.
    static QTemporaryDir dir;
    if (!dir.isValid()) return 0;
    static fb::sound::SoundSystem sound([] {
        fb::sound::SoundSystem::Options o;
        o.useDevice = false;
        o.rate = 8000;
        return o;
    }());
    for (const char* name : {"x.wav", "x.mid"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly)) return 0;
            f.write(bytes);
        }
        sound.PlaySnd(path, QStringLiteral("S1"), false);
        (void)sound.isPlaying(QStringLiteral("S1"));
    }
    sound.CloseAllSnd();
    return 0;
}
