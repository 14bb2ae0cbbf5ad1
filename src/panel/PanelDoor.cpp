/*
 * Presses the panel's buttons from code by looking each one up by object name and calling its
 * click(). The public calls first reject bad arguments, then pass the work to whenFree, which runs
 * it at once or queues it on the wait gate. The Now methods do the clicking and test the control
 * themselves, so a queued press is judged by the panel's state when it runs, not when it was asked
 * for.
 */
#include "panel/PanelDoor.h"

#include "base/Wait.h"
#include "panel/ControlPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>

#include <functional>

namespace fb::panel {

namespace {

// An empty text passes, which enterRoute needs for an absent section; it tests for an empty route
// itself.
bool digitsOnly(const QString& text) {
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

PanelDoor::PanelDoor(ControlPanel& panel, base::WaitGate& waits, QObject* parent)
    : QObject(parent), panel_(panel), waits_(waits) {}

QAbstractButton* PanelDoor::button(PanelControl control) const {
    // Null when the named widget is not a button. The digit lists are list widgets, so a press of
    // one ends in refusal.
    return panel_.findChild<QAbstractButton*>(controlName(control));
}

bool PanelDoor::usableNow(const QAbstractButton* b) const {
    // Disabled counts the control's frames and the panel window itself (a locked panel).
    return b && b->isEnabled() && b->isVisibleTo(&panel_) && !QApplication::activeModalWidget();
}

bool PanelDoor::usable(PanelControl control) const { return !waits_.busy() && usableNow(button(control)); }

bool PanelDoor::reachable(PanelControl control) const { return usableNow(button(control)); }

bool PanelDoor::routeEntryUsable() const {
    return !waits_.busy() && usableNow(button(PanelControl::KeypadReset)) && usableNow(button(PanelControl::KeyRoute));
}

bool PanelDoor::whenFree(PanelControl control, std::function<bool()> act) {
    if (!waits_.busy()) return act();
    QPointer<PanelDoor> self(this);
    // act holds a bare pointer to this door, so self must be tested before act is called. A false
    // result can no longer reach the caller and becomes pressRefused.
    waits_.whenIdle([self, control, act = std::move(act)] {
        if (self && !act()) emit self->pressRefused(controlName(control));
    });
    return true;
}

bool PanelDoor::press(PanelControl control) {
    return whenFree(control, [this, control] { return pressNow(control); });
}

bool PanelDoor::pressNow(PanelControl control) {
    QAbstractButton* b = button(control);
    if (!usableNow(b)) return false;
    b->click();
    return true;
}

bool PanelDoor::setSwitch(PanelControl control, bool on) {
    if (!isSwitch(control)) return false;
    return whenFree(control, [this, control, on] { return setSwitchNow(control, on); });
}

bool PanelDoor::setSwitchNow(PanelControl control, bool on) {
    QAbstractButton* b = button(control);
    if (!usableNow(b)) return false;
    // click() turns the switch over, so it must be skipped when the state already fits;
    // setChecked() would not emit clicked().
    if (b->isChecked() != on) b->click();
    return true;
}

bool PanelDoor::enterRoute(const QString& route, const QString& section, std::function<bool()> ready) {
    if (route.isEmpty() || route.size() > 5 || !digitsOnly(route)) return false;
    if (section.size() > 3 || !digitsOnly(section)) return false;
    return whenFree(PanelControl::KeypadReset,
                    [this, route, section, ready = std::move(ready)] { return enterRouteNow(route, section, ready); });
}

bool PanelDoor::enterRouteNow(const QString& route, const QString& section, const std::function<bool()>& ready) {
    // The keys and the reset share the keypad's frame: usable together or not at all.
    QAbstractButton* reset = button(PanelControl::KeypadReset);
    if (!usableNow(reset) || !usableNow(button(PanelControl::KeyRoute))) return false;
    if (ready && !ready()) return false;
    auto key = [this](PanelControl k) { button(k)->click(); };
    // The dereference relies on enterRoute having let through only 0 to 9.
    auto digit = [&key](QChar c) { key(*keypadKey(c.digitValue())); };
    key(PanelControl::KeyRoute);
    // Route "25" with no section clicks KeyRoute, Key2, Key5, KeySection and then KeypadReset.
    for (QChar c : route) digit(c);
    key(PanelControl::KeySection);
    for (QChar c : section) digit(c);
    reset->click();
    return true;
}

}  // namespace fb::panel
