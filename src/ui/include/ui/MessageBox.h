#pragma once
// The program's way of showing a message the operator must see.

#include "base/Messages.h"

class QWidget;

namespace fb {

// Modal QMessageBox over owner, shown through the companion library's dialog runner (so that a
// test can answer it like any other dialog).
class MessageBoxSink final : public MessageSink {
public:
    explicit MessageBoxSink(QWidget* owner = nullptr) : owner_(owner) {}
    void showMessage(const QString& text) override;
    void showError(const QString& title, const QString& text) override;
    void setOwner(QWidget* owner) { owner_ = owner; }

private:
    QWidget* owner_;
};

}  // namespace fb
