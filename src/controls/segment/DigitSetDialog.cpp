/*
 * Lets the user choose how a digit cell treats zeros, zero fill and shift, with a live sample.
 * Call_dlg100 builds the dialog from the caller's values, runs it and copies the choices back only
 * on acceptance. In between, the controls themselves hold the state: each change goes through
 * updatePreview into a real SegmentDisplay, and the accessors read the same controls at the end.
 */
#include "controls/segment/DigitSetDialog.h"

#include "controls/segment/SegmentDisplay.h"
#include "ui/Dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace fb::controls {

DigitSetDialog::DigitSetDialog(QWidget* owner, int places, int zeroMode, int shift, int fillZero) : QDialog(owner) {
    setObjectName(QStringLiteral("dlg100"));
    setWindowTitle(QStringLiteral("数字表示の設定"));
    // Both spin box ranges are built on this count; with 0 places the shift range would run from 0
    // to -1.
    const int keta = std::clamp(places, 1, 15);

    auto* box = new QGroupBox(QStringLiteral("ゼロ表示"), this);
    auto* boxLayout = new QVBoxLayout(box);
    modes_ = new QButtonGroup(this);
    const QString texts[4] = {
        QStringLiteral("0 と空欄は表示しない（-1 は -1 と表示）"),
        QStringLiteral("0 と空欄を 0 と表示する（-1 は -1 と表示）"),
        QStringLiteral("0 は表示しない、-1 を 0 と表示する"),
        QStringLiteral("0、空欄、-1 をすべて 0 と表示する"),
    };
    // The button id is the zero mode itself, so checkedId() needs no table. A zeroMode outside
    // 0..3 checks no button, and checkedId() then gives -1.
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(texts[i], box);
        b->setObjectName(QStringLiteral("optZeroMode_%1").arg(i));
        modes_->addButton(b, i);
        boxLayout->addWidget(b);
        if (i == zeroMode) b->setChecked(true);
    }

    shift_ = new QSpinBox(this);
    shift_->setObjectName(QStringLiteral("spnShift"));
    // Stops one short of the place count, so one place is left for the value: with 4 places a
    // shift of 9 comes in as 3.
    shift_->setRange(0, keta - 1);
    shift_->setValue(std::clamp(shift, 0, keta - 1));
    shift_->setSuffix(QStringLiteral(" 桁"));
    fillZero_ = new QSpinBox(this);
    fillZero_->setObjectName(QStringLiteral("spnFillZero"));
    fillZero_->setRange(0, keta);
    fillZero_->setValue(std::clamp(fillZero, 0, keta));
    fillZero_->setSuffix(QStringLiteral(" 桁"));
    fillZero_->setSpecialValueText(QStringLiteral("しない"));

    sample_ = new QComboBox(this);
    sample_->setObjectName(QStringLiteral("cboSample"));
    sample_->addItem(QStringLiteral("0"), 0);
    sample_->addItem(QStringLiteral("-1"), -1);
    sample_->addItem(QStringLiteral("空欄"), QString());
    sample_->addItem(QStringLiteral("7"), 7);
    sample_->addItem(QStringLiteral("120"), 120);

    preview_ = new SegmentDisplay(this);
    preview_->setObjectName(QStringLiteral("preview"));
    preview_->setUserSet(false);
    // An owner that is null or another kind of widget leaves the preview with its own look.
    if (auto* cell = qobject_cast<SegmentDisplay*>(owner)) {
        preview_->setDegitStyle(cell->DegitStyle());
        preview_->setDegitSize(cell->DegitSize());
        preview_->setBackColor(cell->BackColor());
        preview_->setBaseForeColor(cell->BaseForeColor());
        preview_->setDegitForeColor(cell->DegitForeColor());
    }
    // Must precede sizeHint(), which multiplies by the place count, and updatePreview(), whose
    // setShift() and setFillZero() cap their values by it.
    preview_->setKeta(static_cast<qint16>(keta));
    preview_->setFixedSize(preview_->sizeHint());

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("右からのシフト"), shift_);
    form->addRow(QStringLiteral("ゼロ埋め"), fillZero_);
    form->addRow(QStringLiteral("見本の値"), sample_);
    form->addRow(QStringLiteral("見本"), preview_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Connected only once every control exists and is filled, so that filling them does not call
    // updatePreview() early. A change of mode toggles two buttons; only the one switched on
    // redraws.
    connect(modes_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) updatePreview();
    });
    connect(shift_, &QSpinBox::valueChanged, this, &DigitSetDialog::updatePreview);
    connect(fillZero_, &QSpinBox::valueChanged, this, &DigitSetDialog::updatePreview);
    connect(sample_, &QComboBox::currentIndexChanged, this, &DigitSetDialog::updatePreview);
    updatePreview();
}

int DigitSetDialog::zeroMode() const { return modes_->checkedId(); }
int DigitSetDialog::shift() const { return shift_->value(); }
int DigitSetDialog::fillZero() const { return fillZero_->value(); }

// setValue() has to come last: the three setters before it only store, and it does the drawing.
void DigitSetDialog::updatePreview() {
    const int mode = modes_->checkedId();
    preview_->setZeroMode(static_cast<qint16>(mode));  // none chosen: -1, no replacement
    preview_->setShift(static_cast<qint16>(shift_->value()));
    preview_->setFillZero(static_cast<qint16>(fillZero_->value()));
    preview_->setValue(sample_->currentData());
}

// Returns 1 when accepted; otherwise 0, with the three references untouched.
std::int32_t Call_dlg100(QWidget* owner, std::int16_t places, std::int16_t& zeroMode, std::int16_t& shift,
                         std::int16_t& fillZero) {
    DigitSetDialog dlg(owner, places, zeroMode, shift, fillZero);
    if (ui::runDialog(dlg) != QDialog::Accepted) return 0;
    // With no button checked the caller's mode stays as it was, while shift and fill come back
    // within the spin box ranges.
    if (dlg.zeroMode() >= 0) zeroMode = static_cast<std::int16_t>(dlg.zeroMode());
    shift = static_cast<std::int16_t>(dlg.shift());
    fillZero = static_cast<std::int16_t>(dlg.fillZero());
    return 1;
}

}  // namespace fb::controls
