#pragma once
// The panel's press vocabulary: every control of the control panel that can be pressed, by the
// operator's mouse or programmatically, under one name each. The object names of the controls
// (what a person's tools and the tests find them by) are kept in one table beside this enumeration;
// no other layer spells them. A remote control, the timetable run and the console press and hear of
// presses by these values.

#include <QString>
#include <QStringView>

#include <optional>

namespace fb::panel {

enum class PanelControl {
    ListsReset,   // 「リセット」 of the digit lists, Command1(0)
    KeypadReset,  // 「リセット」 of the keypad, Command1(1)
    Key0,         // the keypad's digits 0..9, CommandButton1(0..9), in order
    Key1,
    Key2,
    Key3,
    Key4,
    Key5,
    Key6,
    Key7,
    Key8,
    Key9,
    KeyRoute,     // 「系統」 CommandButton1(10)
    KeySection,   // 「区間」 CommandButton1(11)
    RouteDigit1,  // the route's digit lists List2(0..4), from the left
    RouteDigit2,
    RouteDigit3,
    RouteDigit4,
    RouteDigit5,
    SectionDigit1,  // the section's digit lists List3(0..2), from the left
    SectionDigit2,
    SectionDigit3,
    StepBack,      // 「データ戻し」 Command2(0)
    StepForward,   // 「データ送り」 Command2(1)
    DisplayClear,  // 「表示消去」 Check1, a switch
    TapeBack,      // 「戻し」 cmdTapeBack
    TapeNext,      // 「送り」 cmdTapeNext
    TapeStop,      // 「■」 cmdTapeStop
    TapeAdjust,    // 「調整」 cmdTapeSet
    BacklightOff,  // 「OFF」 Option4(0)
    BacklightOn1,  // 「ON1」 Option4(1)
    BacklightOn2,  // 「ON2」 Option4(2)
    LateNight,     // 「深夜料金」 Check2, a switch
    Options,       // 「設定...」 Command4
    Version,       // 「ﾊﾞｰｼﾞｮﾝ」 Command8
    PreviewPane,   // 「>>」 / 「<<」 Check4, opens and closes the ticket preview
};

// How many controls the vocabulary has (PreviewPane is the last).
inline constexpr int kPanelControlCount = static_cast<int>(PanelControl::PreviewPane) + 1;

// The control's object name ("Command2_1", "cmdTapeNext", "List2_3", ...).
QString controlName(PanelControl control);
// The control of an object name; none for a name that is not a pressable control of the panel.
std::optional<PanelControl> controlNamed(QStringView objectName);

// A keypad key by its number: 0..9 the digits, 10 「系統」, 11 「区間」. Out of range gives none.
std::optional<PanelControl> keypadKey(int key);
// A digit list: the route's (0..4) or the section's (0..2), from the left.
std::optional<PanelControl> routeDigit(int index);
std::optional<PanelControl> sectionDigit(int index);
// A backlight button: 0 OFF, 1 ON1, 2 ON2.
std::optional<PanelControl> backlight(int state);

// The switches, whose state can be asked and set: 「表示消去」 and 「深夜料金」.
bool isSwitch(PanelControl control);
// The presses that move the board's row: the two step buttons and the tape's 「送り」 and 「戻し」.
bool movesRow(PanelControl control);
// The two 「リセット」, which set a route.
bool setsRoute(PanelControl control);

}  // namespace fb::panel
