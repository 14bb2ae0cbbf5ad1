#include "settings/SettingsRecord.h"

#include <QDate>

#include <initializer_list>

namespace fb {
namespace {


// Each button with the group it belongs to.
const std::initializer_list<OptionButton>& groupOf(OptionButton b) {
    using O = OptionButton;
    static const std::initializer_list<OptionButton> panel = {O::PanelAuto, O::PanelIndividual};
    static const std::initializer_list<OptionButton> off = {O::PanelOffBuiltin, O::PanelOffUser};
    static const std::initializer_list<OptionButton> on1 = {O::PanelOn1Builtin, O::PanelOn1User};
    static const std::initializer_list<OptionButton> on2 = {O::PanelOn2Builtin, O::PanelOn2User};
    static const std::initializer_list<OptionButton> stepKind = {O::StepSoundAlways, O::StepSoundByColumn};
    static const std::initializer_list<OptionButton> stepSync = {O::StepSoundSync, O::StepSoundAsync};
    static const std::initializer_list<OptionButton> preKind = {O::PreAnnounceAlways, O::PreAnnounceByFlag};
    static const std::initializer_list<OptionButton> preSync = {O::PreAnnounceSync, O::PreAnnounceAsync};
    static const std::initializer_list<OptionButton> date = {O::TicketDateMode0, O::TicketDateMode1,
                                                             O::TicketDateMode2};
    switch (b) {
    case O::PanelAuto: case O::PanelIndividual: return panel;
    case O::PanelOffBuiltin: case O::PanelOffUser: return off;
    case O::PanelOn1Builtin: case O::PanelOn1User: return on1;
    case O::PanelOn2Builtin: case O::PanelOn2User: return on2;
    case O::StepSoundAlways: case O::StepSoundByColumn: return stepKind;
    case O::StepSoundSync: case O::StepSoundAsync: return stepSync;
    case O::PreAnnounceAlways: case O::PreAnnounceByFlag: return preKind;
    case O::PreAnnounceSync: case O::PreAnnounceAsync: return preSync;
    case O::TicketDateMode0: case O::TicketDateMode1: case O::TicketDateMode2: return date;
    }
    return date;
}

}  // namespace

std::int16_t& SettingsRecord::ref(OptionButton b) {
    using O = OptionButton;
    switch (b) {
    case O::PanelAuto: return PanelAuto;
    case O::PanelIndividual: return PanelIndividual;
    case O::PanelOffBuiltin: return PanelOffBuiltin;
    case O::PanelOffUser: return PanelOffUser;
    case O::PanelOn1Builtin: return PanelOn1Builtin;
    case O::PanelOn1User: return PanelOn1User;
    case O::PanelOn2Builtin: return PanelOn2Builtin;
    case O::PanelOn2User: return PanelOn2User;
    case O::StepSoundAlways: return StepSoundAlways;
    case O::StepSoundByColumn: return StepSoundByColumn;
    case O::StepSoundSync: return StepSoundSync;
    case O::StepSoundAsync: return StepSoundAsync;
    case O::PreAnnounceAlways: return PreAnnounceAlways;
    case O::PreAnnounceByFlag: return PreAnnounceByFlag;
    case O::PreAnnounceSync: return PreAnnounceSync;
    case O::PreAnnounceAsync: return PreAnnounceAsync;
    case O::TicketDateMode0: return TicketDateMode[0];
    case O::TicketDateMode1: return TicketDateMode[1];
    case O::TicketDateMode2: return TicketDateMode[2];
    }
    return TicketDateMode[0];
}

std::int16_t SettingsRecord::value(OptionButton b) const { return const_cast<SettingsRecord*>(this)->ref(b); }

void SettingsRecord::select(OptionButton b) {
    for (OptionButton m : groupOf(b)) ref(m) = 0;
    ref(b) = -1;
}

int SettingsRecord::ticketDateMode() const {
    for (int i = 0; i < 3; ++i)
        if (TicketDateMode[static_cast<size_t>(i)] != 0) return i;
    return 0;
}

QString SettingsRecord::todayText() { return QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")); }

}  // namespace fb
