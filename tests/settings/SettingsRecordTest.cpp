/*
 * Checks that the settings catalog and the record it describes agree: row numbers, names, kinds,
 * page ranges, starting values and option buttons. The catalog tests walk the table and reach the
 * record through the member pointer each row holds, so a row that points at the wrong member shows
 * up as a changed or unchanged value in the wrong place. The option tests go through value() and
 * select(), where a selected button reads -1 and an unselected one 0. Each test builds its own
 * records, so the tests share no state and can run in any order.
 */
#include "settings/SettingsRecord.h"

#include <QDate>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>
#include <variant>

#include "support/QtPrint.h"

namespace {

using fb::settings::kSettingsCatalog;
using fb::settings::OptionButton;
using fb::settings::SettingKind;
using fb::settings::SettingRow;
using fb::settings::SettingsRecord;

// The names are written out a second time here, so that inserting, removing or moving a row fails
// until this list is changed too. Row numbers start at 1 and array indices at 0, hence the offset
// of one.
TEST(SettingsCatalog, TableHoldsRowsOneToSixtyFiveOnceEachInCatalogOrder) {
    const char* const names[] = {
        "FareDataDir",       "AnnounceDataDir",   "AutoTicketNumbers", "TicketNumColorOff", "TicketNumColorOn1",
        "TicketNumColorOn2", "TicketNumStyle",    "TicketNumPadZero",  "PanelAuto",         "PanelIndividual",
        "PanelOffBuiltin",   "PanelOffUser",      "PanelOn1Builtin",   "PanelOn1User",      "PanelOn2Builtin",
        "PanelOn2User",      "PanelImageOff",     "PanelImageOn1",     "PanelImageOn2",     "DigitBackColor",
        "DigitUnlitColor",   "DigitLitColor",     "InfoStopOrderOn",   "InfoStopOrderCell", "InfoCountFromZero",
        "InfoTicketNumOn",   "InfoTicketNumCell", "InfoRouteNumOn",    "InfoRouteNumCell",  "InfoColumnOn",
        "InfoColumnIndex",   "InfoColumnCell",    "StopNameBackColor", "StopNameForeColor", "StopNameFontMode",
        "StopNameBold",      "NextIsMode",        "NextIsColor",       "NextIsFontMode",    "NextIsBold",
        "RouteSetSound",     "ResetSound",        "StepSoundAlways",   "StepSoundByColumn", "StepSoundSync",
        "StepSoundAsync",    "StepSound",         "StepSoundColumn",   "StepSound1",        "StepSound2",
        "StepSound3",        "PreAnnounceAlways", "PreAnnounceByFlag", "PreAnnounceSync",   "PreAnnounceAsync",
        "PreAnnounceSound",  "PreAnnounceSound1", "PreAnnounceSound2", "PreAnnounceSound3", "UseTicketPreview",
        "TicketPluginPath",  "TicketDateMode0",   "TicketDateMode1",   "TicketDateMode2",   "TicketFixedDate"};
    ASSERT_EQ(kSettingsCatalog.size(), std::size(names));
    std::set<std::string> controls;
    for (std::size_t i = 0; i < kSettingsCatalog.size(); ++i) {
        const SettingRow& r = kSettingsCatalog[i];
        EXPECT_EQ(r.row, static_cast<int>(i) + 1);
        EXPECT_EQ(r.name, names[i]) << r.row;
        // Comparing addresses requires settingRow() to hand back the table's own entry; an equal
        // copy would not pass.
        EXPECT_EQ(&fb::settings::settingRow(r.row), &r);
        // insert() reports false for a control already in the set, so two rows can't share one
        // control.
        EXPECT_TRUE(controls.insert(std::string(r.control)).second) << r.control << " holds two rows";
    }
}

// The sizes the settings file gives for runs of rows follow from the kinds alone.
TEST(SettingsCatalog, KindsGiveTheFileItsSizes) {
    // A colour counts 4 bytes, a text or date 0 because its length isn't fixed, and every other
    // kind 2. Rows 3 to 16, for example, are three colours and eleven others: 3 * 4 + 11 * 2 = 34.
    auto fixedBytes = [](int first, int last) {
        int n = 0;
        for (int r = first; r <= last; ++r) {
            const SettingKind k = fb::settings::settingRow(r).kind;
            n += k == SettingKind::Colour ? 4 : (k == SettingKind::Text || k == SettingKind::Date ? 0 : 2);
        }
        return n;
    };
    EXPECT_EQ(fixedBytes(3, 16), 34);
    EXPECT_EQ(fixedBytes(20, 32), 32);
    EXPECT_EQ(fixedBytes(33, 40), 22);
    EXPECT_EQ(fixedBytes(43, 46), 8);
    EXPECT_EQ(fixedBytes(52, 55), 8);
    EXPECT_EQ(fixedBytes(62, 64), 6);
    // This counts by member type and not by kind, so the fixed date, which is held as a QString,
    // is one of the 17.
    int texts = 0;
    for (const SettingRow& r : kSettingsCatalog) texts += std::holds_alternative<QString SettingsRecord::*>(r.member);
    EXPECT_EQ(texts, 17);
    // 514 fixed bytes in all: the catalog's and 358 of the panel, board, colours and digit formats.
    EXPECT_EQ(fixedBytes(1, 65) + 22 + 8 + 68 + 2 + 300, 514);
}

// Each row reaches a member of its own: changing one row changes no other.
TEST(SettingsCatalog, EveryRowIsItsOwnMember) {
    const SettingsRecord defaults;
    for (const SettingRow& changed : kSettingsCatalog) {
        SettingsRecord s;
        // The member pointer's type differs from row to row, so std::visit picks the right
        // assignment. Every text but the date starts empty, and none starts as "x"; adding 7
        // changes any number, for example -1 to 6. The cast brings the sum back to the member's
        // own type.
        std::visit(
            [&](auto m) {
                using T = std::remove_reference_t<decltype(s.*m)>;
                if constexpr (std::is_same_v<T, QString>)
                    s.*m = QStringLiteral("x");
                else
                    s.*m = static_cast<T>(s.*m + 7);
            },
            changed.member);
        // The comparison of whole records has to notice a change in any single member.
        EXPECT_NE(s, defaults) << changed.name;
        for (const SettingRow& other : kSettingsCatalog) {
            // Two rows sharing a member would both differ from the defaults here, although only
            // the changed row may.
            const bool same = std::visit([&](auto m) { return s.*m == defaults.*m; }, other.member);
            EXPECT_EQ(same, &other != &changed) << changed.name << " / " << other.name;
        }
    }
}

TEST(SettingsCatalog, PagesHoldRunsOfRows) {
    struct Page {
        int first, last;
    };
    // Pages count from 0 and rows from 1. The ranges join without gap or overlap, 2 + 17 + 13 + 8
    // + 19 + 6 = 65 rows, so a row added to one page shifts all the pages after it.
    const Page pages[fb::settings::kOptionPages] = {{1, 2}, {3, 19}, {20, 32}, {33, 40}, {41, 59}, {60, 65}};
    for (int p = 0; p < fb::settings::kOptionPages; ++p) {
        EXPECT_EQ(fb::settings::firstRowOfPage(p), pages[p].first) << p;
        EXPECT_EQ(fb::settings::lastRowOfPage(p), pages[p].last) << p;
    }
}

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
    // -1 stands for no entry chosen, as 0 would already be the first entry of a list.
    EXPECT_EQ(s.NextIsMode, -1);
    EXPECT_EQ(s.NextIsFontMode, -1);
    for (const QString* t : {&s.PanelImageOff, &s.PanelImageOn1, &s.PanelImageOn2, &s.RouteSetSound, &s.ResetSound,
                             &s.StepSound, &s.StepSound1, &s.StepSound2, &s.StepSound3, &s.PreAnnounceSound,
                             &s.PreAnnounceSound1, &s.PreAnnounceSound2, &s.PreAnnounceSound3, &s.TicketPluginPath})
        EXPECT_TRUE(t->isEmpty());
    EXPECT_EQ(s.ticketDateMode(), 0);
    // The starting date is the current day, so the expected text is computed and can't be a
    // constant.
    EXPECT_EQ(s.TicketFixedDate, QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    EXPECT_EQ(s.TicketFixedDate.size(), 10);
}

// The default is given separately because it isn't always the first member: of StepSoundSync and
// StepSoundAsync, the second starts selected.
struct GroupCase {
    std::vector<OptionButton> members;
    OptionButton defaultOn;
};

class OptionGroups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(OptionGroups, ExactlyOneMemberIsSelected) {
    const GroupCase& g = GetParam();
    SettingsRecord s;
    // Any value other than -1 or 0 adds 100, so a stray value can't pass as a selection: -1 beside
    // 1 gives 101, not 1.
    auto selected = [&] {
        int n = 0;
        for (auto m : g.members) n += s.value(m) == -1 ? 1 : (s.value(m) == 0 ? 0 : 100);
        return n;
    };
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(s.value(g.defaultOn), -1);
    // Selecting each member in turn must also clear the one selected before it, whichever place in
    // the group that had.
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

// Two groups are changed and the rest must keep their defaults. The step sound buttons form two
// separate groups, so choosing StepSoundByColumn clears StepSoundAlways but leaves StepSoundAsync
// on.
TEST(OptionGroups, SelectingInOneGroupLeavesTheOthers) {
    SettingsRecord s;
    s.select(O::StepSoundByColumn);
    s.select(O::TicketDateMode2);
    EXPECT_EQ(s.StepSoundAlways, 0);
    EXPECT_EQ(s.StepSoundByColumn, -1);
    EXPECT_EQ(s.StepSoundAsync, -1);
    EXPECT_EQ(s.PreAnnounceAlways, -1);
    EXPECT_EQ(s.ticketDateMode(), 2);
    EXPECT_EQ(s.TicketDateMode0, 0);
}

}  // namespace
