/*
 * Builds each dialog on the stack, runs it through runDialog() and reads its fields only after an
 * accepted result, so a cancelled dialog leaves the caller's date, colour and custom colours as
 * they were. One answer slot, shared by the whole program, decides whether runDialog() shows a
 * dialog or hands it to a callback; the file, folder and colour dialogs also look at it while
 * being built. The CP932 text functions beside them keep no state and leave the byte counting to
 * base::cp932.
 */
#include "ui/Dialogs.h"

#include "base/Cp932.h"
#include "ui/QtColour.h"

#include <QCalendarWidget>
#include <QColorDialog>
#include <QDate>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QVBoxLayout>

namespace fb::ui {
namespace {

// Only tests install an answer; the program never does.
DialogAnswer& installedAnswer() {
    // Made empty on first use, and an empty function tests false, so runDialog() shows dialogs
    // until an answer is put here.
    static DialogAnswer answer;
    return answer;
}

}  // namespace

// The old answer is moved out before the body stores the new one, and the destructor moves it
// back. Scopes may therefore nest, but must end in the reverse order of their making, or an ended
// scope's answer would come back.
ScopedDialogAnswer::ScopedDialogAnswer(DialogAnswer answer) : previous_(std::move(installedAnswer())) {
    installedAnswer() = std::move(answer);
}

ScopedDialogAnswer::~ScopedDialogAnswer() { installedAnswer() = std::move(previous_); }

int runDialog(QDialog& dialog) {
    if (const DialogAnswer& answer = installedAnswer()) {
        // Set before the callback runs, so a result left over from earlier cannot pass for an
        // answer; accept() or reject() inside the callback overwrites it.
        dialog.setResult(QDialog::Rejected);
        answer(dialog);
        return dialog.result();
    }
    return dialog.exec();
}

std::int32_t Call_dlg110(QWidget* owner, std::int32_t, const QString& text) {
    QDialog dlg(owner);
    dlg.setObjectName(QStringLiteral("dlg110"));
    dlg.setWindowTitle(QStringLiteral("バージョン情報"));
    // The child widgets belong to the dialog through their parent and are deleted with it when the
    // function returns.
    auto* label = new QLabel(text, &dlg);
    label->setObjectName(QStringLiteral("lblVersion"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Without this Qt guesses the format, and text that looks like HTML would be rendered instead
    // of shown as written.
    label->setTextFormat(Qt::PlainText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(label);
    layout->addWidget(buttons);
    runDialog(dlg);
    // The result is the same whichever way the dialog was closed.
    return 1;
}

std::int32_t Call_dlg111(QWidget* owner, DateRecord& date) {
    QDialog dlg(owner);
    dlg.setObjectName(QStringLiteral("dlg111"));
    dlg.setWindowTitle(QStringLiteral("日付の選択"));
    auto* cal = new QCalendarWidget(&dlg);
    cal->setObjectName(QStringLiteral("calendar"));
    // A zeroed record, or a day such as 2021-02-30, makes an invalid QDate, and the calendar then
    // opens on today.
    const QDate given(date.Year, date.Month, date.Day);
    cal->setSelectedDate(given.isValid() ? given : QDate::currentDate());
    auto* buttons = new QDialogButtonBox(&dlg);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("cmdOK"));
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cmdCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    // A double-click or Enter on a day accepts the dialog just as the OK button does.
    QObject::connect(cal, &QCalendarWidget::activated, &dlg, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(cal);
    layout->addWidget(buttons);
    if (runDialog(dlg) != QDialog::Accepted) return 0;
    const QDate d = cal->selectedDate();
    if (!d.isValid()) return 0;
    // Only these three fields are written; DayOfWeek and the time fields keep what the caller had
    // in them.
    date.Year = static_cast<std::int16_t>(d.year());
    date.Month = static_cast<std::int16_t>(d.month());
    date.Day = static_cast<std::int16_t>(d.day());
    return 1;
}

QString GetOsInfo() {
    // Qt 6 does not run on Windows Vista, so the name is never "Windows Vista".
    return QSysInfo::prettyProductName();
}

std::int32_t LenB_ASCII(const QString& text) { return static_cast<std::int32_t>(base::cp932::byteLength(text)); }

QString MidB_ASCII(const QString& text, std::int32_t start, std::int32_t count) {
    // A start below 1 is moved to the first byte without shortening count: start -2 with count 4
    // asks for bytes 1 to 4.
    if (count <= 0) return {};
    return base::cp932::midBytes(text, start < 1 ? 1 : start, count);
}

// Walks the NUL-separated list two parts at a time. "Pictures", "*.bmp;*.jpg" and the closing NULs
// become "Pictures (*.bmp *.jpg)"; a last description with no part after it is dropped.
QString qtFilterFromPairs(const QString& filter) {
    QStringList parts = filter.split(QChar(0));
    QStringList out;
    // Captures what stands in the last pair of parentheses, provided nothing but blanks follows
    // it.
    static const QRegularExpression trailing(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts[i].trimmed();
        if (desc.isEmpty() && parts[i + 1].isEmpty()) break;  // the closing NUL
        QStringList pats;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            if (t.isEmpty()) continue;
            // Qt takes "*.*" literally and would leave out names without a dot, so it is widened
            // to "*".
            pats << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);
        }
        // An entry whose pattern part is empty or blank offers every file.
        if (pats.isEmpty()) pats << QStringLiteral("*");
        const QString joined = pats.join(QLatin1Char(' '));
        // A description that already names its patterns keeps its own wording.
        const auto m = trailing.match(desc);
        // The patterns in the description are split and joined the same way before comparing.
        // "Pictures (*.bmp)" with "*.bmp" stays as it is, while "All (*.*)" with "*.*" compares
        // "*.*" to "*", differs, and becomes "All (*.*) (*)".
        const bool named =
            m.hasMatch() && m.captured(1)
                                    .split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts)
                                    .join(QLatin1Char(' ')) == joined;
        out << (named ? desc : (desc.isEmpty() ? joined : desc) + QStringLiteral(" (") + joined + QLatin1Char(')'));
    }
    return out.join(QStringLiteral(";;"));
}

QString Qx3FileDlg(QWidget* owner, std::int32_t, const QString& filter, const QString& initial, const QString& title) {
    QFileDialog dlg(owner, title);
    dlg.setObjectName(QStringLiteral("Qx3FileDlg"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // An answer works on the dialog's own widgets, which a native platform dialog would not
    // provide.
    if (installedAnswer()) dlg.setOption(QFileDialog::DontUseNativeDialog);
    const QString qtFilter = qtFilterFromPairs(filter);
    if (!qtFilter.isEmpty()) dlg.setNameFilters(qtFilter.split(QStringLiteral(";;")));
    if (!initial.isEmpty()) {
        // An existing folder becomes the starting place; anything else, a path that does not exist
        // included, is preselected as a file.
        const QFileInfo fi(initial);
        if (fi.isDir())
            dlg.setDirectory(initial);
        else
            dlg.selectFile(initial);
    }
    if (runDialog(dlg) != QDialog::Accepted) return {};
    const QStringList files = dlg.selectedFiles();
    // Qt returns paths with forward slashes; on Windows this turns them into backslashes.
    return files.isEmpty() ? QString() : QDir::toNativeSeparators(files.front());
}

QString Qx3FolderDlg(QWidget* owner, const QString& title) {
    QFileDialog dlg(owner, title);
    dlg.setObjectName(QStringLiteral("Qx3FolderDlg"));
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    if (installedAnswer()) dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (runDialog(dlg) != QDialog::Accepted) return {};
    const QStringList dirs = dlg.selectedFiles();
    return dirs.isEmpty() ? QString() : QDir::toNativeSeparators(dirs.front());
}

std::int32_t Qx3ChooseColor(QWidget* owner, base::Colour& colour, base::CustomColorTable& customColors) {
    // Qt keeps one set of custom colours for all colour dialogs, so the caller's 16 are loaded
    // before this dialog is built and copied back only once it is accepted.
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, toQColor(customColors[static_cast<size_t>(i)]));
    QColorDialog dlg(toQColor(colour), owner);
    dlg.setObjectName(QStringLiteral("Qx3ChooseColor"));
    if (installedAnswer()) dlg.setOption(QColorDialog::DontUseNativeDialog);
    if (runDialog(dlg) != QDialog::Accepted) return 0;
    // The current colour stands in when the dialog reports no valid selected one.
    const QColor chosen = dlg.selectedColor().isValid() ? dlg.selectedColor() : dlg.currentColor();
    colour = fromQColor(chosen);
    for (int i = 0; i < 16; ++i) customColors[static_cast<size_t>(i)] = fromQColor(QColorDialog::customColor(i));
    return 1;
}

}  // namespace fb::ui
