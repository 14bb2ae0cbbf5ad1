#pragma once
// The digit settings dialog of a segment-digit cell: zero mode, shift and zero fill, with a live
// preview cell.

#include <QDialog>

#include <cstdint>

class QButtonGroup;
class QComboBox;
class QSpinBox;

namespace fb::controls {
class SegmentDisplay;
}

namespace fb::controls {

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
    SegmentDisplay* preview_;
};

// Digit settings of a cell of `places` places: zero mode (0..3), shift (0..places-1) and zero fill
// (0..places), edited in place on OK. Returns 1 when confirmed, 0 when cancelled.
std::int32_t Call_dlg100(QWidget* owner, std::int16_t places, std::int16_t& zeroMode, std::int16_t& shift,
                         std::int16_t& fillZero);

}  // namespace fb::controls
