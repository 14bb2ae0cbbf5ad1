// What a plug-in reports: its capabilities, the lines the options dialog lists for them, its notes
// and company names, and how an invalid file leaves everything as it was.

#include "TicketTestSupport.h"

#include "ticket/PluginFormat.h"
#include "ticket/TicketPlugin.h"

#include <QComboBox>
#include <QImage>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace fb::ticket {
namespace {

using test::barcodeSample;
using test::basicSample;
using test::minimalPlugin;
using test::PluginFiles;

// Reads the report of a file that is expected to be valid. It uses EXPECT because ASSERT cannot be
// used in a function that returns a value; after a failure the test goes on with whatever the
// record then holds, and the path in the message tells which file it was.
TicketPluginInfo infoOf(const QString& path) {
    TicketPluginInfo info;
    EXPECT_EQ(QX4_GetPlgInfo(path, info), 1) << path.toStdString();
    return info;
}

// Comparing the whole record also checks that the fields not set here, such as the time flag and
// the barcode fields, keep their defaults. Without barcode support the listing has six lines, one
// for each capability, and no barcode details.
TEST(TicketPluginInfoTest, SampleWithoutBarcode) {
    TicketPluginInfo want;
    want.PreviewWidth = 180;
    want.PreviewHeight = 90;
    want.CanPrintDate = 1;
    want.CanPrintRoute = 1;
    want.CanPrintStop = 1;
    EXPECT_EQ(infoOf(basicSample()), want);
    EXPECT_EQ(capabilityLines(infoOf(basicSample())),
              QStringList({"日付の印字 ---> 可能", "時刻の印字 ---> 不可", "系統番号の印字 ---> 可能",
                           "停名の印字 ---> 可能", "バーコード印字 ---> 不可", "社名切り替え:---> 不可"}));
}

// Barcode support adds four detail lines between the barcode line and the company line, making
// ten. Scheme 1 is worded as serial numbering, and a company count of 2 turns the last line into a
// yes.
TEST(TicketPluginInfoTest, SampleWithBarcodeAndCompanies) {
    TicketPluginInfo want;
    want.PreviewWidth = 220;
    want.PreviewHeight = 116;
    want.CanPrintDate = want.CanPrintTime = want.CanPrintRoute = want.CanPrintStop = want.CanPrintBarcode = 1;
    want.BarcodeCount = 1;
    want.MaxRoute = 999;
    want.BarcodeScheme = 1;
    want.StopRangeFrom = 1;
    want.StopRangeTo = 301;
    want.CompanyCount = 2;
    EXPECT_EQ(infoOf(barcodeSample()), want);
    EXPECT_EQ(
        capabilityLines(infoOf(barcodeSample())),
        QStringList({"日付の印字 ---> 可能", "時刻の印字 ---> 可能", "系統番号の印字 ---> 可能", "停名の印字 ---> 可能",
                     "バーコード印字 ---> 可能", "バーコード本数 ---> 1", "バーコード系統方式 ---> 連番式",
                     "設定可能な系統範囲 ---> 1 ～ 999", "停留所認識範囲 ---> 1 ～ 301", "社名切り替え:---> 可能"}));
}

// The record is filled by hand, so values that no sample file has can be listed too. Negative
// numbers are printed as they are, while a company count of -3 reads as no. The lower end of the
// route range is always 1 in these listings; only the upper end comes from MaxRoute.
TEST(TicketPluginInfoTest, CapabilityLinesOfTheOtherSchemeAndNegativeNumbers) {
    TicketPluginInfo info;
    info.CanPrintBarcode = 1;
    info.BarcodeCount = -2;
    info.BarcodeScheme = 0;
    info.MaxRoute = 40;
    info.StopRangeFrom = -1;
    info.StopRangeTo = 12;
    info.CompanyCount = -3;
    const QStringList l = capabilityLines(info);
    ASSERT_EQ(l.size(), 10);
    EXPECT_EQ(l[5], "バーコード本数 ---> -2");
    EXPECT_EQ(l[6], "バーコード系統方式 ---> 系統番号＋往復フラグ");
    EXPECT_EQ(l[7], "設定可能な系統範囲 ---> 1 ～ 40");
    EXPECT_EQ(l[8], "停留所認識範囲 ---> -1 ～ 12");
    EXPECT_EQ(l[9], "社名切り替え:---> 不可");
    // Only exactly 1 counts as yes.
    info.CanPrintBarcode = 2;
    // With 2 in the flag the four detail lines disappear again, although their fields are still
    // filled: 10 - 4 = 6.
    EXPECT_EQ(capabilityLines(info).size(), 6);
}

TEST(TicketPluginInfoTest, HeaderKeysAndDefaults) {
    PluginFiles files;
    // Key case does not matter, and the scheme word "route" is reported as 2. The only item drawn
    // is a text, so the count of 3 can come only from the BarcodeCount key.
    const QString route = files.write("route.4SP", minimalPlugin("barcode=1\nBARCODESCHEME=route\nStopRange=0,9999\n"
                                                                 "MaxRoute=99999\nBarcodeCount=3",
                                                                 "text rect=0,0,10,10 text=x"));
    TicketPluginInfo info = infoOf(route);
    EXPECT_EQ(info.BarcodeScheme, 2);
    EXPECT_EQ(info.BarcodeCount, 3);
    EXPECT_EQ(info.StopRangeFrom, 0);
    EXPECT_EQ(info.StopRangeTo, 9999);
    EXPECT_EQ(info.MaxRoute, 99999);

    // Without BarcodeCount the barcode items are counted; without barcode support the barcode
    // fields stay zero whatever the file says.
    const QString counted = files.write("counted.4SP", minimalPlugin("Barcode=1",
                                                                     "barcode rect=0,0,90,20 data=12\n"
                                                                     "barcode rect=0,30,90,20 data=34"));
    EXPECT_EQ(infoOf(counted).BarcodeCount, 2);
    const QString off =
        files.write("off.4SP", minimalPlugin("Barcode=0\nMaxRoute=5", "barcode rect=0,0,90,20 data=12"));
    // This file has one barcode item and MaxRoute=5, yet both fields must read 0 because Barcode=0
    // overrides them.
    info = infoOf(off);
    EXPECT_EQ(info.BarcodeCount, 0);
    EXPECT_EQ(info.MaxRoute, 0);
}

// A successful read fills the other fields but must leave Reserved with the caller's value, here
// 77.
TEST(TicketPluginInfoTest, FirstFieldIsNeverWritten) {
    TicketPluginInfo info;
    info.Reserved = 77;
    ASSERT_EQ(QX4_GetPlgInfo(barcodeSample(), info), 1);
    EXPECT_EQ(info.Reserved, 77);
}

// Calling the function for a plug-in without names is harmless to the list; the return value is
// not checked here.
TEST(TicketPluginCompaniesTest, NoCompaniesLeaveTheListEmpty) {
    QComboBox combo;
    EXPECT_EQ(infoOf(basicSample()).CompanyCount, 0);
    QX4_SetCorpAddList(basicSample(), &combo);
    EXPECT_EQ(combo.count(), 0);
}

// The entry already in the box stays at index 0 and the plug-in's two names follow it, giving
// three.
TEST(TicketPluginCompaniesTest, NamesAreAppendedInFileOrder) {
    QComboBox combo;
    combo.addItem("前から");
    EXPECT_EQ(QX4_SetCorpAddList(barcodeSample(), &combo), 1);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "前から");
    EXPECT_EQ(combo.itemText(1), "なぎさ交通");
    EXPECT_EQ(combo.itemText(2), "なぎさ観光バス");
}

// The drawing gets index -1 (the plug-in's own Company= name) until the operator picks a name.
TEST(TicketPluginCompaniesTest, AppendingLeavesTheChoiceAsItWas) {
    QComboBox empty;
    ASSERT_EQ(QX4_SetCorpAddList(barcodeSample(), &empty), 1);
    EXPECT_EQ(empty.count(), 2);
    // A QComboBox selects its first item by itself when items go into an empty box, so -1 holds
    // only if the function keeps or restores the earlier index. Losing that would quietly choose
    // the first company.
    EXPECT_EQ(empty.currentIndex(), -1);

    // Two entries plus two names make four, and the choice at index 1 has to survive the
    // insertion.
    QComboBox chosen;
    chosen.addItems({"前から", "二つ目"});
    chosen.setCurrentIndex(1);
    ASSERT_EQ(QX4_SetCorpAddList(barcodeSample(), &chosen), 1);
    EXPECT_EQ(chosen.count(), 4);
    EXPECT_EQ(chosen.currentIndex(), 1);
}

TEST(TicketPluginCompaniesTest, ChoosingASecondPluginReplacesTheList) {
    PluginFiles files;
    // The [Companies] section holds one name and then a blank line, which must not count as a
    // second company.
    const QString second = files.write(
        "second.4SP", minimalPlugin("", "text rect=0,0,10,10 text={company}") + "[Companies]\n山手バス\n\n");
    QComboBox combo;
    // Choosing a plug-in: the list is emptied, then filled from the plug-in when it offers names.
    for (const QString& path : {barcodeSample(), second}) {
        // Since names are appended, leaving out this clear would end with three entries, two from
        // the first plug-in and one from the second, instead of one.
        combo.clear();
        if (infoOf(path).CompanyCount > 0) QX4_SetCorpAddList(path, &combo);
    }
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0), "山手バス");
}

// The old text must be gone: the first line is the plug-in's name and the three after it are its
// notes, which makes four.
TEST(TicketPluginNotesTest, NameThenNotesReplaceTheBox) {
    QPlainTextEdit box;
    box.setPlainText("古い内容");
    EXPECT_EQ(QX4_SetPlgComment(basicSample(), &box), 1);
    const QStringList lines = box.toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "みなと交通 整理券発行機 MT-1");
    EXPECT_EQ(lines[1], "昔ながらの感熱紙の整理券です。");
    EXPECT_EQ(lines[3], "社名の切り替えはありません。");
}

// The files are valid, so the 0 comes from the target alone: notes need a text box, company names
// need a combo box, and a null pointer is refused by both.
TEST(TicketPluginNotesTest, WrongWidgetsAreLeftAlone) {
    QComboBox combo;
    EXPECT_EQ(QX4_SetPlgComment(basicSample(), &combo), 0);
    EXPECT_EQ(QX4_SetPlgComment(basicSample(), nullptr), 0);
    QPlainTextEdit box;
    EXPECT_EQ(QX4_SetCorpAddList(barcodeSample(), &box), 0);
    EXPECT_EQ(QX4_SetCorpAddList(barcodeSample(), nullptr), 0);
}

// The description serves three times: in the table, as the printed parameter and as the source of
// the test's name. It must therefore stay unique even after its punctuation is replaced.
struct InvalidCase {
    const char* what;
    QByteArray bytes;
};

// Builds n well-formed line items, so that only their number can make a file invalid.
QByteArray manyItems(int n) {
    QByteArray draw;
    for (int i = 0; i < n; ++i) draw += "line from=0,0 to=1,1\n";
    return draw;
}

// Limits are probed just past the edge: a width of 1001 and a height of 15 fail here, while
// BoundsThemselvesAreAccepted takes 1000 by 16. The binary case passes its length, 10, because a
// QByteArray made from a plain C string would stop at the leading zero byte and repeat the empty
// file. A new case needs only a new row.
const InvalidCase kInvalid[] = {
    {"empty file", ""},
    {"binary bytes", QByteArray("\x00\x01\x02\xFF\xFE[4SP]", 10)},
    {"an INI file of something else", "[General]\nFormat=1\nSize=100,80\n[Draw]\nline from=0,0 to=1,1\n"},
    {"text before the header", "hello\n" + minimalPlugin("", "line from=0,0 to=1,1")},
    {"no Format", "[4SP]\nSize=100,80\n[Draw]\nline from=0,0 to=1,1\n"},
    {"a later format", "[4SP]\nFormat=2\nSize=100,80\n[Draw]\nline from=0,0 to=1,1\n"},
    {"no Size", "[4SP]\nFormat=1\n[Draw]\nline from=0,0 to=1,1\n"},
    {"size too large", "[4SP]\nFormat=1\nSize=1001,80\n[Draw]\nline from=0,0 to=1,1\n"},
    {"size too small", "[4SP]\nFormat=1\nSize=100,15\n[Draw]\nline from=0,0 to=1,1\n"},
    {"no items", minimalPlugin("", "")},
    {"unknown header key", minimalPlugin("Colour=red", "line from=0,0 to=1,1")},
    {"key twice", minimalPlugin("Date=1\nDate=0", "line from=0,0 to=1,1")},
    {"flag not 0 or 1", minimalPlugin("Date=yes", "line from=0,0 to=1,1")},
    {"unknown section", minimalPlugin("", "line from=0,0 to=1,1") + "[Macros]\n"},
    {"unknown item", minimalPlugin("", "circle rect=0,0,5,5")},
    {"unknown attribute", minimalPlugin("", "text rect=0,0,5,5 text=a size=3")},
    {"missing rect", minimalPlugin("", "text text=a")},
    {"empty rect", minimalPlugin("", "box rect=0,0,0,5")},
    {"coordinate too far", minimalPlugin("", "line from=0,0 to=2001,1")},
    {"unterminated quote", minimalPlugin("", "text rect=0,0,5,5 text=\"abc")},
    {"unknown field", minimalPlugin("", "text rect=0,0,5,5 text={fare}")},
    {"unclosed field", minimalPlugin("", "text rect=0,0,5,5 text={stop")},
    {"stray brace", minimalPlugin("", "text rect=0,0,5,5 text=a}")},
    {"bad digit count", minimalPlugin("", "text rect=0,0,5,5 text={ticket:10}")},
    {"font too small", minimalPlugin("", "text rect=0,0,5,5 px=3 text=a")},
    {"unknown barcode type", minimalPlugin("Barcode=1", "barcode rect=0,0,50,20 type=qr data=1")},
    {"bad colour", minimalPlugin("", "box rect=0,0,5,5 fill=#12")},
    {"invalid UTF-8", minimalPlugin("Name=\xFF\xFE", "line from=0,0 to=1,1")},
    {"too many items", minimalPlugin("", manyItems(kMaxItems + 1))},
    {"text too long", minimalPlugin("", "text rect=0,0,5,5 text=" + QByteArray(kMaxTemplateChars + 1, 'a'))},
    {"line too long", minimalPlugin("Name=" + QByteArray(kMaxLineChars, 'a'), "line from=0,0 to=1,1")},
    {"file too large", minimalPlugin("", "line from=0,0 to=1,1") + QByteArray(kMaxFileBytes, ';')},
    {"too many companies",
     minimalPlugin("", "line from=0,0 to=1,1") + "[Companies]\n" + QByteArray("社\n").repeated(kMaxCompanies + 1)},
};

// Without this, GoogleTest would print the raw bytes of the structure when a case fails.
void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.what; }

class InvalidPluginTest : public ::testing::TestWithParam<InvalidCase> {};

// Each bad file goes through the parser first and then through the four plug-in functions, with
// targets that, apart from the empty combo box, already hold something. That way a function that
// clears its target before it notices the error is caught as well.
TEST_P(InvalidPluginTest, GivesZeroAndLeavesEverythingAsItWas) {
    PluginFiles files;
    const QString path = files.write("bad.4SP", GetParam().bytes);
    EXPECT_FALSE(parsePlugin(GetParam().bytes).plugin.has_value());

    TicketPluginInfo info;
    // Nonzero values make a record that was reset to defaults differ from the copy taken below.
    info.PreviewWidth = 11;
    info.CompanyCount = 5;
    const TicketPluginInfo before = info;
    EXPECT_EQ(QX4_GetPlgInfo(path, info), 0);
    EXPECT_EQ(info, before);

    QPlainTextEdit box;
    box.setPlainText("前のプラグイン");
    QX4_SetPlgComment(path, &box);
    EXPECT_EQ(box.toPlainText(), "前のプラグイン");
    QComboBox combo;
    QX4_SetCorpAddList(path, &combo);
    EXPECT_EQ(combo.count(), 0);

    QImage picture(60, 60, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // QImage shares its pixels until one copy is written to, so this copy stays white even if the
    // drawing changes picture.
    const QImage blank = picture;
    // The other arguments are ordinary values, so the 0 is owed to the file. The image must not be
    // partly drawn either, which the comparison after it checks.
    EXPECT_EQ(QX4_DrawSeiriken(path, &picture, "駅前", "12-20-2026", "10:00:00", 1, 1, 1, -1), 0);
    EXPECT_EQ(picture, blank);
}

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique. "flag not 0 or 1" becomes flag_not_0_or_1, and "invalid UTF-8" becomes invalid_UTF_8.
INSTANTIATE_TEST_SUITE_P(Files, InvalidPluginTest, ::testing::ValuesIn(kInvalid), [](const auto& tc) {
    std::string n;
    // The cast is needed because isalnum is undefined for negative values, which a plain char may
    // hold.
    for (char c : std::string(tc.param.what)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return n;
});

// An empty path, a file that does not exist and a folder all count as unreadable: the result is 0
// and the record keeps its defaults.
TEST(InvalidPluginPathTest, MissingEmptyAndFolderPaths) {
    PluginFiles files;
    for (const QString& path : {QString(), files.folder() + "/none.4SP", files.folder()}) {
        TicketPluginInfo info;
        EXPECT_EQ(QX4_GetPlgInfo(path, info), 0) << path.toStdString();
        EXPECT_EQ(info, TicketPluginInfo{});
    }
}

// The counterpart to the rows of kInvalid that go one past a limit: exactly kMaxItems items,
// exactly kMaxTemplateChars characters and the extreme sizes must pass. The first file also starts
// with a UTF-8 byte order mark and uses CRLF line ends, so both have to be accepted.
TEST(PluginFormatTest, BoundsThemselvesAreAccepted) {
    EXPECT_TRUE(
        parsePlugin("\xEF\xBB\xBF[4SP]\r\nFormat=1\r\nSize=1000,16\r\n[Draw]\r\n" + manyItems(kMaxItems)).plugin);
    EXPECT_TRUE(parsePlugin(minimalPlugin("", "text rect=0,0,5,5 text=" + QByteArray(kMaxTemplateChars, 'a'))).plugin);
}

TEST(PluginFormatTest, HandWrittenLeewayAndErrorLine) {
    // Upper-case keys and kinds, full-width blanks between attributes, comments, quoted faces.
    const auto ok = parsePlugin(
        "; コメント\n[4sp]\n FORMAT = 1 \nSize= 100 , 80\n[DRAW]\n"
        "TEXT　rect=0,0,50,20　font=\"ＭＳ 明朝\" text=\"say \"\"hi\"\"\" bold\n");
    // The parser's message is printed on failure; stopping here also keeps the lines below from
    // reading an empty optional.
    ASSERT_TRUE(ok.plugin) << ok.error.toStdString();
    ASSERT_EQ(ok.plugin->items.size(), 1u);
    EXPECT_EQ(ok.plugin->items[0].face, "ＭＳ 明朝");
    EXPECT_TRUE(ok.plugin->items[0].bold);
    ASSERT_EQ(ok.plugin->items[0].content.size(), 1u);
    // Inside a quoted value a doubled quote stands for one quote, so the three at the end are one
    // literal quote and the closing one. With no {field} in it, the text stays a single piece.
    EXPECT_EQ(ok.plugin->items[0].content[0].text, "say \"hi\"");

    const auto bad = parsePlugin(minimalPlugin("", "line from=0,0 to=1,1\ntext rect=0,0,5,5 text={fare}"));
    EXPECT_FALSE(bad.plugin);
    EXPECT_EQ(bad.errorLine, 7);
    EXPECT_FALSE(bad.error.isEmpty());
}

}  // namespace
}  // namespace fb::ticket
