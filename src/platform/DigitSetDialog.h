#pragma once
// The digit settings dialog of a segment-digit cell: zero mode, shift and zero fill, with a live
// preview cell.

#include <QDialog>

#include <cstdint>

class QButtonGroup;
class QComboBox;
class QSpinBox;

namespace fb {
class M_Degit;
}

namespace fb::qxp {

class DigitSetDialog : public QDialog {
    Q_OBJECT
public:
    // owner: when it is a digit cell, the preview takes its face and colours.
    DigitSetDialog(QWidget* owner, int places, int zeroMode, int shift, int fillZero);

    // -1 when no mode is chosen (the cell held a mode outside 0..3 and the user chose none).
    int zeroMode() const;
    int shift() const;
    int fillZero() const;

private:
    void updatePreview();

    QButtonGroup* modes_;
    QSpinBox* shift_;
    QSpinBox* fillZero_;
    QComboBox* sample_;
    M_Degit* preview_;
};

}  // namespace fb::qxp
