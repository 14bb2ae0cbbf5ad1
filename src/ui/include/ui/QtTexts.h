#pragma once
// Qt's own dialogs (folder, file, colour and font pickers, standard buttons) speak Japanese like
// the rest of the program, whatever the system locale.

class QCoreApplication;

namespace fb::ui {

// Installs Qt's Japanese translations on the application (the translator is owned by app) and
// makes Japanese the default locale of every widget. Returns false when no translation file was
// found (the dialogs then stay in English).
bool installQtJapanese(QCoreApplication& app);

}  // namespace fb::ui
