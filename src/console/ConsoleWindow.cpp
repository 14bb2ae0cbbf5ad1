/*
 * Holds the console's pages as tabs in one top-level window and tells the rest of the program,
 * through shownChanged, when that window opens or really closes. Pages are added with addPage and
 * afterwards addressed by their widget pointer, so callers need not keep tab indexes.
 */
#include "console/ConsoleWindow.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace fb::console {

ConsoleWindow::ConsoleWindow(QWidget* parent) : QWidget(parent, Qt::Window), pages_(new QTabWidget(this)) {
    setObjectName(QStringLiteral("ConsoleWindow"));
    setWindowTitle(QStringLiteral("運行コンソール"));
    pages_->setObjectName(QStringLiteral("consolePages"));
    pages_->setDocumentMode(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(pages_);
    resize(760, 520);
}

void ConsoleWindow::addPage(QWidget* page, const QString& title) { pages_->addTab(page, title); }

void ConsoleWindow::showPage(QWidget* page) { pages_->setCurrentWidget(page); }

QWidget* ConsoleWindow::currentPage() const { return pages_->currentWidget(); }

// show() alone leaves a minimised window minimised, so it is restored first, then raised and given
// the keyboard.
void ConsoleWindow::present() {
    show();
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void ConsoleWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    emit shownChanged(true);
}

void ConsoleWindow::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // A minimised window is still open; only a real close counts.
    if (!isMinimized()) emit shownChanged(false);
}

}  // namespace fb::console
