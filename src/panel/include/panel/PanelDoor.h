#pragma once
// The door for programmatic presses. A timetable run or a remote control presses the control
// panel's controls through it exactly as the mouse does: the control's own click, so the same
// handlers, sounds, locks and rules apply, and operatorPressed() tells of it as of a mouse click.
//
// - A control that is disabled or hidden at that moment refuses: the press returns false and
//   nothing happens. So does every control while a modal dialog is open (the options, the version,
//   a message), as the mouse cannot reach the panel then.
// - While one of the program's waits runs (the lamp test of route setting, a synchronous sound, a
//   board update letting events run) a press is put off until the wait has ended, as mouse input
//   is held back; it is never run inside the wait. A put-off press returns true; when its turn
//   comes the control is checked again, and a control unusable by then refuses with pressRefused().

#include "panel/PanelControl.h"

#include <QObject>
#include <QString>

#include <functional>

class QAbstractButton;

namespace fb::base {
class WaitGate;
}  // namespace fb::base

namespace fb::panel {

class ControlPanel;

class PanelDoor : public QObject {
    Q_OBJECT
public:
    PanelDoor(ControlPanel& panel, base::WaitGate& waits, QObject* parent = nullptr);

    // One click on the control (a switch turns over).
    bool press(PanelControl control);
    // A switch (DisplayClear, LateNight) into a state: clicked only when it is in the other one;
    // true when it is usable, whether or not it had to be clicked. False for a control that is no
    // switch.
    bool setSwitch(PanelControl control, bool on);
    // A route and section entered on the keypad as the operator enters them (「系統」, the route's
    // digits, 「区間」, the section's digits, each key with its sound) and its 「リセット」 pressed.
    // route: 1 to 5 digits 0-9; section: 0 to 3 digits (none means section 1). Other texts are
    // refused, as is a keypad that is not usable. ready, when given, is asked just before the first
    // key (once any wait is over): false refuses the entry there, as an unusable keypad does.
    bool enterRoute(const QString& route, const QString& section, std::function<bool()> ready = {});

    // Whether a press would be taken now (no wait running, the control usable).
    bool usable(PanelControl control) const;
    // Whether enterRoute would be taken now: no wait running and the keypad usable.
    bool routeEntryUsable() const;
    // Whether the control takes a press as far as the control itself goes: usable, or usable once
    // the running wait is over (a press now is put off, not refused).
    bool reachable(PanelControl control) const;

signals:
    // A press that was put off found its control unusable when its turn came: the control's object
    // name (the keypad's 「リセット」 for a route entry).
    void pressRefused(const QString& control);

private:
    QAbstractButton* button(PanelControl control) const;
    bool usableNow(const QAbstractButton* b) const;
    bool pressNow(PanelControl control);
    bool setSwitchNow(PanelControl control, bool on);
    bool enterRouteNow(const QString& route, const QString& section, const std::function<bool()>& ready);
    // Runs now, or once the running wait has ended.
    bool whenFree(PanelControl control, std::function<bool()> act);

    ControlPanel& panel_;
    base::WaitGate& waits_;
};

}  // namespace fb::panel
