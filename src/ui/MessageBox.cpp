#include "ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace fb {

void MessageBoxSink::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, owner_);
    box.exec();
}

}  // namespace fb
