#pragma once
// Messages the operator must see. Logic reports through this interface so that it can be tested
// without windows; the program shows each as an OK-only message box.

#include <QString>
#include <QStringList>

namespace fb::base {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // A message without an icon, titled with the program's name.
    virtual void showMessage(const QString& text) = 0;
    // An error with the stop icon under its own title.
    virtual void showError(const QString& title, const QString& text) = 0;
};

// Keeps what was said, for tests and for the command-line tools.
class RecordingSink final : public MessageSink {
public:
    void showMessage(const QString& text) override { messages.append(text); }
    void showError(const QString& title, const QString& text) override {
        errorTitles.append(title);
        errors.append(text);
    }
    QStringList messages;
    QStringList errorTitles;
    QStringList errors;
};

}  // namespace fb::base
