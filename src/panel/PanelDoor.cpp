#include "panel/PanelDoor.h"

#include "base/Wait.h"
#include "panel/ControlPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>

#include <functional>

namespace fb::panel {

namespace {

const QString kKey = QStringLiteral("CommandButton1_%1");
const QString kKeypadReset = QStringLiteral("Command1_1");
constexpr int kRouteKey = 10;    // 「系統」
constexpr int kSectionKey = 11;  // 「区間」

bool digitsOnly(const QString& text) {
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

QString controlName(PanelControl control) {
    switch (control) {
    case PanelControl::StepBack: return QStringLiteral("Command2_0");
    case PanelControl::StepForward: return QStringLiteral("Command2_1");
    case PanelControl::TapeBack: return QStringLiteral("cmdTapeBack");
    case PanelControl::TapeNext: return QStringLiteral("cmdTapeNext");
    case PanelControl::TapeStop: return QStringLiteral("cmdTapeStop");
    case PanelControl::DisplayClear: return QStringLiteral("Check1");
    case PanelControl::LateNight: return QStringLiteral("Check2");
    }
    return {};
}

PanelDoor::PanelDoor(ControlPanel& panel, platform::WaitGate& waits, QObject* parent)
    : QObject(parent), panel_(panel), waits_(waits) {}

QAbstractButton* PanelDoor::button(const QString& name) const { return panel_.findChild<QAbstractButton*>(name); }

bool PanelDoor::usableNow(const QAbstractButton* b) const {
    // Disabled counts the control's frames and the panel window itself (a locked panel).
    return b && b->isEnabled() && b->isVisibleTo(&panel_) && !QApplication::activeModalWidget();
}

bool PanelDoor::usable(PanelControl control) const {
    return !waits_.busy() && usableNow(button(controlName(control)));
}

bool PanelDoor::routeEntryUsable() const {
    return !waits_.busy() && usableNow(button(kKeypadReset)) && usableNow(button(kKey.arg(kRouteKey)));
}

bool PanelDoor::whenFree(const QString& control, std::function<bool()> act) {
    if (!waits_.busy()) return act();
    QPointer<PanelDoor> self(this);
    waits_.whenIdle([self, control, act = std::move(act)] {
        if (self && !act()) emit self->pressRefused(control);
    });
    return true;
}

bool PanelDoor::press(PanelControl control) {
    return whenFree(controlName(control), [this, control] { return pressNow(control); });
}

bool PanelDoor::pressNow(PanelControl control) {
    QAbstractButton* b = button(controlName(control));
    if (!usableNow(b)) return false;
    b->click();
    return true;
}

bool PanelDoor::setSwitch(PanelControl control, bool on) {
    if (control != PanelControl::DisplayClear && control != PanelControl::LateNight) return false;
    return whenFree(controlName(control), [this, control, on] { return setSwitchNow(control, on); });
}

bool PanelDoor::setSwitchNow(PanelControl control, bool on) {
    QAbstractButton* b = button(controlName(control));
    if (!usableNow(b)) return false;
    if (b->isChecked() != on) b->click();
    return true;
}

bool PanelDoor::enterRoute(const QString& route, const QString& section, std::function<bool()> ready) {
    if (route.isEmpty() || route.size() > 5 || !digitsOnly(route)) return false;
    if (section.size() > 3 || !digitsOnly(section)) return false;
    return whenFree(kKeypadReset, [this, route, section, ready = std::move(ready)] {
        return enterRouteNow(route, section, ready);
    });
}

bool PanelDoor::enterRouteNow(const QString& route, const QString& section, const std::function<bool()>& ready) {
    // The keys and the reset share the keypad's frame: usable together or not at all.
    QAbstractButton* reset = button(kKeypadReset);
    if (!usableNow(reset) || !usableNow(button(kKey.arg(kRouteKey)))) return false;
    if (ready && !ready()) return false;
    auto key = [this](int k) { button(kKey.arg(k))->click(); };
    key(kRouteKey);
    for (QChar c : route) key(c.digitValue());
    key(kSectionKey);
    for (QChar c : section) key(c.digitValue());
    reset->click();
    return true;
}

}  // namespace fb::panel
