/*
 * Couples one settings row with the one control that shows it. bind() checks the control's type
 * and connects its change signal, so that edits reach the live record at once. A load then runs
 * copyIn(), toControl() and fromControl() in that order: the record takes the value, the control
 * shows it, and the record takes back what the control really accepted. The record is shared with
 * the dialog and is held by reference, so it must outlive the controls.
 */
#include "options/RowBinding.h"

#include "options/ColourButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <memory>

namespace fb::options {
namespace {

// The static_casts in the other methods rest on this check; a new kind needs a case here as well
// as in follow(), toControl() and fromControl().
bool fitsKind(settings::SettingKind kind, QWidget* w) {
    switch (kind) {
    case settings::SettingKind::Text: return qobject_cast<QLineEdit*>(w) != nullptr;
    case settings::SettingKind::Date: return qobject_cast<QLabel*>(w) != nullptr;
    case settings::SettingKind::Check: return qobject_cast<QCheckBox*>(w) != nullptr;
    case settings::SettingKind::Option: return qobject_cast<QRadioButton*>(w) != nullptr;
    case settings::SettingKind::Index: return qobject_cast<QComboBox*>(w) != nullptr;
    case settings::SettingKind::Colour: return qobject_cast<ColourButton*>(w) != nullptr;
    }
    return false;
}

template <class T>
T settings::SettingsRecord::*memberOf(const settings::SettingRow& r) {
    // std::get throws std::bad_variant_access when the row's member is of another type than its
    // kind calls for, so kind and member must agree in the catalog.
    return std::get<T settings::SettingsRecord::*>(r.member);
}

}  // namespace

std::unique_ptr<RowBinding> RowBinding::bind(const settings::SettingRow& row, QWidget* control,
                                             settings::SettingsRecord& live) {
    // A missing or wrong control gives null, which the dialog logs and then skips wherever it
    // walks its rows.
    if (!control || !fitsKind(row.kind, control)) return nullptr;
    std::unique_ptr<RowBinding> b(new RowBinding(row, control, live));
    // From here on a change of the control writes to the record, even while the dialog is still
    // filling its lists; that is why the dialog copies the record beforehand.
    b->follow();
    return b;
}

RowBinding::RowBinding(const settings::SettingRow& row, QWidget* control, settings::SettingsRecord& live)
    : row_(row), control_(control), live_(live) {}

void RowBinding::follow() {
    // The control is the context: the connection ends with it.
    settings::SettingsRecord* s = &live_;
    switch (row_.kind) {
    case settings::SettingKind::Text: {
        auto* e = static_cast<QLineEdit*>(control_);
        const auto m = memberOf<QString>(row_);
        // The lambda holds the record's address and the member pointer, not this, so it does not
        // depend on the binding's lifetime.
        QObject::connect(e, &QLineEdit::textChanged, e, [s, e, m] { s->*m = e->text(); });
        break;
    }
    case settings::SettingKind::Check: {
        const auto m = memberOf<std::int16_t>(row_);
        QObject::connect(static_cast<QCheckBox*>(control_), &QCheckBox::toggled, control_,
                         [s, m](bool on) { s->*m = on ? 1 : 0; });
        break;
    }
    case settings::SettingKind::Option: {
        const auto m = memberOf<std::int16_t>(row_);
        // An option row stores -1 for on, where a check row stores 1. When buttons exclude each
        // other, choosing one also toggles the old one off, and that button's own handler writes
        // its 0.
        QObject::connect(static_cast<QRadioButton*>(control_), &QRadioButton::toggled, control_,
                         [s, m](bool on) { s->*m = on ? -1 : 0; });
        break;
    }
    case settings::SettingKind::Index: {
        const auto m = memberOf<std::int16_t>(row_);
        QObject::connect(static_cast<QComboBox*>(control_), &QComboBox::currentIndexChanged, control_,
                         [s, m](int i) { s->*m = static_cast<std::int16_t>(i); });
        break;
    }
    case settings::SettingKind::Colour: {
        const auto m = memberOf<base::Colour>(row_);
        QObject::connect(static_cast<ColourButton*>(control_), &ColourButton::colourChanged, control_,
                         [s, m](base::Colour c) { s->*m = c; });
        break;
    }
    case settings::SettingKind::Date: break;  // a label tells nobody of its changes
    }
}

void RowBinding::copyIn(const settings::SettingsRecord& from) {
    // The visit copies whichever member type the row names. The control is left alone, so it shows
    // the old value until toControl() runs.
    std::visit([&](auto m) { live_.*m = from.*m; }, row_.member);
}

void RowBinding::toControl() {
    switch (row_.kind) {
    case settings::SettingKind::Text: static_cast<QLineEdit*>(control_)->setText(live_.*memberOf<QString>(row_)); break;
    case settings::SettingKind::Date: static_cast<QLabel*>(control_)->setText(live_.*memberOf<QString>(row_)); break;
    case settings::SettingKind::Check:
        static_cast<QCheckBox*>(control_)->setChecked(live_.*memberOf<std::int16_t>(row_) != 0);
        break;
    case settings::SettingKind::Option:
        // A 0 does not switch the button off; that happens when another of its group is checked.
        // If two rows of an exclusive group both hold -1, the later one loaded wins and the
        // earlier falls back to 0.
        if (live_.*memberOf<std::int16_t>(row_) != 0) static_cast<QRadioButton*>(control_)->setChecked(true);
        break;
    case settings::SettingKind::Index: {
        auto* c = static_cast<QComboBox*>(control_);
        const int i = live_.*memberOf<std::int16_t>(row_);
        // An index outside the list selects nothing: with 3 entries, 2 picks the last, while 3 or
        // -5 becomes -1, and the record then ends up with -1 too.
        c->setCurrentIndex(i >= 0 && i < c->count() ? i : -1);
        break;
    }
    case settings::SettingKind::Colour:
        static_cast<ColourButton*>(control_)->setColour(live_.*memberOf<base::Colour>(row_));
        break;
    }
}

void RowBinding::fromControl() {
    switch (row_.kind) {
    case settings::SettingKind::Text: live_.*memberOf<QString>(row_) = static_cast<QLineEdit*>(control_)->text(); break;
    // follow() connects nothing for a label, so a changed date reaches the record only through
    // this read; the dialog calls it when the ticket page reports a chosen date.
    case settings::SettingKind::Date: live_.*memberOf<QString>(row_) = static_cast<QLabel*>(control_)->text(); break;
    case settings::SettingKind::Check:
        // Normalises the value: a row loaded with 5 checks the box and comes back as 1.
        live_.*memberOf<std::int16_t>(row_) = static_cast<QCheckBox*>(control_)->isChecked() ? 1 : 0;
        break;
    case settings::SettingKind::Option:
        live_.*memberOf<std::int16_t>(row_) = static_cast<QRadioButton*>(control_)->isChecked() ? -1 : 0;
        break;
    case settings::SettingKind::Index:
        live_.*memberOf<std::int16_t>(row_) =
            static_cast<std::int16_t>(static_cast<QComboBox*>(control_)->currentIndex());
        break;
    case settings::SettingKind::Colour:
        live_.*memberOf<base::Colour>(row_) = static_cast<ColourButton*>(control_)->colour();
        break;
    }
}

}  // namespace fb::options
