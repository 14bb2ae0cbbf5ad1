// The per-user settings file on arbitrary bytes: every key of the program reads as its default or
// a value it takes, and a write after it still goes through.

#include "announce/AnnounceSettings.h"
#include "base/IniUserSettings.h"
#include "board/BoardSettings.h"
#include "console/ConsoleSettings.h"
#include "remote/RemoteSettings.h"
#include "run/RunSettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

template <typename T>
void within(const fb::base::UserSettings& s, const fb::base::Setting<T>& key) {
    const T v = s.get(key);
    if (v != key.fallback() && !key.accepts(v)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    static int n = 0;
    // A file of its own each time: QSettings keeps what it read of a file name in memory.
    const QString path = dir.filePath(QStringLiteral("fareboard%1.conf").arg(++n));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    {
        fb::base::IniUserSettings s(path);
        using fb::console::ConsoleSettings;
        within(s, ConsoleSettings::kOpen);
        within(s, ConsoleSettings::kGeometry);
        within(s, ConsoleSettings::kFeedFolder);
        within(s, ConsoleSettings::kReadingsFeed);
        within(s, fb::run::keys::kSpeed);
        within(s, fb::run::keys::kTrip);
        within(s, fb::run::keys::kInterval);
        within(s, fb::board::keys::kZoom);
        within(s, fb::board::keys::kScreen);
        within(s, fb::remote::keys::kEnabled);
        within(s, fb::remote::keys::kPort);
        within(s, fb::remote::keys::kLan);
        within(s, fb::remote::keys::kToken);
        within(s, fb::announce::keys::kLanguages);
        if (!fb::announce::isLanguageList(fb::announce::storedLanguages(s))) __builtin_trap();
        (void)fb::remote::loadRemoteConfig(s);
        s.set(fb::board::keys::kZoom, 2);
        (void)s.sync();
    }
    QFile::remove(path);
    return 0;
}
