#pragma once
// Messages the operator must see. Logic reports through this interface so that it can be tested
// without windows; the program shows each as an OK-only message box with no icon.

#include <QString>
#include <QStringList>

namespace fb {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void showMessage(const QString& text) = 0;
};


// Keeps what was said, for tests and for the command-line tools.
class RecordingSink final : public MessageSink {
public:
    void showMessage(const QString& text) override { messages.append(text); }
    QStringList messages;
};

}  // namespace fb
