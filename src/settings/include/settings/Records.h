#pragma once
// Window and panel state kept between runs in the settings file, beside the catalog.

#include "base/Twips.h"
#include "settings/SettingsRecord.h"

#include <array>
#include <cstdint>

namespace fb::settings {

// Control-panel state; 22 bytes in the settings file, fields in this order.
struct CtrlDataRecord {
    std::int16_t EntryPanel = 0;
    std::int32_t ScrollSpeed = 0;     // HScroll1(0)
    std::int32_t ScrollInterval = 0;  // HScroll1(1)
    std::int16_t LateNightFare = 0;   // Check2, 0 or 1
    std::int16_t PreviewOpen = 0;     // Check4, 0 or 1
    std::int32_t PanelLeft = 0;       // twips
    std::int32_t PanelTop = 0;        // twips
    bool operator==(const CtrlDataRecord&) const = default;
};

// Board window position in twips; 8 bytes in the settings file.
struct FormInfoRecord {
    std::int32_t BoardLeft = 0;
    std::int32_t BoardTop = 0;
    bool operator==(const FormInfoRecord&) const = default;
};

// The digit format of one fare cell; 6 bytes in the settings file.
struct DigitFormat {
    std::int16_t Shift = 0;
    std::int16_t ZeroMode = 0;
    std::int16_t FillZero = 0;
    bool operator==(const DigitFormat&) const = default;
};

inline constexpr int kFareCells = 50;
using DigitFormatTable = std::array<DigitFormat, kFareCells>;

// The control panel's client area and outer widths (preview closed and open), in twips: where the
// stored panel position puts it.
inline constexpr int kPanelClientWidthTwips = 5295;
inline constexpr int kPanelClientHeightTwips = 2595;
inline constexpr int kPanelClosedWidthTwips = 5385;
inline constexpr int kPanelOpenWidthTwips = 9000;

}  // namespace fb::settings
