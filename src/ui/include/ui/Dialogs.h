#pragma once
// The maker's companion library of dialogs and code-page-932 text functions, rebuilt on Qt with
// the argument orders and results its callers rely on. Owners are widgets, texts QString (byte
// counts are CP932 counts), records by reference.

#include "base/Colour.h"

#include <QString>

#include <cstdint>
#include <functional>

class QDialog;
class QWidget;

namespace fb::ui {

// The 16-byte date record of the date dialog (the platform's system-time layout).
struct DateRecord {
    std::int16_t Year = 0;
    std::int16_t Month = 0;
    std::int16_t DayOfWeek = 0;
    std::int16_t Day = 0;
    std::int16_t Hour = 0;
    std::int16_t Minute = 0;
    std::int16_t Second = 0;
    std::int16_t Milliseconds = 0;
};
static_assert(sizeof(DateRecord) == 16);

// Modal version dialog showing text; returns when closed.
std::int32_t Call_dlg110(QWidget* owner, std::int32_t kind, const QString& text);

// Date dialog; on OK fills Year, Month and Day and returns non-zero. A valid date already in the
// record is offered first, otherwise today.
std::int32_t Call_dlg111(QWidget* owner, DateRecord& date);

// Name of the running operating system.
QString GetOsInfo();

// CP932 byte length of text.
std::int32_t LenB_ASCII(const QString& text);
// CP932 bytes start .. start+count-1 (start from 1) as text; empty past the end.
QString MidB_ASCII(const QString& text, std::int32_t start, std::int32_t count);

// File-open dialog. filter: description NUL pattern NUL ... NUL (patterns separated by ';').
// initial: a file or folder to start in, may be empty. Returns the full path, empty when cancelled.
QString Qx3FileDlg(QWidget* owner, std::int32_t flags, const QString& filter, const QString& initial,
                   const QString& title);
// The same filter as Qt writes it ("desc (*.a *.b);;...").
QString qtFilterFromPairs(const QString& filter);

// Folder dialog; the chosen path, empty when cancelled.
QString Qx3FolderDlg(QWidget* owner, const QString& title);

// Colour dialog over colour (0x00BBGGRR). Its 16 custom colours come from customColors[0..15] and
// go back there on OK; the 17th entry is left as it is. Non-zero when a colour was chosen.
std::int32_t Qx3ChooseColor(QWidget* owner, base::Colour& colour, base::CustomColorTable& customColors);

// Test seam: while an answer is installed, every dialog above is built and handed to it instead of
// being shown; it answers as a person would (fills the fields, then accept() or reject()). A dialog
// left unanswered counts as cancelled.
using DialogAnswer = std::function<void(QDialog& dialog)>;
class ScopedDialogAnswer {
public:
    explicit ScopedDialogAnswer(DialogAnswer answer);
    ~ScopedDialogAnswer();
    ScopedDialogAnswer(const ScopedDialogAnswer&) = delete;
    ScopedDialogAnswer& operator=(const ScopedDialogAnswer&) = delete;

private:
    DialogAnswer previous_;
};

// Runs a dialog modally, or hands it to the installed answer.
int runDialog(QDialog& dialog);

}  // namespace fb::ui
