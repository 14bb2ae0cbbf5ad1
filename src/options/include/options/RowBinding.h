#pragma once
// One control of the options dialog bound to one row of the catalog in the live record. A change
// the operator makes in the control is in the record at once; loading a record goes the other way.
//
// The control is the widget of the row's kind: a QLineEdit (Text), a QLabel (Date, which only the
// page's date dialog changes: tell the binding with fromControl), a QCheckBox (Check), a
// QRadioButton (Option), a QComboBox (Index) or a ColourButton (Colour).

#include "settings/SettingsRecord.h"

#include <memory>

class QWidget;

namespace fb::options {

class RowBinding {
public:
    // Null when control is missing or not of the row's kind.
    static std::unique_ptr<RowBinding> bind(const settings::SettingRow& row, QWidget* control,
                                            settings::SettingsRecord& live);

    const settings::SettingRow& row() const { return row_; }
    QWidget* control() const { return control_; }

    // The row's value in from, into the live record.
    void copyIn(const settings::SettingsRecord& from);
    // The live record's value into the control. An option button takes only a -1: a group never
    // ends with none selected. A list index outside the list chooses nothing.
    void toControl();
    // The control's value into the live record.
    void fromControl();

private:
    RowBinding(const settings::SettingRow& row, QWidget* control, settings::SettingsRecord& live);
    void follow();

    const settings::SettingRow& row_;
    QWidget* control_;
    settings::SettingsRecord& live_;
};

}  // namespace fb::options
