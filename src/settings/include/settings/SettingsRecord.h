#pragma once
// Every option of the program under its one name. One instance lives for the whole run (owned by
// the composition root); every part reads it at the moment of use, and the options dialog edits it
// in place. The rows, their types and defaults are those of the catalog (SettingsCatalog.h).
//
// Value conventions: check flags hold 0 or 1; option flags hold -1 (selected) or 0; list choices
// are 0-based indexes with -1 for nothing chosen; colours are 0x00BBGGRR.

#include "base/Colour.h"
#include "settings/SettingsCatalog.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

namespace fb::settings {

// The option buttons, in catalog order; exactly one member of each group reads -1.
enum class OptionButton {
#define FB_OPTION_BUTTON(kind, row, member, def, group, page, control) FB_SETTING_IF_OPTION(kind, member, )
    FB_SETTINGS_CATALOG(FB_OPTION_BUTTON)
#undef FB_OPTION_BUTTON
};

struct SettingsRecord {
    // Rows 1 to 65 of the catalog, in catalog order, each at its default.
#define FB_SETTING_MEMBER(kind, row, member, def, group, page, control) FB_SETTING_TYPE_##kind member = def;
    FB_SETTINGS_CATALOG(FB_SETTING_MEMBER)
#undef FB_SETTING_MEMBER

#define FB_SETTING_COUNT(...) +1
    static constexpr int kRowCount = 0 FB_SETTINGS_CATALOG(FB_SETTING_COUNT);
#undef FB_SETTING_COUNT

    // Selects one option button: it reads -1 and the others of its group read 0.
    void select(OptionButton b);
    std::int16_t value(OptionButton b) const;
    bool isSelected(OptionButton b) const { return value(b) != 0; }

    // The selected ticket date mode, 0..2 (0 when the group holds no selection).
    int ticketDateMode() const;

    // Today as "yyyy/mm/dd", the default of the fixed ticket date.
    static QString todayText();

    bool operator==(const SettingsRecord&) const = default;
};

static_assert(SettingsRecord::kRowCount == 65, "the settings file holds 65 catalog rows");

// One row of the catalog as data: what the settings file, the options dialog and the tests walk.
struct SettingRow {
    using Member =
        std::variant<QString SettingsRecord::*, std::int16_t SettingsRecord::*, base::Colour SettingsRecord::*>;

    int row;                // 1..65
    std::string_view name;  // the catalog's name, that of the record's member
    SettingKind kind;
    OptionGroup group;         // None unless an Option row
    int page;                  // the options dialog's page, 0..5
    std::string_view control;  // object name of the dialog's control that holds it
    Member member;
};

inline constexpr std::array<SettingRow, SettingsRecord::kRowCount> kSettingsCatalog = {{
#define FB_SETTING_ROW(kind, row, member, def, group, page, control) \
    {row, #member, SettingKind::kind, OptionGroup::group, page, #control, &SettingsRecord::member},
    FB_SETTINGS_CATALOG(FB_SETTING_ROW)
#undef FB_SETTING_ROW
}};

// Row n (1..65) of the catalog.
constexpr const SettingRow& settingRow(int n) { return kSettingsCatalog[static_cast<std::size_t>(n - 1)]; }

// The row that holds an option button.
constexpr const SettingRow& settingRow(OptionButton b) {
    constexpr int rows[] = {
#define FB_OPTION_ROW(kind, row, member, def, group, page, control) FB_SETTING_IF_OPTION(kind, row, )
        FB_SETTINGS_CATALOG(FB_OPTION_ROW)
#undef FB_OPTION_ROW
    };
    return settingRow(rows[static_cast<std::size_t>(b)]);
}

// The first and last rows held by a page of the options dialog (their rows are contiguous).
constexpr int firstRowOfPage(int page) {
    for (const SettingRow& r : kSettingsCatalog)
        if (r.page == page) return r.row;
    return 0;
}
constexpr int lastRowOfPage(int page) {
    int last = 0;
    for (const SettingRow& r : kSettingsCatalog)
        if (r.page == page) last = r.row;
    return last;
}

namespace catalogcheck {
constexpr bool rowsInOrderAndPagesContiguous() {
    for (std::size_t i = 0; i < kSettingsCatalog.size(); ++i) {
        const SettingRow& r = kSettingsCatalog[i];
        if (r.row != static_cast<int>(i) + 1) return false;
        if (i > 0 && r.page < kSettingsCatalog[i - 1].page) return false;
        if ((r.kind == SettingKind::Option) != (r.group != OptionGroup::None)) return false;
    }
    return true;
}
static_assert(rowsInOrderAndPagesContiguous(), "catalog rows are numbered 1..65 in order, page by page");
}  // namespace catalogcheck

}  // namespace fb::settings
