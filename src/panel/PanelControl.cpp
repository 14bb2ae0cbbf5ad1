/*
 * Translates between PanelControl values and the object names of the panel's widgets, and from
 * small indices to PanelControl values. One table, kept in the order of the enumeration, serves
 * both directions: controlName indexes it and controlNamed searches it. The index lookups never
 * touch the table; they do arithmetic on the enumeration and so depend on its runs staying
 * contiguous. The predicates at the end sort controls into groups by value alone.
 */
#include "panel/PanelControl.h"

#include <array>

namespace fb::panel {

namespace {

using C = PanelControl;

struct Named {
    PanelControl control;
    const char* name;
};

// The one table of the panel's object names.
constexpr std::array<Named, kPanelControlCount> kNames{{
    {C::ListsReset, "Command1_0"},      {C::KeypadReset, "Command1_1"},
    {C::Key0, "CommandButton1_0"},      {C::Key1, "CommandButton1_1"},
    {C::Key2, "CommandButton1_2"},      {C::Key3, "CommandButton1_3"},
    {C::Key4, "CommandButton1_4"},      {C::Key5, "CommandButton1_5"},
    {C::Key6, "CommandButton1_6"},      {C::Key7, "CommandButton1_7"},
    {C::Key8, "CommandButton1_8"},      {C::Key9, "CommandButton1_9"},
    {C::KeyRoute, "CommandButton1_10"}, {C::KeySection, "CommandButton1_11"},
    {C::RouteDigit1, "List2_0"},        {C::RouteDigit2, "List2_1"},
    {C::RouteDigit3, "List2_2"},        {C::RouteDigit4, "List2_3"},
    {C::RouteDigit5, "List2_4"},        {C::SectionDigit1, "List3_0"},
    {C::SectionDigit2, "List3_1"},      {C::SectionDigit3, "List3_2"},
    {C::StepBack, "Command2_0"},        {C::StepForward, "Command2_1"},
    {C::DisplayClear, "Check1"},        {C::TapeBack, "cmdTapeBack"},
    {C::TapeNext, "cmdTapeNext"},       {C::TapeStop, "cmdTapeStop"},
    {C::TapeAdjust, "cmdTapeSet"},      {C::BacklightOff, "Option4_0"},
    {C::BacklightOn1, "Option4_1"},     {C::BacklightOn2, "Option4_2"},
    {C::LateNight, "Check2"},           {C::Options, "Command4"},
    {C::Version, "Command8"},           {C::PreviewPane, "Check4"},
}};

// A row left out shifts the later ones out of place or leaves a zeroed entry with a null name at
// the end; either stops the build.
constexpr bool namesInOrder() {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (static_cast<std::size_t>(kNames[i].control) != i || !kNames[i].name) return false;
    return true;
}
static_assert(namesInOrder(), "kNames follows the order of PanelControl");

std::optional<PanelControl> offset(PanelControl first, int index, int count) {
    // Checked before the cast, since the sum could otherwise name a neighbour: Key0 with index 11
    // gives KeySection, but 12 would land on RouteDigit1.
    if (index < 0 || index >= count) return std::nullopt;
    return static_cast<PanelControl>(static_cast<int>(first) + index);
}

}  // namespace

QString controlName(PanelControl control) {
    const int i = static_cast<int>(control);
    if (i < 0 || i >= kPanelControlCount) return {};
    return QString::fromLatin1(kNames[static_cast<std::size_t>(i)].name);
}

std::optional<PanelControl> controlNamed(QStringView objectName) {
    // The whole name must match, case included.
    for (const Named& n : kNames)
        if (objectName == QLatin1StringView(n.name)) return n.control;
    return std::nullopt;
}

// The counts here and below must match the runs in the enumeration; namesInOrder does not check
// them.
std::optional<PanelControl> keypadKey(int key) { return offset(PanelControl::Key0, key, 12); }
std::optional<PanelControl> routeDigit(int index) { return offset(PanelControl::RouteDigit1, index, 5); }
std::optional<PanelControl> sectionDigit(int index) { return offset(PanelControl::SectionDigit1, index, 3); }
std::optional<PanelControl> backlight(int state) { return offset(PanelControl::BacklightOff, state, 3); }

// PanelDoor::setSwitch accepts only these two, so PreviewPane can be pressed through the door but
// not set to a state.
bool isSwitch(PanelControl control) {
    return control == PanelControl::DisplayClear || control == PanelControl::LateNight;
}

bool movesRow(PanelControl control) {
    switch (control) {
    case PanelControl::StepBack:
    case PanelControl::StepForward:
    case PanelControl::TapeNext:
    case PanelControl::TapeBack: return true;
    default: return false;
    }
}

bool setsRoute(PanelControl control) {
    return control == PanelControl::ListsReset || control == PanelControl::KeypadReset;
}

}  // namespace fb::panel
