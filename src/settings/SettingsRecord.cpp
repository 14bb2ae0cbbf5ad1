#include "settings/SettingsRecord.h"

#include <QDate>

namespace fb::settings {
namespace {

std::int16_t SettingsRecord::*flagOf(const SettingRow& r) { return std::get<std::int16_t SettingsRecord::*>(r.member); }

}  // namespace

std::int16_t SettingsRecord::value(OptionButton b) const { return this->*flagOf(settingRow(b)); }

void SettingsRecord::select(OptionButton b) {
    const SettingRow& chosen = settingRow(b);
    // The chosen row is cleared here too, so its -1 must be written after the loop.
    for (const SettingRow& r : kSettingsCatalog)
        if (r.group == chosen.group) this->*flagOf(r) = 0;
    this->*flagOf(chosen) = -1;
}

int SettingsRecord::ticketDateMode() const {
    const OptionButton modes[] = {OptionButton::TicketDateMode0, OptionButton::TicketDateMode1,
                                  OptionButton::TicketDateMode2};
    for (int i = 0; i < 3; ++i)
        if (isSelected(modes[i])) return i;
    // Reached when no mode is selected, as after decoding a file cut short before these rows.
    return 0;
}

QString SettingsRecord::todayText() { return QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")); }

}  // namespace fb::settings
