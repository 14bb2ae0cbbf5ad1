#pragma once
// The program's way of showing a message the operator must see.

#include "base/Messages.h"

#include <functional>

class QWidget;

namespace fb::ui {

// Modal QMessageBox over owner, shown through the companion library's dialog runner (so that a
// test can answer it like any other dialog).
class MessageBoxSink final : public base::MessageSink {
public:
    explicit MessageBoxSink(QWidget* owner = nullptr) : owner_(owner) {}
    void showMessage(const QString& text) override;
    void showError(const QString& title, const QString& text) override;
    void setOwner(QWidget* owner) { owner_ = owner; }

    // Asked first: true takes the message, and no box is shown. A command from a remote control
    // must not leave a dialog waiting at the computer.
    std::function<bool(const QString& text)> instead;

private:
    QWidget* owner_;
};

}  // namespace fb::ui
