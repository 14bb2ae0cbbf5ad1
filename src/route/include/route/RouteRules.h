#pragma once
// The rules of route setting, the board update and stepping, free of windows.

#include "route/FareTable.h"
#include "settings/Records.h"
#include "settings/SettingsRecord.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace fb::route {

inline constexpr int kMaxRouteDigits = 5;
inline constexpr int kMaxSectionDigits = 3;
inline constexpr int kMaxSection = 300;

// The section entered as text: its numeric value, 0 (or empty) becoming 1 and anything above 300
// becoming 300.
std::int16_t sectionFromText(const QString& text);

// The date as the ticket shows it for modes 0 and 1: mm-dd-yyyy.
QString ticketDateOf(const QDate& day);

// The date captured at route setting: today for modes 0 and 1, the fixed date for mode 2.
QString heldTicketDate(const settings::SettingsRecord& s, const QDate& today);

// The date text given to the ticket drawing: 0 today, 1 the held date, 2 the fixed date.
QString ticketDateText(const settings::SettingsRecord& s, const QDate& today, const QString& held);

// The time given to the ticket drawing: hh:mm:ss on the 24-hour clock.
QString ticketTimeText(const QTime& now);

// A fare as the late-night switch shows it: -1 stays, anything else doubles; a double outside 16
// bits shows the nearest 16-bit value instead of failing.
std::int16_t lateNightFare(std::int16_t fare, bool lateNight);

// One write into a fare cell: a number, or (the route information) a text.
struct CellWrite {
    int cell = 0;  // 1..50
    QVariant value;
    bool operator==(const CellWrite&) const = default;
};

// The writes of one board update for row n, in order: fares from StartSection to 50, then the
// information digits. Cells outside 1..50 and rows outside the table are never addressed.
std::vector<CellWrite> fareCellWrites(const FareTable& fares, int n, const settings::SettingsRecord& s, bool lateNight);

// The keypad: digits go to the section display until 「系統」 is pressed.
class Keypad {
public:
    // Keys 0..9 are digits, 10 「系統」, 11 「区間」; any other key does nothing.
    void press(int key);
    std::int16_t KeypadTarget = 0;  // -1 route display, 0 section display
    QString routeDisplay;
    QString sectionDisplay;
};

// The step of the position by the stepping buttons: index 0 back, 1 forward.
struct StepOutcome {
    bool moved = false;
    QString sound;  // empty: no sound
    bool synchronous = false;
};
StepOutcome stepPosition(FareTable& fares, int index, const settings::SettingsRecord& s);

}  // namespace fb::route
