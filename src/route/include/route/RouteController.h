#pragma once
// Route setting, the board update and stepping. The controller holds the order of things; the
// board and the panel are reached through ports so that the order can be tested without windows.

#include "route/FareTable.h"
#include "route/RouteRules.h"
#include "settings/SettingsRecord.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>

namespace fb {

class MessageSink;

// What a board update hands the ticket drawing.
struct TicketDrawArgs {
    QString pluginPath;
    QString stopName;
    QString dateText;
    QString timeText;  // hh:mm:ss
    std::int32_t routeNumber = 0;
    std::int16_t ticketNumber = 0;
    std::int16_t row = 0;
    std::int16_t companyIndex = -1;
};

// The board window as route operation sees it.
class BoardPort {
public:
    virtual ~BoardPort() = default;
    virtual void setCellValue(int cell, const QVariant& value) = 0;  // Degit(1..50).Value
    virtual void resetCell(int cell, bool lit) = 0;                  // Degit(1..50).ResetDegit
    virtual std::int16_t tsugiwaMode() const = 0;
    virtual void setTsugiwaMode(std::int16_t mode) = 0;
    virtual void setChimei(const QString& text) = 0;
    virtual void stopClock() = 0;          // Timer1 off, TimeDegit(0..1) blank
    virtual void restartClockIfShown() = 0;
};

// The control panel as route operation sees it.
class PanelPort {
public:
    virtual ~PanelPort() = default;
    virtual bool lateNight() const = 0;           // Check2
    virtual std::int16_t companyIndex() const = 0;  // Combo1
    virtual void setSteppingEnabled() = 0;        // Command2(0), Command2(1), Check1
    // Display clear: locked disables the entry panels, stepping buttons, tape group and scroll
    // group; unlocked enables them, the tape group only when tapeEnabled.
    virtual void setLocked(bool locked, bool tapeEnabled) = 0;
    virtual void clearPreview() = 0;
    virtual void drawPreview(const TicketDrawArgs& args) = 0;
};

struct RouteServices {
    std::function<void(const QString& path, const QString& channel, bool sync)> playSound;
    std::function<void(const QString& folder, const QString& routeNumber)> loadTape;
    std::function<bool()> tapeAvailable;
    std::function<void(int ms)> wait;     // keeps windows painting, holds operator input back
    std::function<void()> flushEvents;    // lets pending window events run once
    std::function<QDateTime()> now;
};

class RouteController {
public:
    static constexpr int kLampTestMs = 3000;

    RouteController(FareTable& fares, const SettingsRecord& settings, BoardPort& board, PanelPort& panel,
                    MessageSink& messages, RouteServices services);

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

    // Sounds of the entry controls.
    void keypadPressed(int key);   // plays the reset sound, then moves the keypad
    void routeListClicked();       // List2
    void sectionListClicked();     // List3

    Keypad& keypad() { return keypad_; }
    const QString& HeldTicketDate() const { return heldTicketDate_; }
    std::int16_t SavedNextIsMode() const { return savedNextIsMode_; }
    bool routeSet() const { return routeSet_; }

private:
    void play(const QString& path, const QString& channel, bool sync);

    FareTable& fares_;
    const SettingsRecord& settings_;
    BoardPort& board_;
    PanelPort& panel_;
    MessageSink& messages_;
    RouteServices services_;
    Keypad keypad_;
    QString heldTicketDate_;
    std::int16_t savedNextIsMode_ = 0;
    bool routeSet_ = false;
    bool displayCleared_ = false;
};

}  // namespace fb
