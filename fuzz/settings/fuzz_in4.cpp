// The settings-file reader on arbitrary bytes: the codec, then the whole load through a real file,
// then the same bytes as an installed seed that begins a user's file.

#include "base/Messages.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsSeed.h"
#include "views/Backlight.h"
#include "views/BoardView.h"
#include "views/PanelView.h"
#include "views/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

// Traps when the settings codec, the loader or the seeding breaks a rule. The target decodes and
// re-encodes the bytes in memory, writes them to a temporary file that SettingsStore loads, then
// seeds a second file from the first. The Null views stand where the windows would: they discard
// what they are given, except that NullBoard checks the indices and counts the digit formats, and
// NullOptions keeps the settings record.
struct NullBoard : fb::views::BoardView {
    void writeCell(int t, const QVariant&) override { check(t); }
    void lampTestCell(int t, bool) override { check(t); }
    void showStopName(const QString&) override {}
    std::int16_t nextIsMode() const override { return 0; }
    void setNextIsMode(std::int16_t) override {}
    void stopClock() override {}
    void restartClockIfShown() override {}
    void setCaptionsVisible(bool) override {}
    void SeirikenNumSet(std::int16_t, std::int16_t) override {}
    void setCaptionColour(fb::base::Colour) override {}
    void setDigitColours(fb::base::Colour, fb::base::Colour, fb::base::Colour) override {}
    void setStopNameBackColor(fb::base::Colour) override {}
    void setStopNameForeColor(fb::base::Colour) override {}
    void setStopNameFontMode(std::int16_t) override {}
    void setStopNameBold(bool) override {}
    void setNextIsColor(fb::base::Colour) override {}
    void setNextIsFontMode(std::int16_t) override {}
    void setNextIsBold(bool) override {}
    void showBuiltInPanel(int i) override {
        if (i < 0 || i > 2) __builtin_trap();
    }
    int showPanelPicture(const QString&) override { return 0; }
    fb::settings::FormInfoRecord GetFormInfo() const override { return {}; }
    void SetFormInfo(const fb::settings::FormInfoRecord&) override {}
    fb::settings::DigitFormat digitFormat(int t) const override {
        check(t);
        return {};
    }
    void setDigitFormat(int t, const fb::settings::DigitFormat&) override {
        check(t);
        ++formats;
    }
    // Digit cells are numbered from one: 1 and 50 pass, 0 and 51 trap.
    static void check(int t) {
        if (t < 1 || t > 50) __builtin_trap();
    }
    // Starts at zero with the new board made for each input; the target expects exactly 50 after
    // one load.
    int formats = 0;
};

struct NullPanel : fb::views::PanelView {
    bool lateNight() const override { return false; }
    std::int16_t companyIndex() const override { return -1; }
    void showKeypadEntry(const QString&, const QString&) override {}
    void enableStepping() override {}
    void lockForDisplayClear(bool) override {}
    void clearPreview() override {}
    void drawPreview(const fb::views::TicketDrawArgs&) override {}
    void setPreviewSize(int, int) override {}
    void clearCompanies() override {}
    void addCompanies(const QString&) override {}
    int backlightIndex() const override { return -1; }
    fb::settings::CtrlDataRecord GetCtrlDataInfo() const override { return {}; }
    void SetCtrlDataInfo(const fb::settings::CtrlDataRecord&) override {}
};

// Get returns the record last given to Set, so settings put in during a load can be read back by
// later steps.
struct NullOptions : fb::views::OptionsPort {
    fb::settings::SettingsRecord GetOptionInfo() override { return s; }
    void SetOptionInfo(const fb::settings::SettingsRecord& r) override { s = r; }
    void SetProp() override {}
    fb::base::CustomColorTable& CustomColors() override { return c; }
    fb::settings::SettingsRecord s;
    fb::base::CustomColorTable c{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace sf = fb::settings::settingsfile;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const sf::Decoded d = sf::decode(bytes);

    // What is written back reads back the same and is written the same again.
    const QByteArray once = sf::encode(d.contents);
    const sf::Decoded again = sf::decode(once);
    // The input itself may be incomplete, so d.complete is not tested; what encode writes must be
    // complete even then.
    if (!again.complete) __builtin_trap();
    // Compares bytes, so one pass through the codec has to reach a form that a second pass leaves
    // unchanged.
    if (sf::encode(again.contents) != once) __builtin_trap();
    if (again.contents.digits != d.contents.digits || again.contents.ctrl != d.contents.ctrl) __builtin_trap();

    // One folder serves the whole process, so files of an earlier input are still there when the
    // next one arrives.
    static QTemporaryDir dir;
    if (!dir.isValid()) return 0;
    const QString path = dir.filePath(QStringLiteral("fareboard.in4"));
    {
        // The inner scope closes the file, and so flushes it, before the store opens the same
        // path.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(bytes);
    }
    NullBoard board;
    NullPanel panel;
    NullOptions options;
    fb::base::RecordingSink sink;
    // Backlight and store are built on the objects above them, so the order of these declarations
    // matters.
    fb::views::Backlight backlight(options.s, board, panel, sink);
    fb::views::SettingsStore io(options, board, panel, backlight, sink);
    io.setFilePath(path);
    if (!io.LoadSettingsFile()) __builtin_trap();
    // A file of any content loads silently with all fifty digit records.
    if (!sink.messages.isEmpty() || !sink.errors.isEmpty() || board.formats != 50) __builtin_trap();

    // As a seed it begins a whole user's file, whose names are all absolute or empty where the
    // settings file can hold them.
    const QString user = dir.filePath(QStringLiteral("user/fareboard.in4"));
    // The file seeded for the previous input would make the seeding below return false, and the
    // target would trap on good input.
    QFile::remove(user);
    if (!sf::seedSettingsFile(path, user, board.GetFormInfo(), panel.GetCtrlDataInfo())) __builtin_trap();
    QFile f(user);
    if (!f.open(QIODevice::ReadOnly)) __builtin_trap();
    // Reads at most one byte past the limit, so an oversized file still arrives as oversized
    // instead of being cut to fit.
    sf::Decoded begun = sf::decode(f.read(sf::kMaxFileBytes + 1));
    if (!begun.complete) __builtin_trap();
    // The seed's names go through encode first, so they are compared in the form the codec can
    // store, not as the raw input had them.
    sf::Decoded seed = sf::decode(sf::encode(d.contents));
    // The entries are pointers, so seed and begun have to outlive the loop that follows them.
    const auto seedNames = sf::fileNames(seed.contents.settings);
    const auto userNames = sf::fileNames(begun.contents.settings);
    for (int i = 0; i < sf::kFileNameRows; ++i) {
        const QString& was = *seedNames[static_cast<size_t>(i)];
        const QString& now = *userNames[static_cast<size_t>(i)];
        if (was.isEmpty() != now.isEmpty()) __builtin_trap();
        // A relative name passes only if it is the seed's own: from "a.bmp", an absolute path or
        // "a.bmp" is accepted, "b.bmp" traps.
        if (!now.isEmpty() && !QDir::isAbsolutePath(now) && now != was) __builtin_trap();
    }
    // an existing file stays
    if (sf::seedSettingsFile(path, user, board.GetFormInfo(), panel.GetCtrlDataInfo())) __builtin_trap();
    return 0;
}
