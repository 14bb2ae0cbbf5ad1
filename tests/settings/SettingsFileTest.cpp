/*
 * Pins the byte layout of the settings file and the way settings travel between the file and the
 * windows. encode turns a Contents into bytes; decode turns bytes back and tells by its complete
 * flag whether they were all there. The layout tests call these two directly and compare offsets,
 * sizes and stored files. The SettingsFileIo tests put a SettingsStore between fake windows and a
 * temporary folder: saving gathers a Contents from the windows, loading hands it back to them in a
 * fixed order. Both halves share everyRowChanged as their filled-in sample.
 */
#include "settings/SettingsFile.h"

#include "base/Messages.h"
#include "settings/SettingsFileIo.h"
#include "support/WindowFakes.h"
#include "views/SettingsStore.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include "support/FileSizeCap.h"
#include "support/QtPrint.h"

namespace {

using namespace fb;
using fbtest::FakeBoard;
using fbtest::FakeOptions;
using fbtest::FakePanel;
namespace sf = fb::settings::settingsfile;

// Rows follow each other without padding, so a 32-bit row may start at an offset such as 6;
// qFromLittleEndian reads from any address. Neither helper checks the length, so a test has to
// know the size of its array before it reads.
std::int32_t i32At(const QByteArray& b, int off) { return qFromLittleEndian<std::int32_t>(b.constData() + off); }
std::int16_t i16At(const QByteArray& b, int off) { return qFromLittleEndian<std::int16_t>(b.constData() + off); }

// Every row away from its default, with texts of several byte widths.
sf::Contents everyRowChanged() {
    sf::Contents c;
    settings::SettingsRecord& s = c.settings;
    s.FareDataDir = QStringLiteral("/運賃/データ");
    s.AnnounceDataDir = QStringLiteral("C:\\放送\\");
    s.AutoTicketNumbers = 1;
    s.TicketNumColorOff = 0x00010203;
    s.TicketNumColorOn1 = 0x00040506;
    s.TicketNumColorOn2 = 0x00070809;
    s.TicketNumStyle = 11;
    s.TicketNumPadZero = 1;
    // Each select here takes a button that is off in the default file, so a group whose buttons
    // were written in the wrong order would differ from both samples.
    s.select(settings::OptionButton::PanelIndividual);
    s.select(settings::OptionButton::PanelOffUser);
    s.select(settings::OptionButton::PanelOn1User);
    s.select(settings::OptionButton::PanelOn2User);
    s.PanelImageOff = QStringLiteral("off.bmp");
    s.PanelImageOn1 = QStringLiteral("ｶﾅ半角.gif");
    s.PanelImageOn2 = QStringLiteral("二番目.jpg");
    s.DigitBackColor = 0x00112233;
    s.DigitUnlitColor = 0x00445566;
    s.DigitLitColor = 0x00778899;
    s.InfoStopOrderOn = 1;
    // The cell numbers 49, 48, 47 and 46 differ, so that two of these rows changing places cannot
    // go unnoticed.
    s.InfoStopOrderCell = 49;
    s.InfoCountFromZero = 1;
    s.InfoTicketNumOn = 1;
    s.InfoTicketNumCell = 48;
    s.InfoRouteNumOn = 1;
    s.InfoRouteNumCell = 47;
    s.InfoColumnOn = 1;
    s.InfoColumnIndex = 149;
    s.InfoColumnCell = 46;
    s.StopNameBackColor = 0x00AABBCC;
    s.StopNameForeColor = 0x00DDEEFF;
    s.StopNameFontMode = 4;
    s.StopNameBold = 1;
    s.NextIsMode = -1;
    s.NextIsColor = 0x00123456;
    s.NextIsFontMode = 3;
    s.NextIsBold = 1;
    s.RouteSetSound = QStringLiteral("系統.wav");
    s.ResetSound = QStringLiteral("reset.mid");
    s.select(settings::OptionButton::StepSoundByColumn);
    s.select(settings::OptionButton::StepSoundSync);
    s.StepSound = QStringLiteral("step.wav");
    s.StepSoundColumn = -1;
    s.StepSound1 = QStringLiteral("一.wav");
    s.StepSound2 = QStringLiteral("二.wav");
    s.StepSound3 = QStringLiteral("三.wav");
    s.select(settings::OptionButton::PreAnnounceByFlag);
    s.select(settings::OptionButton::PreAnnounceAsync);
    s.PreAnnounceSound = QStringLiteral("チャイム.wav");
    s.PreAnnounceSound1 = QStringLiteral("p1.wav");
    s.PreAnnounceSound2 = QStringLiteral("p2.wav");
    s.PreAnnounceSound3 = QStringLiteral("p3.wav");
    s.UseTicketPreview = 1;
    s.TicketPluginPath = QStringLiteral("整理券.4SP");
    s.select(settings::OptionButton::TicketDateMode2);
    s.TicketFixedDate = QStringLiteral("2008/01/14");
    c.ctrl = {1, 400, 2500, 1, 1, -150, 30000};
    // A negative value tests the sign, and 123456 does not fit in 16 bits, so a row narrowed by
    // mistake would lose part of it.
    c.form = {-15, 123456};
    // Each colour carries its index in the third byte, for example 0x00030007 for index 3, so the
    // position in the table can be checked too.
    for (int i = 0; i < base::kCustomColorCount; ++i)
        c.customColors[static_cast<size_t>(i)] = 0x00010000u * static_cast<base::Colour>(i) + 7;
    // The remainders by 4, 3 and 5 repeat together only after 60 cells, so the 50 records all
    // differ and a shifted one shows. Cell index 49 gets 1, 1 and 4: none of them is 0, which the
    // test of cut files needs.
    for (int t = 0; t < settings::kFareCells; ++t)
        c.digits[static_cast<size_t>(t)] = {static_cast<std::int16_t>(t % 4), static_cast<std::int16_t>(t % 3),
                                            static_cast<std::int16_t>(t % 5)};
    return c;
}

TEST(SettingsFileLayout, DefaultFileHasEveryValueAtItsOffset) {
    sf::Contents c;
    // The date is the one text with content in this file, so it is pinned to keep the bytes the
    // same. Its 10 bytes end at offset 158, and 400 bytes of records follow, which makes 558.
    c.settings.TicketFixedDate = QStringLiteral("2026/12/20");
    const QByteArray b = sf::encode(c);
    ASSERT_EQ(b.size(), 558);

    struct I16 {
        int offset;
        std::int16_t value;
        const char* row;
    };
    // These offsets hold only while the texts before them are empty. A text is a 2-byte count
    // followed by its bytes, so one of n bytes moves each later row by n.
    const I16 i16s[] = {
        {0, 0, "FareDataDir length"},
        {2, 0, "AnnounceDataDir length"},
        {4, 0, "AutoTicketNumbers"},
        {18, 0, "TicketNumStyle"},
        {20, 0, "TicketNumPadZero"},
        {22, -1, "PanelAuto"},
        {24, 0, "PanelIndividual"},
        {26, -1, "PanelOffBuiltin"},
        {28, 0, "PanelOffUser"},
        {30, -1, "PanelOn1Builtin"},
        {32, 0, "PanelOn1User"},
        {34, -1, "PanelOn2Builtin"},
        {36, 0, "PanelOn2User"},
        {38, 0, "PanelImageOff length"},
        {56, 0, "InfoStopOrderOn"},
        {74, 0, "InfoColumnCell"},
        {84, -1, "StopNameFontMode"},
        {86, 0, "StopNameBold"},
        {88, -1, "NextIsMode"},
        {94, -1, "NextIsFontMode"},
        {96, 0, "NextIsBold"},
        {102, -1, "StepSoundAlways"},
        {104, 0, "StepSoundByColumn"},
        {106, 0, "StepSoundSync"},
        {108, -1, "StepSoundAsync"},
        {112, 0, "StepSoundColumn"},
        {120, -1, "PreAnnounceAlways"},
        {122, 0, "PreAnnounceByFlag"},
        {124, -1, "PreAnnounceSync"},
        {126, 0, "PreAnnounceAsync"},
        {136, 0, "UseTicketPreview"},
        {140, -1, "TicketDateMode 0"},
        {142, 0, "TicketDateMode 1"},
        {144, 0, "TicketDateMode 2"},
        {146, 10, "TicketFixedDate length"},
        {256, 50, "digit count"},
    };
    for (const auto& e : i16s) EXPECT_EQ(i16At(b, e.offset), e.value) << e.row << " at " << e.offset;

    struct I32 {
        int offset;
        std::uint32_t value;
        const char* row;
    };
    const I32 i32s[] = {
        {6, 0x00FFFFFF, "TicketNumColorOff"},  {10, 0x00C0FFC0, "TicketNumColorOn1"},
        {14, 0x00C0FFC0, "TicketNumColorOn2"}, {44, 0x00808080, "DigitBackColor"},
        {48, 0x00969696, "DigitUnlitColor"},   {52, 0x0072D2F8, "DigitLitColor"},
        {76, 0x00808080, "StopNameBackColor"}, {80, 0x0000FFFF, "StopNameForeColor"},
        {90, 0x0000FFFF, "NextIsColor"},
    };
    for (const auto& e : i32s) EXPECT_EQ(static_cast<std::uint32_t>(i32At(b, e.offset)), e.value) << e.row;

    EXPECT_EQ(b.mid(148, 10), QByteArray("2026/12/20"));
    // After the date come only zeros, apart from the digit count at file offset 256. That is index
    // 98 of this slice, where 0x32 is the low byte of 50; its high byte stays 0.
    EXPECT_EQ(b.mid(158, 400), QByteArray(400, '\0').replace(256 - 158, 1, "\x32"));
    // 0x00BBGGRR little-endian: RR GG BB 00.
    EXPECT_EQ(b.mid(52, 4), QByteArray("\xF8\xD2\x72\x00", 4));
}

// Every row away from its default, in the bytes the file has always had: a change of the walk over
// the rows that moved, dropped or retyped one would show here.
TEST(SettingsFileLayout, EveryRowChangedKeepsItsBytes) {
    QFile f(QStringLiteral(FB_SOURCE_DIR "/fuzz/corpus/in4/every-row.in4"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray stored = f.readAll();
    // Both directions are held against the stored bytes, so a row changed alike in encode and
    // decode is caught as well.
    EXPECT_EQ(sf::encode(everyRowChanged()), stored);
    const sf::Decoded d = sf::decode(stored);
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(d.contents.settings, everyRowChanged().settings);
}

// The seed file of the fuzz corpus was put together by hand from the layout table.
TEST(SettingsFileLayout, DefaultFileMatchesTheHandMadeOne) {
    QFile f(QStringLiteral(FB_SOURCE_DIR "/fuzz/corpus/in4/default.in4"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    sf::Contents c;
    c.settings.TicketFixedDate = QStringLiteral("2026/12/20");
    EXPECT_EQ(sf::encode(c), f.readAll());
}

TEST(SettingsFileLayout, TextsCountCp932BytesNotCharacters) {
    sf::Contents c;
    c.settings.FareDataDir = QStringLiteral("市立病院前");  // 5 characters, 10 bytes
    c.settings.AnnounceDataDir = QStringLiteral("ｱｲｳ");     // half-width kana: one byte each
    const QByteArray b = sf::encode(c);
    EXPECT_EQ(i16At(b, 0), 10);
    EXPECT_EQ(static_cast<unsigned char>(b[2]), 0x8Eu);  // 市 = 8E 73
    // The second count stands at 2 + 10 = 12, right behind the bytes of the first text. Counting
    // characters would have put it at 7.
    EXPECT_EQ(i16At(b, 12), 3);
    EXPECT_EQ(b.size(), 558 + 10 + 3);
}

// This shows that the two functions agree with each other, not that the layout is the old one: a
// row moved in both would pass here. EveryRowChangedKeepsItsBytes covers that.
TEST(SettingsFileLayout, EveryRowSurvivesEncodeAndDecode) {
    const sf::Contents c = everyRowChanged();
    const sf::Decoded d = sf::decode(sf::encode(c));
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(d.contents.settings, c.settings);
    EXPECT_EQ(d.contents.ctrl, c.ctrl);
    EXPECT_EQ(d.contents.form, c.form);
    EXPECT_EQ(d.contents.customColors, c.customColors);
    EXPECT_EQ(d.contents.digits, c.digits);
}

TEST(SettingsFileLayout, OverlongTextIsCutAtACharacterBoundary) {
    sf::Contents c;
    c.settings.FareDataDir = QStringLiteral("a") + QString(40000, QChar(0x5E02));  // 1 + 80000 bytes
    const QByteArray b = sf::encode(c);
    // The count uses all 16 bits. Read as signed, 65535 would come out as -1, so it is cast before
    // it is compared.
    const auto n = static_cast<std::uint16_t>(i16At(b, 0));
    EXPECT_EQ(n, 65535 - 0);  // "a" plus 32767 double-byte characters
    const sf::Decoded d = sf::decode(b);
    EXPECT_TRUE(d.complete);
    // 1 + 2 * 32767 = 65535, so the text fills the count exactly and ends on a whole character.
    EXPECT_EQ(d.contents.settings.FareDataDir, QStringLiteral("a") + QString(32767, QChar(0x5E02)));
    // A row far behind the long text still reads correctly, which it could not if the count and
    // the bytes written differed.
    EXPECT_EQ(d.contents.settings.TicketFixedDate, c.settings.TicketFixedDate);
}

TEST(SettingsFileLayout, FileCutShortReadsZeroAndEmptyForTheMissingRows) {
    const sf::Contents c = everyRowChanged();
    const QByteArray full = sf::encode(c);
    // Counted from the end, because the texts before it vary in length: 400 bytes of records, and
    // before them the date with its 2-byte count and 10 characters.
    const int dateRow = static_cast<int>(full.size()) - 400 - 12;  // start of TicketFixedDate
    struct Cut {
        qsizetype keep;
        const char* where;
    };
    // The cuts run from the start of the file to its last byte. The one at dateRow + 6 leaves the
    // date's count and 4 of its 10 characters.
    const Cut cuts[] = {
        {0, "empty file"},
        {1, "inside the first count"},
        {2 + 5, "inside the first text"},
        {static_cast<qsizetype>(dateRow + 6), "inside the fixed date"},
        {full.size() - 400 + 3, "inside the control panel record"},
        {full.size() - 300 + 2, "inside the first digit record"},
        {full.size() - 1, "one byte short"},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.where);
        const sf::Decoded d = sf::decode(full.left(cut.keep));
        EXPECT_FALSE(d.complete);
        // A row cut in two counts as missing, and so does everything after it.
        const sf::Contents& r = d.contents;
        // The cuts at 0, 1 and 7 bytes end before the first text is whole. It must come back
        // empty, not as the characters that happen to be there.
        if (cut.keep < 2 + 10) {
            EXPECT_TRUE(r.settings.FareDataDir.isEmpty());
        }
        // Here the cut falls before the end of the date, so the record behind it has to be all
        // zero too.
        if (cut.keep < dateRow + 12) {
            EXPECT_TRUE(r.settings.TicketFixedDate.isEmpty());
            EXPECT_EQ(r.ctrl, settings::CtrlDataRecord{});
        }
        // The last record was written without a zero in it, so a 0 here means it was not read,
        // even when just one byte of the file is gone.
        EXPECT_EQ(r.digits[49].FillZero, 0);
        // From here on the date is whole. The settings must be untouched although the file counts
        // as incomplete.
        if (cut.keep > dateRow + 12) {
            EXPECT_EQ(r.settings, c.settings);
        }
    }
    // Missing rows become zero, not the defaults of a new record: the default file holds -1,
    // 0x00808080 and -1 for these three.
    const sf::Decoded empty = sf::decode(QByteArray());
    EXPECT_EQ(empty.contents.settings.PanelAuto, 0);
    EXPECT_EQ(empty.contents.settings.DigitBackColor, 0u);
    EXPECT_EQ(empty.contents.settings.StopNameFontMode, 0);
}

TEST(SettingsFileLayout, DigitCountIsIgnoredAndFiftyRecordsAreRead) {
    const sf::Contents c = everyRowChanged();
    for (std::int16_t count :
         {std::int16_t(0), std::int16_t(7), std::int16_t(51), std::int16_t(-1), std::int16_t(32767)}) {
        QByteArray b = sf::encode(c);
        // The count stands 302 bytes from the end: its own 2 bytes and 50 records of 6 bytes each.
        const qsizetype at = b.size() - 302;
        qToLittleEndian(count, b.data() + at);
        b.append(QByteArray(60, '\x55'));  // anything after the fifty records is not read
        const sf::Decoded d = sf::decode(b);
        EXPECT_TRUE(d.complete) << count;
        EXPECT_EQ(d.contents.digitCount, count);
        EXPECT_EQ(d.contents.digits, c.digits) << count;
        // digitCount keeps the odd number as it was read, but encode does not use it, so saving
        // such a file once puts the count right.
        EXPECT_EQ(sf::encode(d.contents), sf::encode(c)) << "written back with 50";
    }
}

// The settings file between fake windows.
class SettingsFileIo : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running, so no test writes anywhere
        // but into a valid temporary folder.
        ASSERT_TRUE(dir.isValid());
        io.setFilePath(dir.filePath(QStringLiteral("fareboard.in4")));
    }
    QByteArray fileBytes() const {
        QFile f(io.filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A failed ASSERT leaves only this helper; the calling test goes on. The file is closed, and
    // so flushed, when the QFile goes out of scope, which is before the test loads it.
    void writeFile(const QByteArray& b) {
        QFile f(io.filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    }

    // The order matters: the fakes are built on the log, the options on both fakes and the sink,
    // and the store on all of these and on the backlight inside the options.
    QTemporaryDir dir;
    QStringList log;
    FakeBoard board{log};
    FakePanel panel{log};
    base::RecordingSink messages;
    FakeOptions options{log, board, panel, messages};
    views::SettingsStore io{options, board, panel, options.backlight, messages};
};

TEST_F(SettingsFileIo, DefaultPathIsBesideTheExecutable) {
    const QString p = sf::defaultPath();
    EXPECT_TRUE(p.endsWith(QStringLiteral(".in4")));
    EXPECT_FALSE(p.contains(QStringLiteral("//")));
}

TEST_F(SettingsFileIo, SaveThenLoadRestoresEveryRow) {
    const sf::Contents c = everyRowChanged();
    options.settings = c.settings;
    options.custom = c.customColors;
    panel.ctrl = c.ctrl;
    board.form = c.form;
    // The board numbers its cells from 1 to 50, the file's records run from 0 to 49.
    for (int t = 1; t <= 50; ++t) board.formats[static_cast<size_t>(t)] = c.digits[static_cast<size_t>(t - 1)];
    ASSERT_TRUE(io.SaveSettingsFile());
    EXPECT_TRUE(messages.messages.isEmpty());
    // The store gathers from four places (options, panel, board form and cell formats), and the
    // result has to equal encoding the same Contents directly.
    EXPECT_EQ(fileBytes(), sf::encode(c));

    // A fresh set of windows takes it all back.
    QStringList log2;
    // The first set of windows already holds these values, so loading into it would prove nothing.
    // Only the file path links the two sets.
    FakeBoard board2{log2};
    FakePanel panel2{log2};
    FakeOptions options2{log2, board2, panel2, messages};
    views::SettingsStore io2{options2, board2, panel2, options2.backlight, messages};
    io2.setFilePath(io.filePath());
    ASSERT_TRUE(io2.LoadSettingsFile());
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_EQ(options2.settings, c.settings);
    EXPECT_EQ(options2.custom, c.customColors);
    EXPECT_EQ(panel2.ctrl, c.ctrl);
    EXPECT_EQ(board2.form, c.form);
    for (int t = 1; t <= 50; ++t)
        EXPECT_EQ(board2.formats[static_cast<size_t>(t)], c.digits[static_cast<size_t>(t - 1)]) << t;
    EXPECT_EQ(board2.formatsSet, 50);
}

// The load touches the cells first, then the colours and stop name settings, and last
// SetOptionInfo, SetCtrlDataInfo, SetFormInfo and SetProp. SetProp has to come last because it
// sets some of the same board values by its own rules, and its result is the one that must stay.
TEST_F(SettingsFileIo, LoadRunsItsStepsInOrder) {
    sf::Contents c = everyRowChanged();
    c.settings.NextIsBold = 2;  // the reader tests "not 0", SetProp "= 1"
    writeFile(sf::encode(c));
    ASSERT_TRUE(io.LoadSettingsFile());
    const QStringList expected = {
        "digitFormat", "writeCell",  // cell 1, then the same for cells 2..50
    };
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.mid(0, 2), expected);
    // Each cell logs two entries, so the steps that come once start at index 100. Entries after
    // SetProp are not compared.
    const qsizetype afterCells = 2 * 50;
    const QStringList rest = {
        "digitColours",    "ChimeiBackColor", "ChimeiForeColor", "TsugiwaMode", "TsugiwaColor", "TsugiwaBold",
        "TsugiwaFontMode", "SetOptionInfo",   "SetCtrlDataInfo", "SetFormInfo", "SetProp",
    };
    EXPECT_EQ(log.mid(afterCells, rest.size()), rest);
    for (int t = 1; t <= 50; ++t) {
        EXPECT_TRUE(board.blank[static_cast<size_t>(t)]);
        EXPECT_EQ(board.fare[static_cast<size_t>(t)], (fbtest::DigitColours{0x00112233, 0x00445566, 0x00778899}));
    }
    // SetProp ran last and its "= 1" rule won over the reader's "not 0".
    EXPECT_FALSE(board.tsugiwaBold);
    EXPECT_EQ(board.tsugiwaMode, -1);
}

// No file is not an error: the load returns false without a message and leaves the windows as they
// are. An empty path counts the same. A file that is there but fails to read does give a message.
TEST_F(SettingsFileIo, MissingFileIsSilentAndTouchesNothing) {
    EXPECT_FALSE(io.LoadSettingsFile());
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(messages.messages.isEmpty());
    io.setFilePath(QString());
    EXPECT_FALSE(io.LoadSettingsFile());
    EXPECT_TRUE(messages.messages.isEmpty());
}

// A short file is a success to the caller. The first text needs 2 + 12 bytes and survives the cut
// at 100; the date lies behind it. The missing rows are still applied as zeros, and all 50 cells
// get a format.
TEST_F(SettingsFileIo, ShortFileLoadsWithoutMessage) {
    const QByteArray full = sf::encode(everyRowChanged());
    writeFile(full.left(100));
    ASSERT_TRUE(io.LoadSettingsFile());
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_EQ(options.settings.FareDataDir, QStringLiteral("/運賃/データ"));
    EXPECT_TRUE(options.settings.TicketFixedDate.isEmpty());
    EXPECT_EQ(panel.ctrl, settings::CtrlDataRecord{});
    EXPECT_EQ(board.formatsSet, 50);
}

#ifdef __linux__
// A file that opens but cannot be read: the message, and nothing of it reaches the windows.
TEST_F(SettingsFileIo, ReadErrorShowsTheMessageAndAppliesNothing) {
    io.setFilePath(QStringLiteral("/proc/self/mem"));  // reading at offset 0 fails with EIO
    EXPECT_FALSE(io.LoadSettingsFile());
    ASSERT_EQ(messages.messages.size(), 1);
    // Only the fixed parts of the message are compared, since the code and the description between
    // them come from the failure itself.
    EXPECT_TRUE(messages.messages[0].startsWith(QStringLiteral("エラー Code:"))) << qPrintable(messages.messages[0]);
    EXPECT_TRUE(messages.messages[0].contains(QStringLiteral("\r\n内容:")));
    EXPECT_TRUE(log.isEmpty()) << qPrintable(log.join(QLatin1Char(' ')));
    EXPECT_EQ(options.custom, base::CustomColorTable{});
}
#endif

// Saving does not create folders: it fails, says so once and leaves nothing at the path.
TEST_F(SettingsFileIo, SaveIntoMissingFolderShowsTheMessage) {
    io.setFilePath(dir.filePath(QStringLiteral("no/such/folder/fareboard.in4")));
    EXPECT_FALSE(io.SaveSettingsFile());
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages[0].startsWith(QStringLiteral("エラー Code:")));
    EXPECT_TRUE(messages.messages[0].contains(QStringLiteral("\r\n内容:")));
    EXPECT_FALSE(QFile::exists(io.filePath()));
}

#ifdef FB_HAVE_FILE_SIZE_CAP
// The file layer refuses to let the new file grow past a few bytes, as a full disk would.
TEST_F(SettingsFileIo, FailedSaveKeepsThePreviousFile) {
    options.settings.FareDataDir = QStringLiteral("before");
    ASSERT_TRUE(io.SaveSettingsFile());
    const QByteArray before = fileBytes();
    // The 6 bytes of the first text on top of the 558 confirm that the earlier save was complete,
    // so the comparison below has something real to hold on to.
    ASSERT_EQ(before.size(), 558 + 6);

    // The new file would take 2558 bytes and so breaks off at the cap. Its content differs from
    // the old one from the first count on, so even a partial overwrite would show.
    options.settings.FareDataDir = QString(2000, QLatin1Char('x'));
    const bool saved = fbtest::underFileSizeCap(100, [&] { return io.SaveSettingsFile(); });

    EXPECT_FALSE(saved);
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages[0].startsWith(QStringLiteral("エラー Code:")));
    // Writing straight into the old file would fail here, as its content would be gone before the
    // error came up.
    EXPECT_EQ(fileBytes(), before);
    // No half-written file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("fareboard.in4")});
}
#endif

TEST(SettingsFileMessage, HasCodeAndDescriptionOnTwoLines) {
    // The code stands in the first line and the description in the second, parted by CR LF; the
    // tests of failing loads and saves look for the same pieces.
    EXPECT_EQ(settings::fileErrorText(61, QStringLiteral("ディスクの空きが足りません。")),
              QStringLiteral("エラー Code:61\r\n内容:ディスクの空きが足りません。"));
}

}  // namespace
