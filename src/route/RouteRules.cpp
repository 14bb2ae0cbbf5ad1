/*
 * Works out what route setting, the board update and stepping should show or play, without
 * touching a view. Results go back as values, cell writes or a sound name for the caller to apply;
 * only Keypad and stepPosition change state, namely the typed digits and FarePos. Settings select
 * the case in the date, cell and sound rules.
 */
#include "route/RouteRules.h"

#include <algorithm>

namespace fb::route {

// Clamped before the cast, so the value fits 16 bits: "12" gives 12, an empty text 1 and "450"
// 300.
std::int16_t sectionFromText(const QString& text) {
    return static_cast<std::int16_t>(std::clamp<qlonglong>(leadingNumber(text, kMaxSection), 1, kMaxSection));
}

QString ticketDateOf(const QDate& day) { return day.toString(QStringLiteral("MM-dd-yyyy")); }

QString heldTicketDate(const settings::SettingsRecord& s, const QDate& today) {
    return s.ticketDateMode() == 2 ? s.TicketFixedDate : ticketDateOf(today);
}

QString ticketDateText(const settings::SettingsRecord& s, const QDate& today, const QString& held) {
    switch (s.ticketDateMode()) {
    case 1: return held;
    case 2: return s.TicketFixedDate;
    // Mode 0 and any value other than 1 or 2 follow the calendar, so the date changes at midnight.
    default: return ticketDateOf(today);
    }
}

QString ticketTimeText(const QTime& now) { return now.toString(QStringLiteral("HH:mm:ss")); }

std::int16_t lateNightFare(std::int16_t fare, bool lateNight) {
    if (!lateNight || fare == -1) return fare;
    // Doubled as int because 16 bits may not hold it: 20000 becomes 40000 and is clamped to 32767.
    const int d = 2 * static_cast<int>(fare);
    return static_cast<std::int16_t>(std::clamp(d, -32768, 32767));
}

// Fares come first, so an information digit that shares a cell with a fare is written later and
// replaces it. A StartSection above 50 yields no fares.
std::vector<CellWrite> fareCellWrites(const FareTable& fares, int n, const settings::SettingsRecord& s,
                                      bool lateNight) {
    std::vector<CellWrite> out;
    const FareRow& row = fares.FareRows(n);  // an empty row outside the table
    for (int t = std::max<int>(1, fares.StartSection); t <= settings::kFareCells; ++t)
        out.push_back({t, QVariant(static_cast<int>(lateNightFare(row.Columns(t), lateNight)))});
    // A cell choice names cell index + 1; no choice (or a stray value) names no cell.
    auto put = [&out](std::int16_t cellIndex, QVariant v) {
        const int cell = cellIndex + 1;
        if (cell >= 1 && cell <= settings::kFareCells) out.push_back({cell, std::move(v)});
    };
    if (s.InfoStopOrderOn) put(s.InfoStopOrderCell, QVariant(s.InfoCountFromZero ? n - 1 : n));
    if (s.InfoTicketNumOn) put(s.InfoTicketNumCell, QVariant(static_cast<int>(row.TicketNumber)));
    if (s.InfoRouteNumOn) put(s.InfoRouteNumCell, QVariant(fares.RouteText));
    // The index counts from 0 and Columns() from 1. Unlike a fare, this value is not doubled at
    // late night.
    if (s.InfoColumnOn) put(s.InfoColumnCell, QVariant(static_cast<int>(row.Columns(s.InfoColumnIndex + 1))));
    return out;
}

void Keypad::press(int key) {
    if (key >= 0 && key <= 9) {
        QString& target = KeypadTarget == -1 ? routeDisplay : sectionDisplay;
        const int limit = KeypadTarget == -1 ? kMaxRouteDigits : kMaxSectionDigits;
        // A full display drops further digits: keys 10, 1, 2, 3, 4, 5, 6 leave 12345 as the route.
        if (target.size() < limit) target.append(QChar(u'0' + key));
    } else if (key == 10) {
        KeypadTarget = -1;
        routeDisplay.clear();
    } else if (key == 11) {
        KeypadTarget = 0;
        sectionDisplay.clear();
    }
}

StepOutcome stepPosition(FareTable& fares, int index, const settings::SettingsRecord& s) {
    StepOutcome o;
    // Never past the rows actually held, whatever count the last file declared.
    const int last = std::min<int>(fares.FareCount, fares.loadedRows()) - 1;
    if (index == 0) {
        if (fares.FarePos <= 0) return o;
        --fares.FarePos;
    } else if (index == 1) {
        // With 12 rows declared and 10 loaded, last is 9, the position of row 10. An empty table
        // gives -1, so nothing moves.
        if (fares.FarePos >= last) return o;
        ++fares.FarePos;
    } else {
        return o;
    }
    o.moved = true;
    o.synchronous = s.StepSoundSync != 0;
    if (s.StepSoundAlways != 0) {
        o.sound = s.StepSound;
    } else if (s.StepSoundByColumn != 0) {
        // FarePos has moved by now, so the column is read from the row arrived at. Values other
        // than 1 to 3 leave the sound empty.
        switch (fares.FareRows(fares.FarePos + 1).Columns(s.StepSoundColumn + 1)) {
        case 1: o.sound = s.StepSound1; break;
        case 2: o.sound = s.StepSound2; break;
        case 3: o.sound = s.StepSound3; break;
        default: break;
        }
    }
    return o;
}

}  // namespace fb::route
