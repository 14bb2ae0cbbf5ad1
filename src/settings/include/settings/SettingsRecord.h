#pragma once
// Every option of the program under its one name. One instance lives for the whole run (owned by
// the composition root); every part reads it at the moment of use, and the options dialog edits it
// in place.
//
// Value conventions: check flags hold 0 or 1; option flags hold -1 (selected) or 0; list choices
// are 0-based indexes with -1 for nothing chosen; colours are 0x00BBGGRR.

#include "base/Colour.h"

#include <QString>

#include <array>
#include <cstdint>

namespace fb {


// The option-button groups: exactly one member of each reads -1.
enum class OptionButton {
    PanelAuto, PanelIndividual,
    PanelOffBuiltin, PanelOffUser,
    PanelOn1Builtin, PanelOn1User,
    PanelOn2Builtin, PanelOn2User,
    StepSoundAlways, StepSoundByColumn,
    StepSoundSync, StepSoundAsync,
    PreAnnounceAlways, PreAnnounceByFlag,
    PreAnnounceSync, PreAnnounceAsync,
    TicketDateMode0, TicketDateMode1, TicketDateMode2,
};

struct SettingsRecord {
    // Rows 1 to 65 of the catalog, in catalog order.
    QString FareDataDir;                       // 1
    QString AnnounceDataDir;                   // 2
    std::int16_t AutoTicketNumbers = 0;        // 3
    Colour TicketNumColorOff = 0x00FFFFFF;     // 4
    Colour TicketNumColorOn1 = 0x00C0FFC0;     // 5
    Colour TicketNumColorOn2 = 0x00C0FFC0;     // 6
    std::int16_t TicketNumStyle = 0;           // 7
    std::int16_t TicketNumPadZero = 0;         // 8
    std::int16_t PanelAuto = -1;               // 9
    std::int16_t PanelIndividual = 0;          // 10
    std::int16_t PanelOffBuiltin = -1;         // 11
    std::int16_t PanelOffUser = 0;             // 12
    std::int16_t PanelOn1Builtin = -1;         // 13
    std::int16_t PanelOn1User = 0;             // 14
    std::int16_t PanelOn2Builtin = -1;         // 15
    std::int16_t PanelOn2User = 0;             // 16
    QString PanelImageOff;                     // 17
    QString PanelImageOn1;                     // 18
    QString PanelImageOn2;                     // 19
    Colour DigitBackColor = 0x00808080;        // 20
    Colour DigitUnlitColor = 0x00969696;       // 21
    Colour DigitLitColor = 0x0072D2F8;         // 22
    std::int16_t InfoStopOrderOn = 0;          // 23
    std::int16_t InfoStopOrderCell = 0;        // 24
    std::int16_t InfoCountFromZero = 0;        // 25
    std::int16_t InfoTicketNumOn = 0;          // 26
    std::int16_t InfoTicketNumCell = 0;        // 27
    std::int16_t InfoRouteNumOn = 0;           // 28
    std::int16_t InfoRouteNumCell = 0;         // 29
    std::int16_t InfoColumnOn = 0;             // 30
    std::int16_t InfoColumnIndex = 0;          // 31
    std::int16_t InfoColumnCell = 0;           // 32
    Colour StopNameBackColor = 0x00808080;     // 33
    Colour StopNameForeColor = 0x0000FFFF;     // 34
    std::int16_t StopNameFontMode = -1;        // 35
    std::int16_t StopNameBold = 0;             // 36
    std::int16_t NextIsMode = -1;              // 37
    Colour NextIsColor = 0x0000FFFF;           // 38
    std::int16_t NextIsFontMode = -1;          // 39
    std::int16_t NextIsBold = 0;               // 40
    QString RouteSetSound;                     // 41
    QString ResetSound;                        // 42
    std::int16_t StepSoundAlways = -1;         // 43
    std::int16_t StepSoundByColumn = 0;        // 44
    std::int16_t StepSoundSync = 0;            // 45
    std::int16_t StepSoundAsync = -1;          // 46
    QString StepSound;                         // 47
    std::int16_t StepSoundColumn = 0;          // 48
    QString StepSound1;                        // 49
    QString StepSound2;                        // 50
    QString StepSound3;                        // 51
    std::int16_t PreAnnounceAlways = -1;       // 52
    std::int16_t PreAnnounceByFlag = 0;        // 53
    std::int16_t PreAnnounceSync = -1;         // 54
    std::int16_t PreAnnounceAsync = 0;         // 55
    QString PreAnnounceSound;                  // 56
    QString PreAnnounceSound1;                 // 57
    QString PreAnnounceSound2;                 // 58
    QString PreAnnounceSound3;                 // 59
    std::int16_t UseTicketPreview = 0;         // 60
    QString TicketPluginPath;                  // 61
    std::array<std::int16_t, 3> TicketDateMode{-1, 0, 0};  // 62-64: modes 0, 1, 2
    QString TicketFixedDate = todayText();     // 65

    static constexpr int kRowCount = 65;

    // Selects one option button: it reads -1 and the others of its group read 0.
    void select(OptionButton b);
    std::int16_t value(OptionButton b) const;
    bool isSelected(OptionButton b) const { return value(b) != 0; }

    // The selected ticket date mode, 0..2 (0 when the group holds no selection).
    int ticketDateMode() const;

    // Today as "yyyy/mm/dd", the default of the fixed ticket date.
    static QString todayText();

    bool operator==(const SettingsRecord&) const = default;

private:
    std::int16_t& ref(OptionButton b);
};

}  // namespace fb
