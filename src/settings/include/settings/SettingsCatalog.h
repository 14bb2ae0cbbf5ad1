#pragma once
// The catalog of options: one line per row, in catalog order, which is also the order of the
// settings file. Everything about a row comes from its line: the record's member, its type and
// default (SettingsRecord.h), its place in the settings file (SettingsFile.cpp), and the control
// of the options dialog that holds it, on which page (options/OptionsDialog.h).
//
// FB_SETTINGS_CATALOG(ROW) calls ROW(kind, row, member, default, group, page, control) for each row:
//   kind     Text; Date, a text whose default is the day of the start; Check, 0 or 1; Option, -1
//            (selected) or 0; Index, a 0-based list choice, -1 for none; Colour, 0x00BBGGRR
//   group    the option-button group of an Option row, of which exactly one reads -1; None otherwise
//   page     the page of the options dialog that holds the row's control
//   control  the object name of that control

#define FB_SETTINGS_CATALOG(ROW)                                                      \
    /*  kind    row member              default      group            page control */ \
    ROW(Text, 1, FareDataDir, {}, None, 0, Text2_0)                                   \
    ROW(Text, 2, AnnounceDataDir, {}, None, 0, Text2_1)                               \
    ROW(Check, 3, AutoTicketNumbers, 0, None, 1, Check1)                              \
    ROW(Colour, 4, TicketNumColorOff, 0x00FFFFFF, None, 1, Command5_0)                \
    ROW(Colour, 5, TicketNumColorOn1, 0x00C0FFC0, None, 1, Command5_1)                \
    ROW(Colour, 6, TicketNumColorOn2, 0x00C0FFC0, None, 1, Command5_2)                \
    ROW(Index, 7, TicketNumStyle, 0, None, 1, Combo2)                                 \
    ROW(Check, 8, TicketNumPadZero, 0, None, 1, Check2)                               \
    ROW(Option, 9, PanelAuto, -1, Panel, 1, Option3_0)                                \
    ROW(Option, 10, PanelIndividual, 0, Panel, 1, Option3_1)                          \
    ROW(Option, 11, PanelOffBuiltin, -1, PanelOff, 1, Option3_7)                      \
    ROW(Option, 12, PanelOffUser, 0, PanelOff, 1, Option3_6)                          \
    ROW(Option, 13, PanelOn1Builtin, -1, PanelOn1, 1, Option3_3)                      \
    ROW(Option, 14, PanelOn1User, 0, PanelOn1, 1, Option3_2)                          \
    ROW(Option, 15, PanelOn2Builtin, -1, PanelOn2, 1, Option3_4)                      \
    ROW(Option, 16, PanelOn2User, 0, PanelOn2, 1, Option3_5)                          \
    ROW(Text, 17, PanelImageOff, {}, None, 1, txtSelectPanel_0)                       \
    ROW(Text, 18, PanelImageOn1, {}, None, 1, txtSelectPanel_1)                       \
    ROW(Text, 19, PanelImageOn2, {}, None, 1, txtSelectPanel_2)                       \
    ROW(Colour, 20, DigitBackColor, 0x00808080, None, 2, Command8_0)                  \
    ROW(Colour, 21, DigitUnlitColor, 0x00969696, None, 2, Command8_1)                 \
    ROW(Colour, 22, DigitLitColor, 0x0072D2F8, None, 2, Command8_2)                   \
    ROW(Check, 23, InfoStopOrderOn, 0, None, 2, Check3_0)                             \
    ROW(Index, 24, InfoStopOrderCell, 0, None, 2, Combo4_0)                           \
    ROW(Check, 25, InfoCountFromZero, 0, None, 2, Check3_4)                           \
    ROW(Check, 26, InfoTicketNumOn, 0, None, 2, Check3_1)                             \
    ROW(Index, 27, InfoTicketNumCell, 0, None, 2, Combo4_1)                           \
    ROW(Check, 28, InfoRouteNumOn, 0, None, 2, Check3_2)                              \
    ROW(Index, 29, InfoRouteNumCell, 0, None, 2, Combo4_2)                            \
    ROW(Check, 30, InfoColumnOn, 0, None, 2, Check3_3)                                \
    ROW(Index, 31, InfoColumnIndex, 0, None, 2, Combo4_4)                             \
    ROW(Index, 32, InfoColumnCell, 0, None, 2, Combo4_3)                              \
    ROW(Colour, 33, StopNameBackColor, 0x00808080, None, 3, Command9_0)               \
    ROW(Colour, 34, StopNameForeColor, 0x0000FFFF, None, 3, Command9_1)               \
    ROW(Index, 35, StopNameFontMode, -1, None, 3, Combo3)                             \
    ROW(Check, 36, StopNameBold, 0, None, 3, Check4)                                  \
    ROW(Index, 37, NextIsMode, -1, None, 3, Combo6)                                   \
    ROW(Colour, 38, NextIsColor, 0x0000FFFF, None, 3, Command9_2)                     \
    ROW(Index, 39, NextIsFontMode, -1, None, 3, Combo5)                               \
    ROW(Check, 40, NextIsBold, 0, None, 3, Check5)                                    \
    ROW(Text, 41, RouteSetSound, {}, None, 4, txtSelectSound_0)                       \
    ROW(Text, 42, ResetSound, {}, None, 4, txtSelectSound_1)                          \
    ROW(Option, 43, StepSoundAlways, -1, StepSoundKind, 4, Option2_0)                 \
    ROW(Option, 44, StepSoundByColumn, 0, StepSoundKind, 4, Option2_1)                \
    ROW(Option, 45, StepSoundSync, 0, StepSoundPlay, 4, Option6_0)                    \
    ROW(Option, 46, StepSoundAsync, -1, StepSoundPlay, 4, Option6_1)                  \
    ROW(Text, 47, StepSound, {}, None, 4, txtSelectSound_7)                           \
    ROW(Index, 48, StepSoundColumn, 0, None, 4, Combo1)                               \
    ROW(Text, 49, StepSound1, {}, None, 4, txtSelectSound_8)                          \
    ROW(Text, 50, StepSound2, {}, None, 4, txtSelectSound_9)                          \
    ROW(Text, 51, StepSound3, {}, None, 4, txtSelectSound_10)                         \
    ROW(Option, 52, PreAnnounceAlways, -1, PreAnnounceKind, 4, Option2_2)             \
    ROW(Option, 53, PreAnnounceByFlag, 0, PreAnnounceKind, 4, Option2_3)              \
    ROW(Option, 54, PreAnnounceSync, -1, PreAnnouncePlay, 4, Option7_0)               \
    ROW(Option, 55, PreAnnounceAsync, 0, PreAnnouncePlay, 4, Option7_1)               \
    ROW(Text, 56, PreAnnounceSound, {}, None, 4, txtSelectSound_3)                    \
    ROW(Text, 57, PreAnnounceSound1, {}, None, 4, txtSelectSound_4)                   \
    ROW(Text, 58, PreAnnounceSound2, {}, None, 4, txtSelectSound_5)                   \
    ROW(Text, 59, PreAnnounceSound3, {}, None, 4, txtSelectSound_6)                   \
    ROW(Check, 60, UseTicketPreview, 0, None, 5, chkUseSeiriPrev)                     \
    ROW(Text, 61, TicketPluginPath, {}, None, 5, txtSeiriPlgDir)                      \
    ROW(Option, 62, TicketDateMode0, -1, TicketDate, 5, Option4_0)                    \
    ROW(Option, 63, TicketDateMode1, 0, TicketDate, 5, Option4_1)                     \
    ROW(Option, 64, TicketDateMode2, 0, TicketDate, 5, Option4_2)                     \
    ROW(Date, 65, TicketFixedDate, todayText(), None, 5, Label10)

// The member type of each kind.
#define FB_SETTING_TYPE_Text QString
#define FB_SETTING_TYPE_Date QString
#define FB_SETTING_TYPE_Check std::int16_t
#define FB_SETTING_TYPE_Option std::int16_t
#define FB_SETTING_TYPE_Index std::int16_t
#define FB_SETTING_TYPE_Colour ::fb::base::Colour

// Its arguments for an Option row, nothing for the other kinds.
#define FB_SETTING_IF_OPTION(kind, ...) FB_SETTING_IF_OPTION_##kind(__VA_ARGS__)
#define FB_SETTING_IF_OPTION_Option(...) __VA_ARGS__
#define FB_SETTING_IF_OPTION_Text(...)
#define FB_SETTING_IF_OPTION_Date(...)
#define FB_SETTING_IF_OPTION_Check(...)
#define FB_SETTING_IF_OPTION_Index(...)
#define FB_SETTING_IF_OPTION_Colour(...)

#include <cstdint>

namespace fb::settings {

// GCC 12 takes a scoped enumerator for a shadow of the Colour type beside it; nothing is shadowed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class SettingKind : std::uint8_t { Text, Date, Check, Option, Index, Colour };
#pragma GCC diagnostic pop

enum class OptionGroup : std::uint8_t {
    None,
    Panel,
    PanelOff,
    PanelOn1,
    PanelOn2,
    StepSoundKind,
    StepSoundPlay,
    PreAnnounceKind,
    PreAnnouncePlay,
    TicketDate,
};

// The pages of the options dialog, 0..5.
inline constexpr int kOptionPages = 6;

}  // namespace fb::settings
