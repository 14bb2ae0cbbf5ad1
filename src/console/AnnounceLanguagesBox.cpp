#include "console/AnnounceLanguagesBox.h"

#include "route/TapeLanguageFile.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace fb::console {

AnnounceLanguagesBox::AnnounceLanguagesBox(QWidget* parent) : QGroupBox(QStringLiteral("放送の言語"), parent) {
    setObjectName(QStringLiteral("announceLanguages"));
    auto* layout = new QVBoxLayout(this);
    auto* japanese = new QCheckBox(QStringLiteral("日本語(いつも最初に)"), this);
    japanese->setObjectName(QStringLiteral("announce_ja"));
    japanese->setChecked(true);
    japanese->setEnabled(false);
    layout->addWidget(japanese);
    for (const QString& language : route::tapelanguages::languages()) {
        auto* b = new QCheckBox(route::tapelanguages::languageName(language), this);
        b->setObjectName(QStringLiteral("announce_") + language);
        layout->addWidget(b);
        switches_.emplace_back(language, b);
        connect(b, &QCheckBox::toggled, this, [this] { emit languagesChosen(languages()); });
    }
    auto* note = new QLabel(QStringLiteral("取り込んだ路線の放送で、日本語の文のあとに、選んだ言語の文をこの順に"
                                           "言います。その言語の文がない放送や、声のない言語は言いません。"),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
}

void AnnounceLanguagesBox::showLanguages(const QStringList& extras) {
    for (auto& [language, b] : switches_) {
        const QSignalBlocker quiet(b);
        b->setChecked(extras.contains(language, Qt::CaseInsensitive));
    }
}

QStringList AnnounceLanguagesBox::languages() const {
    QStringList out;
    for (const auto& [language, b] : switches_)
        if (b->isChecked()) out << language;
    return out;
}

}  // namespace fb::console
