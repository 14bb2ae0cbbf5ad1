// The two calls that hand a plug-in's texts to widgets of the options dialog and the control panel.

#include "ticket/TicketPlugin.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace fb::ticket {

std::int32_t QX4_SetPlgComment(const QString& path, QWidget* textBox) {
    auto* plain = qobject_cast<QPlainTextEdit*>(textBox);
    auto* rich = qobject_cast<QTextEdit*>(textBox);
    auto* line = qobject_cast<QLineEdit*>(textBox);
    if (!plain && !rich && !line) return 0;
    const std::optional<QString> notes = pluginNotes(path);
    if (!notes) return 0;
    if (plain) plain->setPlainText(*notes);
    if (rich) rich->setPlainText(*notes);
    if (line) line->setText(*notes);
    return 1;
}

std::int32_t QX4_SetCorpAddList(const QString& path, QWidget* list) {
    auto* combo = qobject_cast<QComboBox*>(list);
    if (!combo) return 0;
    const std::optional<QStringList> names = pluginCompanies(path);
    if (!names) return 0;
    // Adding names chooses none: a list with nothing chosen stays so until the operator picks one.
    const int chosen = combo->currentIndex();
    combo->addItems(*names);
    combo->setCurrentIndex(chosen);
    return 1;
}

}  // namespace fb::ticket
