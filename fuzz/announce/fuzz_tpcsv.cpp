// The announcement file reader on arbitrary bytes: parse, then load and press through the tape.

#include "announce/AnnouncementTape.h"
#include "base/SoundPlayer.h"
#include "route/AnnouncementFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

struct NoSound final : fb::base::SoundPlayer {
    void PlaySnd(const QString&, const QString&, bool) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::vector<fb::route::TapeRow> rows = fb::route::tapefile::parse(bytes);
    // One row per line; a last line without its end counts too.
    const qsizetype lines = bytes.count('\n') + (!bytes.isEmpty() && !bytes.endsWith('\n') ? 1 : 0);
    if (static_cast<qsizetype>(rows.size()) != lines) __builtin_trap();

    static QTemporaryDir dir;
    if (!dir.isValid()) return 0;
    {
        QFile f(QDir(dir.path()).filePath(QStringLiteral("1tp.csv")));
        if (!f.open(QIODevice::WriteOnly)) return 0;
        f.write(bytes);
    }
    fb::settings::SettingsRecord settings;
    settings.select(fb::settings::OptionButton::PreAnnounceByFlag);
    NoSound sound;
    fb::announce::AnnouncementTape tape(settings, sound);
    tape.InitTape(nullptr);
    tape.LoadTapeData(dir.path(), QStringLiteral("1"));
    if (tape.GetTapeCount() != lines || tape.GetTapePos() != 0) __builtin_trap();
    for (std::size_t i = 0; i < size && i < 64; ++i) {
        const bool step = (data[i] & 1) ? tape.cmdTapeNextClick() : tape.cmdTapeBackClick();
        if (step != (tape.GetTapeStepFlag(tape.GetTapePos()) == 1)) __builtin_trap();
        const std::int32_t pos = tape.GetTapePos();
        if (pos < 0 || (pos > tape.GetTapeCount() && pos != 1)) __builtin_trap();
    }
    return 0;
}
