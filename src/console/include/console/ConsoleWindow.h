#pragma once
// 「運行コンソール」: one window with a page per feature (route library, runs, display, remote).
// The pages are made by their owners and added here; the window only shows them.

#include <QWidget>

class QTabWidget;

namespace fb::console {

class ConsoleWindow : public QWidget {
    Q_OBJECT
public:
    explicit ConsoleWindow(QWidget* parent = nullptr);

    void addPage(QWidget* page, const QString& title);
    void showPage(QWidget* page);
    QWidget* currentPage() const;

    // Brings the window up, in front, with the keyboard.
    void present();

signals:
    void shownChanged(bool shown);

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    QTabWidget* pages_;
};

}  // namespace fb::console
