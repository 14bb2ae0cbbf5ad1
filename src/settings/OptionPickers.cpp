/*
 * Fills a set of callables with Qt's stock file, folder, colour and date dialogs, and paints a
 * small digit preview. Colours are held as packed integers and pass through the two converters
 * whenever they enter or leave Qt. A cancelled colour or date dialog returns false and leaves the
 * caller's values alone, while the file and folder dialogs then return an empty string.
 */
#include "settings/OptionPickers.h"

#include "platform/Fonts.h"

#include <QCalendarWidget>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace fb {

// Red sits in the low byte, so 0x0000FF is red and 0xFF0000 is blue, the reverse of the usual
// RRGGBB order.
QColor toQColor(Colour c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
Colour fromQColor(const QColor& c) {
    return Colour(c.red()) | (Colour(c.green()) << 8) | (Colour(c.blue()) << 16);
}

namespace {

// "desc NUL pattern NUL ... NUL" as Qt's "desc (pattern);;...".
QString qtFilter(const QString& filter) {
    // Descriptions and patterns pair up by position, so neither may be empty: a skipped one would
    // shift the pairs after it.
    const QStringList parts = filter.split(QChar(0), Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& desc = parts[i];
        const QString& pat = parts[i + 1];
        // "Text" with "*.txt" becomes "Text (*.txt)"; a description that already has a bracket is
        // kept whole and its pattern is not added.
        out << (desc.contains(QLatin1Char('(')) ? desc : desc + QStringLiteral(" (") + pat + QLatin1Char(')'));
    }
    return out.join(QStringLiteral(";;"));
}

}  // namespace

OptionPickers OptionPickers::standard() {
    OptionPickers p;
    p.fileDlg = [](QWidget* owner, const QString& filter, const QString& title) {
        return QFileDialog::getOpenFileName(owner, title, QString(), qtFilter(filter));
    };
    p.folderDlg = [](QWidget* owner, const QString& title) {
        return QFileDialog::getExistingDirectory(owner, title);
    };
    p.chooseColor = [](QWidget* owner, Colour& colour, CustomColorTable& custom) {
        // Qt keeps one custom colour table for the whole program, so the caller's is loaded before
        // the dialog and read back after it.
        for (int i = 0; i < QColorDialog::customCount() && i < kCustomColorCount; ++i)
            QColorDialog::setCustomColor(i, toQColor(custom[static_cast<size_t>(i)]));
        const QColor chosen = QColorDialog::getColor(toQColor(colour), owner);
        // Cancelling gives an invalid colour; leaving here, before the read-back, keeps the
        // caller's table as it was.
        if (!chosen.isValid()) return false;
        for (int i = 0; i < QColorDialog::customCount() && i < kCustomColorCount; ++i)
            custom[static_cast<size_t>(i)] = fromQColor(QColorDialog::customColor(i));
        colour = fromQColor(chosen);
        return true;
    };
    p.chooseDate = [](QWidget* owner, int& y, int& m, int& d) {
        QDialog dlg(owner);
        // The dialog owns the calendar, which therefore still exists when its date is read after
        // exec() returns.
        auto* cal = new QCalendarWidget(&dlg);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
        auto* lay = new QVBoxLayout(&dlg);
        lay->addWidget(cal);
        lay->addWidget(buttons);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
        if (dlg.exec() != QDialog::Accepted) return false;
        const QDate date = cal->selectedDate();
        y = date.year();
        m = date.month();
        d = date.day();
        return true;
    };
    p.openFolder = [](const QString& folder) {
        if (!folder.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    return p;
}

PreviewDigit::PreviewDigit(QWidget* parent) : QWidget(parent) { setDegitSize(0); }

// The argument has no effect: the size follows places_, so three places give 39 by 20 pixels.
void PreviewDigit::setDegitSize(int) {
    setFixedSize(places_ * 13, 20);
    update();
}
void PreviewDigit::setValue(const QString& v) { value_ = v; update(); }
void PreviewDigit::setBackColor(Colour c) { back_ = c; update(); }
void PreviewDigit::setBaseForeColor(Colour c) { base_ = c; update(); }
void PreviewDigit::setDegitForeColor(Colour c) { lit_ = c; update(); }

void PreviewDigit::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), toQColor(back_));
    p.setFont(platform::fontFor(QString::fromUtf8(platform::kFaceDegitA), 16, true));
    const QString unlit(places_, QLatin1Char('8'));
    // With four places, "230" becomes "!230" and "12345" keeps its last four digits, so the text
    // is as long as the row of 8s beneath it.
    const QString shown = value_.rightJustified(places_, QLatin1Char('!')).right(places_);
    const int ascent = p.fontMetrics().ascent();
    // drawText takes the baseline: a height of 20 and an ascent of 16 put it at 17.
    const int y = (height() + ascent) / 2 - 1;
    p.setPen(toQColor(base_));
    p.drawText(0, y, unlit);
    p.setPen(toQColor(lit_));
    p.drawText(0, y, shown);
}

}  // namespace fb
