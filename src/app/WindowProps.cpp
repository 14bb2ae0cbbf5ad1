/*
 * Passes calls made through the BoardProps and PanelProps interfaces on to the live board window
 * and control panel. Most calls go straight through, while those that take a cell or button index
 * check it first, so a bad index is ignored or answered with a default instead of reaching a
 * widget lookup. Nothing is cached here: a getter reads the window at the moment of the call, and
 * a setter acts on it at once.
 */
#include "app/WindowProps.h"

#include "board/BoardWindow.h"
#include "panel/ControlPanel.h"
#include "ui/QtColour.h"

namespace fb {

namespace {

// Fare cells count from 1, so 0 is rejected and kFareCells itself is the last one accepted.
bool fareCell(int t) { return t >= 1 && t <= kFareCells; }

}  // namespace

void Form1Props::setSeiriNumVisible(int t, bool visible) {
    if (fareCell(t)) b_.lblSeiriNum(t)->setVisible(visible);
}

void Form1Props::setSeiriNumForeColor(int t, Colour colour) {
    if (!fareCell(t)) return;
    QLabel* l = b_.lblSeiriNum(t);
    // Starts from the label's current palette so that only the text colour changes and its other
    // roles keep their values.
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, toQColor(colour));
    l->setPalette(pal);
}

void Form1Props::SeirikenNumSet(std::int16_t style, std::int16_t padZero) { b_.SeirikenNumSet(style, padZero); }

// Resolves the cell to a display first and colours it only if one was found. Fare indexes start at
// 1 but Time indexes are 0 and 1: Fare 0 leaves d null and nothing happens, while Time 0 is
// coloured.
void Form1Props::setDigitColours(DigitId cell, Colour back, Colour baseFore, Colour degitFore) {
    board::SegmentDisplay* d = nullptr;
    if (cell.kind == DigitId::Fare && fareCell(cell.index)) d = b_.Degit(cell.index);
    if (cell.kind == DigitId::Time && (cell.index == 0 || cell.index == 1)) d = b_.TimeDegit(cell.index);
    if (!d) return;
    d->setBackColor(back);
    d->setBaseForeColor(baseFore);
    d->setDegitForeColor(degitFore);
}

void Form1Props::setChimeiBackColor(Colour colour) { b_.ChimeiCtl()->setBackColor(colour); }
void Form1Props::setChimeiForeColor(Colour colour) { b_.ChimeiCtl()->setForeColor(colour); }
void Form1Props::setChimeiFontMode(std::int16_t mode) { b_.ChimeiCtl()->setFontMode(mode); }
void Form1Props::setChimeiFontBold(bool bold) { b_.ChimeiCtl()->setFontBold(bold); }
void Form1Props::setTsugiwaMode(std::int16_t mode) { b_.ChimeiCtl()->setTsugiwaMode(mode); }
void Form1Props::setTsugiwaColor(Colour colour) { b_.ChimeiCtl()->setTsugiwaColor(colour); }
void Form1Props::setTsugiwaFontMode(std::int16_t mode) { b_.ChimeiCtl()->setTsugiwaFontMode(mode); }
void Form1Props::setTsugiwaBold(bool bold) { b_.ChimeiCtl()->setTsugiwaBold(bold); }

FormInfoRecord Form1Props::GetFormInfo() const {
    FormInfoRecord info;
    b_.GetFormInfo(info);
    return info;
}

void Form1Props::SetFormInfo(const FormInfoRecord& info) { b_.SetFormInfo(info); }

DigitFormat Form1Props::digitFormat(int t) const {
    if (!fareCell(t)) return {};
    const board::SegmentDisplay* d = b_.Degit(t);
    // The values are positional, so their order must match the field order of DigitFormat.
    return {d->Shift(), d->ZeroMode(), d->FillZero()};
}

void Form1Props::setDigitFormat(int t, const DigitFormat& f) {
    if (!fareCell(t)) return;
    board::SegmentDisplay* d = b_.Degit(t);
    d->setZeroMode(f.ZeroMode);
    d->setShift(f.Shift);
    d->setFillZero(f.FillZero);
}

void Form1Props::setDigitBlank(int t) {
    if (fareCell(t)) b_.Degit(t)->setValue(QStringLiteral(" "));
}

bool FrmCtlProps::backlightPressed(int index) const {
    // The range test comes first and short-circuits: index 3 gives false without asking the panel
    // for a button.
    return index >= 0 && index <= 2 && p_.Option4(index)->isChecked();
}

void FrmCtlProps::Option4_Click(int index) { p_.Option4_Click(index); }
void FrmCtlProps::asOneOperation(const std::function<void()>& steps) { p_.asOneOperation(steps); }
CtrlDataRecord FrmCtlProps::GetCtrlDataInfo() const { return p_.GetCtrlDataInfo(); }
void FrmCtlProps::SetCtrlDataInfo(const CtrlDataRecord& data) { p_.SetCtrlDataInfo(data); }

}  // namespace fb

namespace fb {

QComboBox* FrmCtlProps::companyList() { return p_.Combo1(); }

void FrmCtlProps::setPreviewSize(int width, int height) {
    // The box sizes itself to its picture: a blank ticket of the plug-in's size.
    QImage blank(width, height, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it has to be filled before it is shown.
    blank.fill(Qt::white);
    p_.setPreviewImage(blank);
}

}  // namespace fb
