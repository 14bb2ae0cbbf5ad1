// Numbering of the ticket-number captions.

#include "board/TicketNumbers.h"

#include <gtest/gtest.h>

namespace fb::board {
namespace {

// Checks the functions that produce caption texts, without opening a window. One turns a number
// into full-width digits, one gives the texts of a numbering style, one derives the texts from a
// route's rows, and one words the failure message. Results are compared as plain values and no
// state is shared. Style results are indexed by caption number from 1, while the route list starts
// at 0, so caption t is entry t - 1.
TEST(TicketNumbers, NumbersAreFullWidthAndOptionallyPadded) {
    EXPECT_EQ(ticketNumberText(7, false), QStringLiteral("７"));
    EXPECT_EQ(ticketNumberText(12, false), QStringLiteral("１２"));
    // Padding fills up to two digits: 7 gains a zero and 0 becomes two zeros, while 50 is already
    // wide enough.
    EXPECT_EQ(ticketNumberText(7, true), QStringLiteral("０７"));
    EXPECT_EQ(ticketNumberText(0, true), QStringLiteral("００"));
    EXPECT_EQ(ticketNumberText(50, true), QStringLiteral("５０"));
}

// An empty text and nullptr are different expectations: the first clears the caption, the second
// means no text is given for it.
struct StyleCase {
    int style;
    bool pad;
    int caption;
    const char* text;  // nullptr: left as it was
};

// From style 2 to 11 the styles come in pairs that share the text of caption 1. The even one
// numbers the other captions one behind, the odd one by their own number: caption 50 reads 49 in
// style 6 and 50 in style 7. Styles 0 and 1 differ in the same way, but the other way round and
// with a number in caption 1 too.
TEST(TicketNumbers, StyleTable) {
    const StyleCase cases[] = {
        {0, false, 1, "１"},
        {0, false, 10, "１０"},
        {0, false, 50, "５０"},
        {0, true, 1, "０１"},
        {1, true, 1, "００"},
        {1, true, 11, "１０"},
        {1, true, 50, "４９"},
        {1, false, 2, "１"},
        {2, false, 1, "な し"},
        {2, false, 2, "１"},
        {2, false, 50, "４９"},
        {3, false, 1, "な し"},
        {3, false, 2, "２"},
        {3, false, 50, "５０"},
        {4, false, 1, "無 券"},
        {4, false, 2, "１"},
        {5, false, 1, "無 券"},
        {5, true, 2, "０２"},
        {6, false, 1, "券なし"},
        {6, false, 2, "１"},
        {6, false, 50, "４９"},
        {7, false, 1, "券なし"},
        {7, false, 2, "２"},
        {7, false, 50, "５０"},
        {8, false, 1, "券無し"},
        {8, false, 3, "２"},
        {9, false, 1, "券無し"},
        {9, false, 3, "３"},
        {10, false, 1, ""},
        {10, false, 2, "１"},
        {10, true, 2, "０１"},
        {11, false, 1, ""},
        {11, false, 50, "５０"},
        // Outside the list: -1 (no choice) touches nothing; above 11 only caption 1 is cleared.
        {-1, false, 1, nullptr},
        {-1, false, 2, nullptr},
        {-1, true, 50, nullptr},
        {12, false, 1, ""},
        {12, false, 2, nullptr},
        {200, false, 50, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " pad " << c.pad << " caption " << c.caption);
        const CaptionTexts texts = seirikenCaptions(c.style, c.pad);
        if (c.text == nullptr) {
            EXPECT_FALSE(texts[c.caption].has_value());
        } else {
            // The check must stop the test here, because the next line reads the optional's value.
            ASSERT_TRUE(texts[c.caption].has_value());
            EXPECT_EQ(*texts[c.caption], QString::fromUtf8(c.text));
        }
    }
}

// The table samples a few captions per style; this goes through all fifty, so a gap in the middle
// can't slip by.
TEST(TicketNumbers, EveryListedStyleWritesAllFiftyCaptions) {
    for (int style = 0; style < kTicketNumStyles; ++style) {
        const CaptionTexts texts = seirikenCaptions(style, false);
        for (int t = 1; t <= 50; ++t) EXPECT_TRUE(texts[t].has_value()) << style << " " << t;
    }
}

TEST(TicketNumbers, ARoutesCaptionsNumberItsTicketsOrNameWhereEachIsTaken) {
    // Rows as an import writes them: one number for the stops of one fare section, the last stop
    // under the number before it.
    const std::vector<RowTicket> rows{{1, QStringLiteral("駅前")},         {1, QStringLiteral("本町")},
                                      {2, QStringLiteral("港")},           {3, QString()},
                                      {5, QStringLiteral("終点の一つ前")}, {5, QStringLiteral("終点")}};
    // Both modes use the same rows. Where rows share a number the first one names the caption, so
    // caption 1 takes the first of its two stops. The highest number is 5, which leaves captions 6
    // to 50 empty.
    const struct {
        RouteCaptionMode mode;
        QStringList first;
    } cases[] = {
        {RouteCaptionMode::TicketNumbers,
         {QStringLiteral("１"), QStringLiteral("２"), QStringLiteral("３"), QStringLiteral("４"),
          QStringLiteral("５")}},
        // A nameless stop, and a number no row takes (a file written by hand), keep their numbers.
        {RouteCaptionMode::BoardingStops,
         {QStringLiteral("駅前"), QStringLiteral("港"), QStringLiteral("３"), QStringLiteral("４"),
          QStringLiteral("終点の一つ前")}},
    };
    for (const auto& c : cases) {
        const QStringList texts = routeCaptionTexts(rows, c.mode);
        // The size is asserted first because at() below needs all fifty entries.
        ASSERT_EQ(texts.size(), 50);
        EXPECT_EQ(texts.mid(0, 5), c.first);
        for (int t = 6; t <= 50; ++t) EXPECT_TRUE(texts.at(t - 1).isEmpty()) << t;
    }
    // Numbers 0 and 51 lie just outside the captions. They are dropped, and the list neither grows
    // nor gets any text.
    EXPECT_EQ(routeCaptionTexts({{0, QStringLiteral("x")}, {51, QStringLiteral("y")}}, RouteCaptionMode::TicketNumbers),
              QStringList(50, QString()));
}

// The code and the description are set into a fixed text whose parts are separated by CR LF pairs.
TEST(TicketNumbers, FailureMessage) {
    EXPECT_EQ(seirikenFailureText(7, QStringLiteral("メモリ不足")),
              QStringLiteral(
                  "エラーです！\r\n\r\nコード：7\r\n\r\n内容：メモリ不足\r\n\r\nモジュール：IniIO-SeirikenNumSet( )"));
}

}  // namespace
}  // namespace fb::board
