#include "settings/SettingsRecord.h"

#include <QDate>

#include <gtest/gtest.h>

#include "support/QtPrint.h"

namespace {

using fb::OptionButton;
using fb::SettingsRecord;

TEST(SettingsCatalog, DefaultsAreTheFirstStart) {
    const SettingsRecord s;
    EXPECT_TRUE(s.FareDataDir.isEmpty());
    EXPECT_TRUE(s.AnnounceDataDir.isEmpty());
    EXPECT_EQ(s.AutoTicketNumbers, 0);
    EXPECT_EQ(s.TicketNumColorOff, 0x00FFFFFFu);
    EXPECT_EQ(s.TicketNumColorOn1, 0x00C0FFC0u);
    EXPECT_EQ(s.TicketNumColorOn2, 0x00C0FFC0u);
    EXPECT_EQ(s.TicketNumStyle, 0);
    EXPECT_EQ(s.TicketNumPadZero, 0);
    EXPECT_EQ(s.DigitBackColor, 0x00808080u);
    EXPECT_EQ(s.DigitUnlitColor, 0x00969696u);
    EXPECT_EQ(s.DigitLitColor, 0x0072D2F8u);
    for (auto v : {s.InfoStopOrderOn, s.InfoStopOrderCell, s.InfoCountFromZero, s.InfoTicketNumOn, s.InfoTicketNumCell,
                   s.InfoRouteNumOn, s.InfoRouteNumCell, s.InfoColumnOn, s.InfoColumnIndex, s.InfoColumnCell,
                   s.StopNameBold, s.NextIsBold, s.StepSoundColumn, s.UseTicketPreview})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(s.StopNameBackColor, 0x00808080u);
    EXPECT_EQ(s.StopNameForeColor, 0x0000FFFFu);
    EXPECT_EQ(s.NextIsColor, 0x0000FFFFu);
    // The unselected lists.
    EXPECT_EQ(s.StopNameFontMode, -1);
    EXPECT_EQ(s.NextIsMode, -1);
    EXPECT_EQ(s.NextIsFontMode, -1);
    for (const QString* t : {&s.PanelImageOff, &s.PanelImageOn1, &s.PanelImageOn2, &s.RouteSetSound, &s.ResetSound,
                             &s.StepSound, &s.StepSound1, &s.StepSound2, &s.StepSound3, &s.PreAnnounceSound,
                             &s.PreAnnounceSound1, &s.PreAnnounceSound2, &s.PreAnnounceSound3, &s.TicketPluginPath})
        EXPECT_TRUE(t->isEmpty());
    EXPECT_EQ(s.ticketDateMode(), 0);
    EXPECT_EQ(s.TicketFixedDate, QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    EXPECT_EQ(s.TicketFixedDate.size(), 10);
}

struct GroupCase {
    std::vector<OptionButton> members;
    OptionButton defaultOn;
};

class OptionGroups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(OptionGroups, ExactlyOneMemberIsSelected) {
    const GroupCase& g = GetParam();
    SettingsRecord s;
    auto selected = [&] {
        int n = 0;
        for (auto m : g.members) n += s.value(m) == -1 ? 1 : (s.value(m) == 0 ? 0 : 100);
        return n;
    };
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(s.value(g.defaultOn), -1);
    for (auto m : g.members) {
        s.select(m);
        EXPECT_EQ(selected(), 1);
        EXPECT_EQ(s.value(m), -1);
    }
    s.select(g.members.front());
    s.select(g.members.front());  // selecting twice keeps it selected
    EXPECT_EQ(s.value(g.members.front()), -1);
    EXPECT_EQ(selected(), 1);
}

using O = OptionButton;
INSTANTIATE_TEST_SUITE_P(
    Catalog, OptionGroups,
    ::testing::Values(GroupCase{{O::PanelAuto, O::PanelIndividual}, O::PanelAuto},
                      GroupCase{{O::PanelOffBuiltin, O::PanelOffUser}, O::PanelOffBuiltin},
                      GroupCase{{O::PanelOn1Builtin, O::PanelOn1User}, O::PanelOn1Builtin},
                      GroupCase{{O::PanelOn2Builtin, O::PanelOn2User}, O::PanelOn2Builtin},
                      GroupCase{{O::StepSoundAlways, O::StepSoundByColumn}, O::StepSoundAlways},
                      GroupCase{{O::StepSoundSync, O::StepSoundAsync}, O::StepSoundAsync},
                      GroupCase{{O::PreAnnounceAlways, O::PreAnnounceByFlag}, O::PreAnnounceAlways},
                      GroupCase{{O::PreAnnounceSync, O::PreAnnounceAsync}, O::PreAnnounceSync},
                      GroupCase{{O::TicketDateMode0, O::TicketDateMode1, O::TicketDateMode2}, O::TicketDateMode0}));

TEST(OptionGroups, SelectingInOneGroupLeavesTheOthers) {
    SettingsRecord s;
    s.select(O::StepSoundByColumn);
    s.select(O::TicketDateMode2);
    EXPECT_EQ(s.StepSoundAlways, 0);
    EXPECT_EQ(s.StepSoundByColumn, -1);
    EXPECT_EQ(s.StepSoundAsync, -1);
    EXPECT_EQ(s.PreAnnounceAlways, -1);
    EXPECT_EQ(s.ticketDateMode(), 2);
    EXPECT_EQ(s.TicketDateMode[0], 0);
}

}  // namespace
