// The settings-file reader on arbitrary bytes: the codec, then the whole load through a real file,
// then the same bytes as an installed seed that begins a user's file.

#include "base/Messages.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsSeed.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

struct NullBoard : fb::BoardProps {
    void setSeiriNumVisible(int t, bool) override { check(t); }
    void setSeiriNumForeColor(int t, fb::Colour) override { check(t); }
    void SeirikenNumSet(std::int16_t, std::int16_t) override {}
    void setDigitColours(fb::DigitId, fb::Colour, fb::Colour, fb::Colour) override {}
    void setChimeiBackColor(fb::Colour) override {}
    void setChimeiForeColor(fb::Colour) override {}
    void setChimeiFontMode(std::int16_t) override {}
    void setChimeiFontBold(bool) override {}
    void setTsugiwaMode(std::int16_t) override {}
    void setTsugiwaColor(fb::Colour) override {}
    void setTsugiwaFontMode(std::int16_t) override {}
    void setTsugiwaBold(bool) override {}
    fb::FormInfoRecord GetFormInfo() const override { return {}; }
    void SetFormInfo(const fb::FormInfoRecord&) override {}
    fb::DigitFormat digitFormat(int t) const override { check(t); return {}; }
    void setDigitFormat(int t, const fb::DigitFormat&) override { check(t); ++formats; }
    void setDigitBlank(int t) override { check(t); }
    static void check(int t) { if (t < 1 || t > 50) __builtin_trap(); }
    int formats = 0;
};

struct NullPanel : fb::PanelProps {
    bool backlightPressed(int) const override { return false; }
    void Option4_Click(int i) override { if (i < 0 || i > 2) __builtin_trap(); }
    fb::CtrlDataRecord GetCtrlDataInfo() const override { return {}; }
    void SetCtrlDataInfo(const fb::CtrlDataRecord&) override {}
    QComboBox* companyList() override { return nullptr; }
    void setPreviewSize(int, int) override {}
};

struct NullOptions : fb::OptionsPort {
    fb::SettingsRecord GetOptionInfo() override { return s; }
    void SetOptionInfo(const fb::SettingsRecord& r) override { s = r; }
    void SetProp() override {}
    fb::CustomColorTable& CustomColors() override { return c; }
    fb::SettingsRecord s;
    fb::CustomColorTable c{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace sf = fb::settingsfile;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const sf::Decoded d = sf::decode(bytes);

    // What is written back reads back the same and is written the same again.
    const QByteArray once = sf::encode(d.contents);
    const sf::Decoded again = sf::decode(once);
    if (!again.complete) __builtin_trap();
    if (sf::encode(again.contents) != once) __builtin_trap();
    if (again.contents.digits != d.contents.digits || again.contents.ctrl != d.contents.ctrl) __builtin_trap();

    static QTemporaryDir dir;
    if (!dir.isValid()) return 0;
    const QString path = dir.filePath(QStringLiteral("fareboard.in4"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(bytes);
    }
    NullBoard board;
    NullPanel panel;
    NullOptions options;
    fb::RecordingSink sink;
    fb::SettingsStore io(options, board, panel, sink);
    io.setFilePath(path);
    if (!io.LoadSettingsFile()) __builtin_trap();
    // A file of any content loads silently with all fifty digit records.
    if (!sink.messages.isEmpty() || board.formats != 50) __builtin_trap();

    // As a seed it begins a whole user's file, whose names are all absolute or empty where the
    // settings file can hold them.
    const QString user = dir.filePath(QStringLiteral("user/fareboard.in4"));
    QFile::remove(user);
    if (!sf::seedSettingsFile(path, user, board, panel)) __builtin_trap();
    QFile f(user);
    if (!f.open(QIODevice::ReadOnly)) __builtin_trap();
    sf::Decoded begun = sf::decode(f.read(sf::kMaxFileBytes + 1));
    if (!begun.complete) __builtin_trap();
    sf::Decoded seed = sf::decode(sf::encode(d.contents));
    const auto seedNames = sf::fileNames(seed.contents.settings);
    const auto userNames = sf::fileNames(begun.contents.settings);
    for (int i = 0; i < sf::kFileNameRows; ++i) {
        const QString& was = *seedNames[static_cast<size_t>(i)];
        const QString& now = *userNames[static_cast<size_t>(i)];
        if (was.isEmpty() != now.isEmpty()) __builtin_trap();
        if (!now.isEmpty() && !QDir::isAbsolutePath(now) && now != was) __builtin_trap();
    }
    if (sf::seedSettingsFile(path, user, board, panel)) __builtin_trap();  // an existing file stays
    return 0;
}
