#pragma once
// The switches of the languages the announcements are said in, a group of its own: Japanese,
// always said (it is the tape itself), then one switch for each language a tape may have lines in,
// in the order they are said. It shows what is switched on and asks for changes.

#include <QGroupBox>
#include <QStringList>

#include <vector>

class QCheckBox;

namespace fb::console {

class AnnounceLanguagesBox : public QGroupBox {
    Q_OBJECT
public:
    explicit AnnounceLanguagesBox(QWidget* parent = nullptr);

    // The languages switched on after Japanese; shown without asking for anything.
    void showLanguages(const QStringList& extras);
    QStringList languages() const;

signals:
    // The switches now on, after Japanese, in the order said.
    void languagesChosen(const QStringList& extras);

private:
    std::vector<std::pair<QString, QCheckBox*>> switches_;
};

}  // namespace fb::console
