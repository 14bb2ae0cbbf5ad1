// One control bound to one catalog row, outside the dialog.

#include "options/ColourButton.h"
#include "options/RowBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>

#include "support/QtPrint.h"

namespace fb::options {
namespace {

// Binds single catalog rows to single widgets and checks the traffic both ways: a change in a
// widget that signals reaches the live record at once, while toControl and fromControl move a
// value on request. Rows are looked up by name, and an unknown name ends the test with an
// exception. The bound records and widgets are declared before their bindings and so outlive them.
const settings::SettingRow& rowNamed(std::string_view name) {
    for (const settings::SettingRow& r : settings::kSettingsCatalog)
        if (r.name == name) return r;
    throw std::logic_error("no such row");
}

TEST(RowBinding, RefusesAControlOfAnotherKind) {
    QWidget parent;
    auto* edit = new QLineEdit(&parent);
    auto* check = new QCheckBox(&parent);
    settings::SettingsRecord live;
    // A mismatch or a null control is answered with a null pointer, so the result has to be tested
    // before use. The last bind uses the same row with a line edit, which shows that the control
    // was refused and not the row.
    EXPECT_EQ(options::RowBinding::bind(rowNamed("StepSoundColumn"), edit, live), nullptr);
    EXPECT_EQ(options::RowBinding::bind(rowNamed("FareDataDir"), check, live), nullptr);
    EXPECT_EQ(options::RowBinding::bind(rowNamed("PanelAuto"), check, live),
              nullptr);  // a check box is no option button
    EXPECT_EQ(options::RowBinding::bind(rowNamed("FareDataDir"), nullptr, live), nullptr);
    EXPECT_NE(options::RowBinding::bind(rowNamed("FareDataDir"), edit, live), nullptr);
}

TEST(RowBinding, ListChoiceGoesBothWays) {
    QComboBox list;
    list.addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    settings::SettingsRecord live;
    auto b = options::RowBinding::bind(rowNamed("StepSoundColumn"), &list, live);
    ASSERT_NE(b, nullptr);
    list.setCurrentIndex(2);  // the operator's choice is in the record at once
    EXPECT_EQ(live.StepSoundColumn, 2);

    settings::SettingsRecord stored;
    stored.StepSoundColumn = 1;
    b->copyIn(stored);
    EXPECT_EQ(live.StepSoundColumn, 1);
    EXPECT_EQ(list.currentIndex(), 2);  // the control follows only when told
    b->toControl();
    EXPECT_EQ(list.currentIndex(), 1);

    live.StepSoundColumn = 3;  // beyond the list: nothing chosen, and read back as such
    // The list has indices 0 to 2, so 3 makes the combo box drop its selection and report -1.
    // Reading back then replaces the 3 by -1 in the record.
    b->toControl();
    EXPECT_EQ(list.currentIndex(), -1);
    b->fromControl();
    EXPECT_EQ(live.StepSoundColumn, -1);
}

TEST(RowBinding, AnOptionButtonTakesOnlyASelection) {
    QWidget frame;
    auto* builtin = new QRadioButton(&frame);
    auto* user = new QRadioButton(&frame);
    // Auto-exclusive buttons under one parent uncheck each other, so the two need the common
    // frame.
    builtin->setAutoExclusive(true);
    user->setAutoExclusive(true);
    settings::SettingsRecord live;
    auto b0 = options::RowBinding::bind(rowNamed("PanelOffBuiltin"), builtin, live);
    auto b1 = options::RowBinding::bind(rowNamed("PanelOffUser"), user, live);
    b0->toControl();
    b1->toControl();
    EXPECT_TRUE(builtin->isChecked());
    // A 0 leaves the button as it is: the group keeps its selection.
    live.PanelOffBuiltin = 0;
    b0->toControl();
    EXPECT_TRUE(builtin->isChecked());
    // A selected option button is stored as -1, whereas the check box in the next test stores 1.
    // The sibling loses its selection through Qt, and its field is 0.
    user->setChecked(true);
    EXPECT_EQ(live.PanelOffUser, -1);
    EXPECT_EQ(live.PanelOffBuiltin, 0);
}

TEST(RowBinding, EachKindWritesItsConvention) {
    QWidget parent;
    settings::SettingsRecord live;
    auto* check = new QCheckBox(&parent);
    auto* colour = new options::ColourButton(&parent);
    auto* date = new QLabel(&parent);
    auto* text = new QLineEdit(&parent);
    auto bc = options::RowBinding::bind(rowNamed("NextIsBold"), check, live);
    auto bk = options::RowBinding::bind(rowNamed("NextIsColor"), colour, live);
    auto bd = options::RowBinding::bind(rowNamed("TicketFixedDate"), date, live);
    auto bt = options::RowBinding::bind(rowNamed("PanelImageOff"), text, live);
    check->setChecked(true);
    EXPECT_EQ(live.NextIsBold, 1);
    colour->setColour(0x00102030);
    EXPECT_EQ(live.NextIsColor, 0x00102030u);
    text->setText(QStringLiteral("パネル.bmp"));
    EXPECT_EQ(live.PanelImageOff, QStringLiteral("パネル.bmp"));
    date->setText(QStringLiteral("2008/01/14"));  // a label tells nobody: read it back
    bd->fromControl();
    EXPECT_EQ(live.TicketFixedDate, QStringLiteral("2008/01/14"));
    EXPECT_EQ(bk->row().row, 38);
    EXPECT_EQ(bc->control(), check);
}

}  // namespace
}  // namespace fb::options
