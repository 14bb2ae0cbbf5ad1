/*
 * Checks how views::SetProp carries a settings record over to the board and then lets the
 * backlight apply the pressed button's state. The tests set up the record, call SetProp and read
 * what the fake board kept: the values, or the shared log of calls by name. The order counts
 * because SetProp and the backlight both set the caption colour, and the later one stays.
 */
#include "views/ApplyOptions.h"

#include "support/WindowFakes.h"

#include <gtest/gtest.h>

#include "support/QtPrint.h"

namespace {

using namespace fb;
using fbtest::DigitColours;
using fbtest::FakeBoard;
using fbtest::FakePanel;

class SetPropTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared: the fakes need the log, and the backlight
    // needs the record, both fakes and the sink.
    QStringList log;
    FakeBoard board{log};
    FakePanel panel{log};
    settings::SettingsRecord s;
    base::RecordingSink errors;
    views::Backlight backlight{s, board, panel, errors};
};

TEST_F(SetPropTest, AppliesCaptionsDigitsAndStopNameThenTheBacklight) {
    s.AutoTicketNumbers = 1;
    s.TicketNumStyle = 7;
    s.TicketNumPadZero = 1;
    // The colours all differ, so two of them swapped on the way to the board would show.
    s.DigitBackColor = 0x00010101;
    s.DigitUnlitColor = 0x00020202;
    s.DigitLitColor = 0x00030303;
    s.StopNameBackColor = 0x00040404;
    s.StopNameForeColor = 0x00050505;
    s.StopNameFontMode = 2;
    s.StopNameBold = 1;
    s.NextIsMode = 2;
    s.NextIsColor = 0x00060606;
    s.NextIsFontMode = 3;
    s.NextIsBold = 1;
    views::SetProp(s, board, backlight);

    // Last the backlight of the pressed button: its picture, then its caption colour.
    const QStringList order = {"visible",         "SeirikenNumSet", "captionColour",  "digitColours", "ChimeiBackColor",
                               "ChimeiForeColor", "ChimeiFontMode", "ChimeiFontBold", "TsugiwaMode",  "TsugiwaColor",
                               "TsugiwaFontMode", "TsugiwaBold",    "builtInPanel",   "captionColour"};
    // Comparing the whole log also catches a call too many, not just one out of place.
    EXPECT_EQ(log, order);
    for (int t = 1; t <= 50; ++t) {
        EXPECT_TRUE(board.captionVisible[static_cast<size_t>(t)]) << t;
        EXPECT_EQ(board.fare[static_cast<size_t>(t)], (DigitColours{0x00010101, 0x00020202, 0x00030303})) << t;
    }
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(board.time[static_cast<size_t>(i)], (DigitColours{0x00010101, 0x00020202, 0x00030303}));
    EXPECT_EQ(board.numberStyle, 7);
    EXPECT_EQ(board.numberPad, 1);
    EXPECT_EQ(board.chimeiBack, 0x00040404u);
    EXPECT_EQ(board.chimeiFore, 0x00050505u);
    EXPECT_EQ(board.chimeiFontMode, 2);
    EXPECT_TRUE(board.chimeiBold);
    EXPECT_EQ(board.tsugiwaMode, 2);
    EXPECT_EQ(board.tsugiwaColor, 0x00060606u);
    EXPECT_EQ(board.tsugiwaFontMode, 3);
    EXPECT_TRUE(board.tsugiwaBold);
}

TEST_F(SetPropTest, CaptionColourAndBacklightFollowThePressedButton) {
    s.TicketNumColorOff = 0x00000011;
    s.TicketNumColorOn1 = 0x00000022;
    s.TicketNumColorOn2 = 0x00000033;
    // The captions take the pressed button's colour (black when none is); then the backlight
    // applies its state, ON2 when none is pressed, whose colour the captions end with.
    struct Case {
        int pressed;
        base::Colour caption;
        int state;
    };
    // With button 1 the captions get 0x22 and state 1 follows; with -1 they are first black, then
    // take the colour of state 2.
    const Case cases[] = {{0, 0x11, 0}, {1, 0x22, 1}, {2, 0x33, 2}, {-1, 0, 2}};
    for (const Case& c : cases) {
        panel.pressed = c.pressed;
        board.panels.clear();
        // The log holds names but no colours, so this board keeps each colour before handing it
        // on. A new one for each case starts with empty lists and needs a backlight built on it.
        struct ColourSeen : FakeBoard {
            using FakeBoard::FakeBoard;
            QList<base::Colour> seen;
            void setCaptionColour(base::Colour colour) override {
                seen << colour;
                FakeBoard::setCaptionColour(colour);
            }
        } seeing{log};
        views::Backlight light{s, seeing, panel, errors};
        views::SetProp(s, seeing, light);
        EXPECT_EQ(seeing.seen, (QList<base::Colour>{c.caption, views::backlightChoice(s, c.state).captionColour}))
            << c.pressed;
        EXPECT_EQ(seeing.panels, QList<int>{c.state}) << c.pressed;
    }
}

// A default record has AutoTicketNumbers at 0, which hides the captions, and the three list
// settings at -1, which must not become 0 on the way.
TEST_F(SetPropTest, DefaultsHideCaptionsAndPassUnchosenListsOnAsMinusOne) {
    views::SetProp(s, board, backlight);
    for (int t = 1; t <= 50; ++t) EXPECT_FALSE(board.captionVisible[static_cast<size_t>(t)]);
    EXPECT_EQ(board.chimeiFontMode, -1);
    EXPECT_EQ(board.tsugiwaMode, -1);
    EXPECT_EQ(board.tsugiwaFontMode, -1);
}

// 2 and -1 are not 0 and still do not count as bold, since SetProp compares with 1.
TEST_F(SetPropTest, BoldIsOnlyTheValueOne) {
    for (std::int16_t v : {std::int16_t(0), std::int16_t(2), std::int16_t(-1)}) {
        s.StopNameBold = v;
        s.NextIsBold = v;
        views::SetProp(s, board, backlight);
        EXPECT_FALSE(board.chimeiBold) << v;
        EXPECT_FALSE(board.tsugiwaBold) << v;
    }
}

}  // namespace
