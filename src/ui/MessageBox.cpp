/*
 * Offers each message to the optional instead handler first and opens a modal box only when that
 * is unset or returns false.
 */
#include "ui/MessageBox.h"

#include "ui/Dialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace fb::ui {

void MessageBoxSink::showMessage(const QString& text) {
    if (instead && instead(text)) return;
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, owner_);
    ui::runDialog(box);
}

void MessageBoxSink::showError(const QString& title, const QString& text) {
    // The handler receives the text alone; the title is not passed on.
    if (instead && instead(text)) return;
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, owner_);
    ui::runDialog(box);
}

}  // namespace fb::ui
