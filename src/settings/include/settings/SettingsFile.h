#pragma once
// The settings file: every option, the panel and board state, the custom colours and the fifty
// digit formats, back to back in little-endian order with code page 932 texts. This codec is pure;
// SettingsStore (views/SettingsStore.h) moves the values between the file and the windows.

#include "settings/Records.h"
#include "settings/SettingsRecord.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace fb::settings::settingsfile {

struct Contents {
    SettingsRecord settings;                // rows 1-65
    CtrlDataRecord ctrl;                    // row 66
    FormInfoRecord form;                    // row 67
    base::CustomColorTable customColors{};  // row 68
    std::int16_t digitCount = kFareCells;   // row 69, as read; always written as 50
    DigitFormatTable digits{};              // row 70
};

// The longest text a row can hold, in bytes.
inline constexpr int kMaxTextBytes = 0xFFFF;
// The longest file that can hold anything: the fixed part and 17 texts at their longest.
inline constexpr qsizetype kFixedBytes = 514;
inline constexpr int kTextRows = 17;
inline constexpr qsizetype kMaxFileBytes = kFixedBytes + kTextRows * (2 + kMaxTextBytes);

QByteArray encode(const Contents& c);

struct Decoded {
    Contents contents;
    bool complete = false;  // false when the bytes ended before the last row
};
// Rows missing at the end of the bytes (a file cut short) read as 0 and empty; a row that is only
// partly there counts as missing. Never fails.
Decoded decode(const QByteArray& bytes);

// The settings file of this executable: its base name with ".in4", beside it or, for an installed
// copy, in the user's configuration folder (base/InstallLayout.h).
QString defaultPath();

}  // namespace fb::settings::settingsfile
