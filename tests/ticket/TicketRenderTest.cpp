// The printed-ticket preview: the fields the plug-in prints, the date by the three date modes,
// the drawing itself and barcodes that a reader decodes back to what the plug-in asked for.

#include "TicketTestSupport.h"

#include "route/RouteRules.h"
#include "settings/SettingsRecord.h"
#include "ticket/PluginFormat.h"
#include "ticket/TicketPlugin.h"
#include "ticket/TicketRenderer.h"

#include <QImage>

// Has to stand before the ZXing header is read: it selects the std::string form of Result::text(),
// which decode() returns and the barcode tests compare with plain literals.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <gtest/gtest.h>

#include <limits>

namespace fb::ticket {
namespace {

using test::barcodeSample;
using test::basicSample;
using test::minimalPlugin;
using test::PluginFiles;
using test::tallSample;

// A failed load is recorded with the parser's own line and message, and the test then goes on with
// an empty PluginDef. EXPECT is used because gtest's ASSERT macros work only in functions that
// return void.
PluginDef load(const QString& path) {
    const ParseResult r = loadPlugin(path);
    EXPECT_TRUE(r.plugin) << path.toStdString() << ": line " << r.errorLine << ": " << r.error.toStdString();
    return r.plugin.value_or(PluginDef{});
}

// The same contract as load(), for a plug-in written inline in the test: an empty definition after
// a recorded failure.
PluginDef parse(const QByteArray& bytes) {
    const ParseResult r = parsePlugin(bytes);
    EXPECT_TRUE(r.plugin) << "line " << r.errorLine << ": " << r.error.toStdString();
    return r.plugin.value_or(PluginDef{});
}

// The baseline that the tests change one field at a time. The date is month-day-year. Route,
// ticket and row are short numbers so that zero padding shows (42 becomes 042 or 00042), and
// company -1 picks no entry of a plug-in's company list.
TicketInputs inputs() {
    TicketInputs in;
    in.stop = "市役所前";
    in.date = "12-20-2026";
    in.time = "08:05:09";
    in.route = 42;
    in.ticket = 7;
    in.row = 3;
    in.company = -1;
    return in;
}

// Follows resolveTicket() and keeps the text items in its order, so barcode contents never show up
// in the list. The strings are held by the returned list, so a definition passed as a temporary
// may go away afterwards.
QStringList texts(const PluginDef& def, const TicketInputs& in) {
    QStringList out;
    for (const ResolvedItem& r : resolveTicket(def, in))
        if (r.item->kind == ItemKind::Text) out << r.text;
    return out;
}

// Takes the route through the plug-in's entry points, by file path, so loading and text conversion
// are tested along with the drawing; renderTicket() is the direct route. An empty size means the
// preview size the plug-in reports.
QImage draw(const QString& path, const TicketInputs& in, QSize size = {}) {
    TicketPluginInfo info;
    if (size.isEmpty() && QX4_GetPlgInfo(path, info)) size = QSize(info.PreviewWidth, info.PreviewHeight);
    QImage img(size, QImage::Format_RGB32);
    // A new QImage has undefined contents. White makes whatever the plug-in leaves alone count as
    // no ink.
    img.fill(Qt::white);
    QX4_DrawSeiriken(path, &img, in.stop, in.date, in.time, in.route, in.ticket, in.row, in.company);
    return img;
}

// The rect of the first text item whose template quotes the field.
QRect rectOfField(const PluginDef& def, Field f) {
    // The kind is checked because a barcode item can quote the same field, and its bars would pass
    // for printed text.
    for (const Item& item : def.items)
        for (const Segment& s : item.content)
            if (item.kind == ItemKind::Text && s.field == f) return item.rect;
    // A null QRect has right and bottom at -1, so inkIn() over it visits no pixel and gives 0. A
    // test that expects no ink would pass on it, which is why the caller asserts that the rect is
    // not empty.
    return {};
}

// Counts pixels darker than mid grey. QRect's right() and bottom() are the last pixels inside it,
// hence <=. The rect has to lie inside the image, since pixel() needs valid coordinates.
int inkIn(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128) ++n;
    return n;
}

TEST(TicketPreviewTest, SamplesPrintStopTicketTimeRouteAndCompany) {
    TicketInputs in = inputs();
    const QStringList basic = texts(load(basicSample()), in);
    // QStringList::contains compares complete entries, so "7" has to be the whole text of one
    // item; a 7 inside a longer text would not do.
    EXPECT_TRUE(basic.contains("7"));
    EXPECT_TRUE(basic.contains("市役所前"));
    EXPECT_TRUE(basic.contains("系統 42"));
    EXPECT_TRUE(basic.contains("みなと交通"));

    // Index 1 still falls inside this sample's company list, while 2 is already past it.
    in.company = 1;
    const QStringList nagisa = texts(load(barcodeSample()), in);
    EXPECT_TRUE(nagisa.contains("市役所前"));
    EXPECT_TRUE(nagisa.contains("08:05"));
    EXPECT_TRUE(nagisa.contains("系統042"));
    EXPECT_TRUE(nagisa.contains("なぎさ観光バス"));
    // An index outside the list prints the plug-in's own name.
    in.company = 2;
    EXPECT_TRUE(texts(load(barcodeSample()), in).contains("なぎさ交通"));
}

TEST(TicketPreviewTest, StopNameAndTimeAreDrawnInTheirPlaces) {
    const PluginDef def = load(barcodeSample());
    const QRect where = rectOfField(def, Field::Stop);
    ASSERT_FALSE(where.isEmpty());
    TicketInputs in = inputs();
    // Two drawings that differ in the stop name alone. The second must leave the box without ink,
    // which proves that the ink counted in the first belongs to the name and not to a frame or a
    // neighbouring item.
    const QImage named = draw(barcodeSample(), in);
    in.stop.clear();
    const QImage unnamed = draw(barcodeSample(), in);
    EXPECT_GT(inkIn(named, where), 40);
    EXPECT_EQ(inkIn(unnamed, where), 0);
    const QRect clock = rectOfField(def, Field::Time);
    EXPECT_GT(inkIn(named, clock), 20);
    in.time.clear();
    EXPECT_EQ(inkIn(draw(barcodeSample(), in), clock), 0);
    in.stop = "総合運動公園体育館前東口";  // far wider than the box: squeezed, not cut
    const QImage longName = draw(barcodeSample(), in);
    // Moving the left edge by width - 12 leaves the last 12 columns; the next line keeps the first
    // 12 in the same way. For a box 100 wide these are columns 88 to 99 and 0 to 11. Ink in both
    // strips shows that the name fills the box from end to end.
    EXPECT_GT(inkIn(longName, where.adjusted(where.width() - 12, 0, 0, 0)), 5);
    EXPECT_GT(inkIn(longName, where.adjusted(0, 0, 12 - where.width(), 0)), 5);
}

// Of the pixels a text inks, the share that is full ink: strokes smeared over two columns or
// drawn through a scaling transform come out mostly grey.
double sharpShare(const QImage& img, const QRect& r) {
    // The limits differ from inkIn(): anything below 230 is ink, so pale edge pixels count, and
    // only what is below 80 is full. Greys of 0, 60, 150 and 240 give three inked pixels, two of
    // them full, a share of 0.67.
    int ink = 0, full = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const int g = qGray(img.pixel(x, y));
            if (g < 230) ++ink;
            if (g < 80) ++full;
        }
    // A blank rect gives 0, which avoids the division by zero and fails the minimum the callers
    // ask for.
    return ink == 0 ? 0.0 : static_cast<double>(full) / ink;
}

// One complete line of the [Draw] section, and the words that name it in a failure message.
struct SharpCase {
    const char* item;
    const char* what;
};

TEST(TicketTextTest, JapaneseTextIsSharpInBothFacesAlsoWhenSqueezed) {
    // The centred case has a width of 151 because centring can then land on half a pixel: a text
    // 120 wide would start at (151 - 120) / 2 = 15.5, and its strokes would smear unless the start
    // is rounded. The last case has 12 characters at 14 pixels, about 168, for a box of 90.
    const SharpCase cases[] = {
        {"text rect=3,2,150,16 font=gothic px=11 text=\"2026年12月20日(日) 市役所前\"", "gothic"},
        {"text rect=3,2,150,16 font=mincho px=12 text=\"令和8年12月20日 市役所前\"", "mincho"},
        {"text rect=0,2,151,16 font=gothic px=11 align=center text=\"系統 42 市役所前\"", "centred in an odd width"},
        {"text rect=2,2,90,18 font=gothic px=14 bold text=\"総合運動公園体育館前東口\"", "squeezed"},
    };
    for (const SharpCase& c : cases) {
        const PluginDef def = parse("[4SP]\nFormat=1\nSize=160,24\n[Draw]\n" + QByteArray(c.item) + "\n");
        // A fatal check, because items[0] is read below.
        ASSERT_EQ(def.items.size(), 1u);
        const QImage img = renderTicket(def, inputs());
        // The amount of ink is checked along with the share, since a few dark specks alone could
        // reach a high share.
        EXPECT_GT(inkIn(img, def.items[0].rect), 60) << c.what;
        EXPECT_GE(sharpShare(img, def.items[0].rect), 0.36) << c.what;
    }
}

TEST(TicketTextTest, LongStopNamesStayWholeInsideTheirRect) {
    const PluginDef def = parse(
        "[4SP]\nFormat=1\nSize=160,40\nStop=1\n[Draw]\n"
        "text rect=20,10,100,20 font=gothic px=16 bold align=center text={stop}\n");
    const QRect r = def.items[0].rect;
    TicketInputs in = inputs();
    // Up to half as wide the name is only narrowed; beyond that it gets smaller too.
    std::vector<int> heights;
    // Full-width characters at 16 pixels need about 64, 128 and 352 pixels, and the box has 100.
    // The first fits, the second is narrowed to about 0.78, and the third would need about 0.28,
    // so it has to shrink in height as well.
    for (const char* name : {"市役所前", "中央公民館前通り", "県立総合医療センター北口東側第二バスのりば前"}) {
        in.stop = QString::fromUtf8(name);
        const QImage img = renderTicket(def, in);
        // The limits start crossed over, so the first inked row sets both. Ink from row 12 to row
        // 26 gives a height of 15; with no ink at all the height comes out negative.
        int top = r.bottom(), bottom = r.top();
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (inkIn(img, QRect(r.left(), y, r.width(), 1)) > 0) top = std::min(top, y), bottom = std::max(bottom, y);
        heights.push_back(bottom - top + 1);
        // The first rect is the whole ticket. Equal counts mean that no ink fell outside the
        // item's rect.
        EXPECT_EQ(inkIn(img, QRect(0, 0, 160, 40)), inkIn(img, r)) << name;
        // The four-character name is centred with about 18 free pixels on either side, so the edge
        // strips are looked at just for the names that have to be squeezed.
        if (in.stop.size() > 6) {
            EXPECT_GT(inkIn(img, QRect(r.left(), r.top(), 8, r.height())), 3) << name;
            // right() is itself inside the rect, so starting at right() - 7 with a width of 8 ends
            // exactly on the last column: 112 to 119 here.
            EXPECT_GT(inkIn(img, QRect(r.right() - 7, r.top(), 8, r.height())), 3) << name;
        }
        EXPECT_GE(sharpShare(img, r), 0.3) << name;
    }
    // Narrowing must leave the height alone, while the longest name has to lose more than 3 rows,
    // a margin that a rounding difference of a row or so cannot reach.
    EXPECT_EQ(heights[1], heights[0]);
    EXPECT_LT(heights[2], heights[1] - 3);
}

// The mode serves both as the index into the test's list of option buttons and as the number
// ticketDateMode() must report. The two texts are the same date as each sample plug-in prints it.
struct DateCase {
    int mode;
    const char* basic;
    const char* nagisa;
};

TEST(TicketPreviewTest, DateByTheThreeDateModes) {
    // The three modes draw on different sources: today, the held date, and the fixed date from the
    // settings. The era year is the year less 2018 for 令和 (2026 gives 8, 2024 gives 6) and less
    // 1988 for 平成 (2008 gives 20).
    const DateCase cases[] = {
        {0, "令和8年12月20日", "2026年12月20日(日)"},
        {1, "令和6年3月5日", "2024年03月05日(火)"},
        {2, "平成20年1月14日", "2008年01月14日(月)"},
    };
    const QDate today(2026, 12, 20);
    settings::SettingsRecord s;
    s.TicketFixedDate = "2008/01/14";
    // The order matters, since the cases pick their button by mode number.
    const settings::OptionButton modes[] = {settings::OptionButton::TicketDateMode0,
                                            settings::OptionButton::TicketDateMode1,
                                            settings::OptionButton::TicketDateMode2};
    const PluginDef basic = load(basicSample());
    const PluginDef nagisa = load(barcodeSample());
    QImage previous;
    for (const DateCase& c : cases) {
        s.select(modes[c.mode]);
        ASSERT_EQ(s.ticketDateMode(), c.mode);
        // Mode 0 is handed the held date too, though it must print today: if it used the held
        // date, the text would show March 2024.
        const QString held = c.mode == 2 ? fb::route::heldTicketDate(s, today) : QString("03-05-2024");
        TicketInputs in = inputs();
        // Modes 0 and 1 give the date with dashes, month first, and mode 2 gives it with slashes,
        // year first. The plug-in's date formats have to read both forms.
        in.date = fb::route::ticketDateText(s, today, held);
        EXPECT_TRUE(texts(basic, in).contains(c.basic)) << in.date.toStdString();
        EXPECT_TRUE(texts(nagisa, in).contains(c.nagisa)) << in.date.toStdString();

        const QImage img = draw(barcodeSample(), in);
        const QRect where = rectOfField(nagisa, Field::Date);
        EXPECT_GT(inkIn(img, where), 20);
        // The first pass has nothing to compare with. Later passes compare the date's rect alone,
        // so a change elsewhere on the ticket cannot stand in for a changed date.
        if (!previous.isNull()) {
            EXPECT_NE(img.copy(where), previous.copy(where));
        }
        previous = img;
    }
}

TEST(TicketPreviewTest, DateAndTimeTexts) {
    settings::SettingsRecord s;
    s.TicketFixedDate = "2008/01/14";
    const QDate day(2026, 1, 2);
    // The held text "x" is not a date at all, which shows that mode 0 leaves it unread.
    EXPECT_EQ(fb::route::ticketDateText(s, day, "x"), "01-02-2026");
    EXPECT_EQ(fb::route::heldTicketDate(s, day), "01-02-2026");
    s.select(settings::OptionButton::TicketDateMode1);
    EXPECT_EQ(fb::route::ticketDateText(s, day, "03-05-2024"), "03-05-2024");
    // In mode 1 the date to hold is still today's, while the date to print is the one held before.
    EXPECT_EQ(fb::route::heldTicketDate(s, day), "01-02-2026");
    s.select(settings::OptionButton::TicketDateMode2);
    // The fixed date is handed on exactly as it stands in the settings, without being put into the
    // month-first form.
    EXPECT_EQ(fb::route::ticketDateText(s, day, "03-05-2024"), "2008/01/14");
    EXPECT_EQ(fb::route::ticketTimeText(QTime(7, 4, 3)), "07:04:03");
    EXPECT_EQ(fb::route::ticketTimeText(QTime(23, 59, 0)), "23:59:00");
}

// The header lines declare what the plug-in prints, and a field that needs such a declaration
// stays blank without it.
struct FieldCase {
    const char* header;
    const char* text;
    const char* want;
};

TEST(TicketPreviewTest, FieldFormats) {
    // A number after the colon is a minimum count of digits. In a date, g gives the era letter and
    // e the era year, so 2026 becomes R 8. Doubled braces stand for one literal brace, so
    // "{{{stop}}}" is a brace, the field and a brace.
    const FieldCase cases[] = {
        {"Route=1", "{route:5}", "00042"},
        {"", "{ticket:3}/{row}", "007/3"},
        {"Date=1", "{date:yy.M.d}", "26.12.20"},
        {"Date=1", "{date:g e.MM}", "R 8.12"},
        {"Date=1", "{date}", "12-20-2026"},
        {"Time=1", "{time:h時m分s秒}", "8時5分9秒"},
        {"Time=1", "{time}", "08:05:09"},
        {"Stop=1", "{{{stop}}}", "{市役所前}"},
        // What the plug-in does not declare it prints stays blank.
        {"", "[{stop}{date}{time}{route}]", "[]"},
    };
    for (const FieldCase& c : cases) {
        const PluginDef def = parse(minimalPlugin(c.header, QByteArray("text rect=0,0,50,20 text=\"") + c.text + "\""));
        ASSERT_EQ(def.items.size(), 1u) << c.text;
        EXPECT_EQ(fillTemplate(def, def.items[0].content, inputs()), c.want) << c.text;
    }
    TicketInputs in = inputs();
    // The sign stands outside the padding: -42 with four digits becomes -0042. A date that cannot
    // be read passes through as it was given, even where a format is asked for.
    in.route = -42;
    in.date = "いつか";
    const PluginDef def = parse(minimalPlugin("Route=1\nDate=1", "text rect=0,0,50,20 text=\"{route:4} {date:yyyy}\""));
    EXPECT_EQ(fillTemplate(def, def.items[0].content, in), "-0042 いつか");
    // The smallest 32-bit value has no positive counterpart in 32 bits, so padding that simply
    // negated the number would overflow. Its ten digits exceed the four asked for and get no
    // zeros.
    in.route = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(fillTemplate(def, def.items[0].content, in), "-2147483648 いつか");
}

// draw() sends the stop name through the plug-in interface, while renderTicket() takes the QString
// as it is. Equal pictures therefore show what the name turned into on its way across.
TEST(TicketPreviewTest, TextsCrossAsCodePage932) {
    TicketInputs in = inputs();
    in.stop = QString::fromUtf8("駅\xEA\xB0\x80前");  // a Hangul syllable has no CP932 form
    const QImage crossed = draw(barcodeSample(), in);
    in.stop = "駅?前";
    const PluginDef def = load(barcodeSample());
    EXPECT_EQ(crossed, renderTicket(def, in));
    // A zero character ends the text at the interface, so the character behind it is lost.
    in.stop = QString("駅前") + QChar(0) + "裏";
    const QImage cut = draw(barcodeSample(), in);
    in.stop = "駅前";
    EXPECT_EQ(cut, renderTicket(def, in));
}

TEST(TicketPreviewTest, DrawsOnlyTheTicketAtTheTopLeft) {
    // The image is larger than the 180 by 90 ticket. Pixel (179, 89) is the ticket's last one, and
    // x = 180 is the first column beside it.
    const QImage img = draw(basicSample(), inputs(), QSize(300, 300));
    EXPECT_EQ(img.pixel(179, 89), QColor("#FFFDF4").rgb());  // the plug-in's paper
    EXPECT_EQ(img.pixel(180, 20), QColor(Qt::white).rgb());
    // The strip to the right at full height and the area below the ticket together cover
    // everything outside it, without overlap.
    EXPECT_EQ(inkIn(img, QRect(180, 0, 120, 300)) + inkIn(img, QRect(0, 90, 180, 210)), 0);
    EXPECT_EQ(QX4_DrawSeiriken(basicSample(), nullptr, "a", "b", "c", 1, 1, 1, -1), 0);
}

std::string decode(const QImage& picture, ZXing::BarcodeFormat format) {
    const QImage g = picture.convertToFormat(QImage::Format_Grayscale8);
    // The view borrows the pixels of g without copying them, so g has to live until the read is
    // done. The row stride must be passed because QImage pads rows to four bytes: a row 110 wide
    // takes 112.
    const ZXing::ImageView view(g.constBits(), g.width(), g.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(g.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(format).setTryHarder(true));
    // An empty string means that nothing valid was read, and the tests use it to ask for the
    // absence of a barcode.
    return r.isValid() ? r.text() : std::string();
}

TEST(TicketBarcodeTest, SampleBarcodeReadsBackRouteRowAndTicket) {
    TicketInputs in = inputs();
    in.ticket = 12;
    in.row = 27;
    // The digits are route 042, row 027 and ticket 0012. That makes ten, an even count, as ITF
    // needs.
    EXPECT_EQ(decode(draw(barcodeSample(), in), ZXing::BarcodeFormat::ITF), "0420270012");
    in.route = 999;
    in.ticket = 50;
    in.row = 301;
    EXPECT_EQ(decode(draw(barcodeSample(), in), ZXing::BarcodeFormat::ITF), "9993010050");
}

// The tall sample, written from the plug-in guide alone: NW-7 at one pixel a module.
TEST(TicketBarcodeTest, TallSampleReadsBackRouteAndTicketInNw7) {
    TicketPluginInfo info;
    ASSERT_EQ(QX4_GetPlgInfo(tallSample(), info), 1);
    EXPECT_EQ(info.PreviewWidth, 100);
    EXPECT_EQ(info.PreviewHeight, 116);
    // Skips the first five capability lines and takes the four on barcodes and their ranges.
    EXPECT_EQ(capabilityLines(info).mid(5, 4),
              QStringList({"バーコード本数 ---> 1", "バーコード系統方式 ---> 系統番号＋往復フラグ",
                           "設定可能な系統範囲 ---> 1 ～ 999", "停留所認識範囲 ---> 1 ～ 99"}));
    TicketInputs in = inputs();
    in.ticket = 50;
    // Route 042 followed by ticket 50. The long stop name set next must not disturb the bars.
    EXPECT_EQ(decode(draw(tallSample(), in), ZXing::BarcodeFormat::Codabar), "04250");
    in.stop = "県立総合医療センター北口";
    EXPECT_EQ(decode(draw(tallSample(), in), ZXing::BarcodeFormat::Codabar), "04250");
    // One past the highest stop in the range listed above, so no barcode may be read.
    in.row = 100;
    EXPECT_EQ(decode(draw(tallSample(), in), ZXing::BarcodeFormat::Codabar), "");
}

TEST(TicketBarcodeTest, NoBarcodeOutsideTheRangesThePluginKnows) {
    TicketInputs in = inputs();
    // One value at a time leaves its range, by going to 0 or one past the top, while the other
    // stays valid. The sample test above reads back 999 and 301, the highest values that still
    // print.
    for (auto [route, row] : {std::pair{1000, 3}, std::pair{0, 3}, std::pair{42, 302}, std::pair{42, 0}}) {
        in.route = route;
        in.row = static_cast<std::int16_t>(row);
        EXPECT_EQ(decode(draw(barcodeSample(), in), ZXing::BarcodeFormat::ITF), "") << route << "/" << row;
    }
}

// An empty expected text does not mean that nothing is read: the first test using this type then
// looks for the data inside the result.
struct BarcodeCase {
    const char* type;
    const char* data;
    ZXing::BarcodeFormat format;
    const char* want;
};

TEST(TicketBarcodeTest, EveryTypeEncodesWhatTheItemAsks) {
    const BarcodeCase cases[] = {
        {"nw7", "A{route:3}{ticket:2}B", ZXing::BarcodeFormat::Codabar, "04207"},  // the reader drops A and B
        {"codabar", "{route}-{row}", ZXing::BarcodeFormat::Codabar, ""},           // start and stop letters added
        {"itf", "{route:4}{ticket:2}", ZXing::BarcodeFormat::ITF, "004207"},
        {"code39", "R{route}-{ticket}", ZXing::BarcodeFormat::Code39, "R42-7"},
        {"code128", "Bus {route}/{row}", ZXing::BarcodeFormat::Code128, "Bus 42/3"},
    };
    for (const BarcodeCase& c : cases) {
        const PluginDef def =
            parse("[4SP]\nFormat=1\nSize=300,80\nRoute=1\nBarcode=1\n[Draw]\nbarcode rect=10,10,280,60 type=" +
                  QByteArray(c.type) + " data=\"" + c.data + "\"\n");
        const std::string got = decode(renderTicket(def, inputs()), c.format);
        if (*c.want) {
            EXPECT_EQ(got, c.want) << c.type;
        } else {
            // The item gives no start and stop letters, so the encoder adds them. Searching for
            // 42-3 passes whether or not the reader reports those letters.
            EXPECT_NE(got.find("42-3"), std::string::npos) << c.type << ": " << got;
        }
    }
}

// Each type in a rect just wide enough for its bars and quiet zones at one pixel a module, laid
// over a dark band: it reads back at the preview's own scale, and one pixel less draws no bars.
TEST(TicketBarcodeTest, QuietZonesAtOnePixelAModuleAndNoBarsWhenTooNarrow) {
    const BarcodeCase cases[] = {
        {"nw7", "A{route:3}{ticket:2}A", ZXing::BarcodeFormat::Codabar, "04207"},
        {"itf", "{route:3}{row:3}{ticket:4}", ZXing::BarcodeFormat::ITF, "0420030007"},
        {"code39", "R{route}-{ticket}", ZXing::BarcodeFormat::Code39, "R42-7"},
        {"code128", "{route:3}/{row:3}", ZXing::BarcodeFormat::Code128, "042/003"},
    };
    for (const BarcodeCase& c : cases) {
        const QByteArray item = "barcode rect=4,10,%1,24 type=" + QByteArray(c.type) + " data=\"" + c.data + "\"";
        // The probe has ample room and serves to find out how many modules the filled-in data
        // needs. replace() changes its object in place, so it works on a copy and item keeps its
        // %1 for the real widths.
        const PluginDef probe = parse("[4SP]\nFormat=1\nSize=300,44\nRoute=1\nBarcode=1\n[Draw]\n" +
                                      QByteArray(item).replace("%1", "280") + "\n");
        const int modules = static_cast<int>(
            barcodeModules(probe.items[0].barcode, fillTemplate(probe, probe.items[0].content, inputs())).size());
        ASSERT_GT(modules, 0) << c.type;
        // The module list holds the bars without their margins, so a quiet zone is added for each
        // side.
        const int fit = modules + 2 * kBarcodeQuietModules;
        for (int width : {fit, fit - 1}) {
            // The fill has a grey of 64, which inkIn() counts as ink. The band covers rows 8 to 35
            // and the barcode rows 10 to 33, so the reader finds light margins only if the barcode
            // item paints them itself.
            const PluginDef def = parse(
                "[4SP]\nFormat=1\nSize=300,44\nRoute=1\nBarcode=1\n[Draw]\n"
                "box rect=0,8,300,28 width=0 fill=#404040\n" +
                QByteArray(item).replace("%1", QByteArray::number(width)) + "\n");
            const QImage img = renderTicket(def, inputs());
            const QRect bars(4, 10, width, 24);
            if (width == fit) {
                EXPECT_EQ(decode(img, c.format), c.want) << c.type;
                EXPECT_EQ(inkIn(img, QRect(4, 10, kBarcodeQuietModules, 24)), 0) << c.type;
                EXPECT_EQ(inkIn(img, QRect(4 + width - kBarcodeQuietModules, 10, kBarcodeQuietModules, 24)), 0)
                    << c.type;
                // A quarter of the module area at full height: enough to tell real bars from stray
                // marks.
                EXPECT_GT(inkIn(img, bars), modules * 24 / 4) << c.type;
            } else {
                // Nothing half-drawn: the band shows through untouched.
                EXPECT_EQ(inkIn(img, bars), width * 24) << c.type;
                EXPECT_EQ(decode(img, c.format), "") << c.type;
            }
        }
    }
}

TEST(TicketBarcodeTest, ContentsTheTypeCannotHoldDrawNothing) {
    EXPECT_TRUE(barcodeModules(BarcodeType::Itf, "12345").empty());  // ITF needs pairs of digits
    EXPECT_TRUE(barcodeModules(BarcodeType::Itf, "12a4").empty());
    EXPECT_TRUE(barcodeModules(BarcodeType::Codabar, "A12*B").empty());
    EXPECT_TRUE(barcodeModules(BarcodeType::Code128, "駅").empty());
    // Code 39 has no lower-case letters and no tilde, and its asterisk is reserved for start and
    // stop.
    for (const char* odd : {"bus", "A*B", "R42~7"})
        EXPECT_TRUE(barcodeModules(BarcodeType::Code39, odd).empty()) << odd;
    EXPECT_FALSE(barcodeModules(BarcodeType::Code39, "R-42. $/+%").empty());
    // One character over the limit is refused even though digits as such are valid in Code 128.
    EXPECT_TRUE(barcodeModules(BarcodeType::Code128, QString(kMaxBarcodeChars + 1, u'1')).empty());
    EXPECT_FALSE(barcodeModules(BarcodeType::Itf, "1234").empty());

    const PluginDef def = parse(minimalPlugin("Barcode=1\nStop=1", "barcode rect=0,0,100,80 type=itf data={stop}"));
    // The stop name holds no digits, so the barcode item must leave the paper exactly as blank as
    // this image.
    QImage blank(def.size, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(renderTicket(def, inputs()), blank);
}

TEST(TicketPreviewTest, DumpPreviewsWhenAsked) {
    const QByteArray dir = qgetenv("FB_TICKET_PNG_DIR");
    // Without the variable the test counts as skipped, not failed, and writes no files.
    if (dir.isEmpty()) GTEST_SKIP() << "set FB_TICKET_PNG_DIR to write the sample previews";
    TicketInputs in = inputs();
    in.date = "12-20-2026";
    draw(basicSample(), in).scaled(540, 270).save(QString::fromLocal8Bit(dir) + "/minato-basic.png");
    in.company = 1;
    draw(barcodeSample(), in).scaled(660, 348).save(QString::fromLocal8Bit(dir) + "/nagisa-barcode.png");
    draw(tallSample(), in).scaled(300, 348).save(QString::fromLocal8Bit(dir) + "/yamate-tall.png");
}

}  // namespace
}  // namespace fb::ticket
