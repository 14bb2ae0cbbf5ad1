#pragma once
// Route setting, the board update and stepping. The controller holds the order of things; the
// board, the panel, the tape, the sound and the waits are reached through interfaces, so that the
// order can be tested without windows.

#include "route/FareTable.h"
#include "route/RouteRules.h"
#include "settings/SettingsRecord.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

namespace fb::base {
class Waits;
class MessageSink;
class SoundPlayer;
}  // namespace fb::base

namespace fb::views {
class BoardView;
class PanelView;
}  // namespace fb::views

namespace fb::route {

class TapeControl;

class RouteController : public QObject {
    Q_OBJECT
public:
    static constexpr int kLampTestMs = 3000;
    using Clock = std::function<QDateTime()>;

    RouteController(FareTable& fares, const settings::SettingsRecord& settings, views::BoardView& board,
                    views::PanelView& panel, TapeControl& tape, base::SoundPlayer& sound, base::Waits& waits,
                    base::MessageSink& messages, QObject* parent = nullptr);

    // The time of day for the ticket's date and time; the system clock unless a test sets one.
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // 「リセット」 with the entered route and section texts. False when loading refused the route.
    bool setRoute(const QString& routeText, const QString& sectionText);

    void DispData(int n);

    // Command2: index 0 back, 1 forward.
    void step(int index);

    // Check1.
    void setDisplayClear(bool set);

    // After the options dialog: the current stop's name restarts under the options just set;
    // blank before a route or while the display is cleared.
    void showCurrentStop();

    // The keypad and the digit lists: each plays its sound; a key then moves the keypad and the
    // panel shows its displays.
    void keypadPressed(int key);
    void routeListClicked();    // List2
    void sectionListClicked();  // List3

    const Keypad& keypad() const { return keypad_; }
    const QString& HeldTicketDate() const { return heldTicketDate_; }
    std::int16_t SavedNextIsMode() const { return savedNextIsMode_; }
    bool routeSet() const { return routeSet_; }

signals:
    // A route was set or the position moved: route, section and row of the fare table changed.
    void positionChanged();

private:
    // The stop name of row n as the next stop; the first row of the data without 「次は」.
    void showStopOf(int n);
    QDateTime now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

    FareTable& fares_;
    const settings::SettingsRecord& settings_;
    views::BoardView& board_;
    views::PanelView& panel_;
    TapeControl& tape_;
    base::SoundPlayer& sound_;
    base::Waits& waits_;
    base::MessageSink& messages_;
    Clock clock_;
    Keypad keypad_;
    QString heldTicketDate_;
    std::int16_t savedNextIsMode_ = 0;
    bool routeSet_ = false;
    bool displayCleared_ = false;
};

}  // namespace fb::route
