/*
 * Shows a fixed Japanese check box beside one for each language route::tapelanguages lists. A tick
 * by the user sends the whole new choice through languagesChosen, while showLanguages sets the
 * boxes from outside and sends nothing back.
 */
#include "console/AnnounceLanguagesBox.h"

#include "route/TapeLanguageFile.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace fb::console {

AnnounceLanguagesBox::AnnounceLanguagesBox(QWidget* parent) : QGroupBox(QStringLiteral("放送の言語"), parent) {
    setObjectName(QStringLiteral("announceLanguages"));
    // One row: the page holds other groups above and below.
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* japanese = new QCheckBox(QStringLiteral("日本語"), this);
    japanese->setObjectName(QStringLiteral("announce_ja"));
    japanese->setChecked(true);
    japanese->setEnabled(false);
    row->addWidget(japanese);
    for (const QString& language : route::tapelanguages::languages()) {
        auto* b = new QCheckBox(route::tapelanguages::languageName(language), this);
        b->setObjectName(QStringLiteral("announce_") + language);
        row->addWidget(b);
        // The fixed Japanese box stays out of switches_, so showLanguages cannot clear it and
        // languages() does not report it.
        switches_.emplace_back(language, b);
        connect(b, &QCheckBox::toggled, this, [this] { emit languagesChosen(languages()); });
    }
    row->addStretch(1);
    layout->addLayout(row);
    // Said on hovering rather than shown: the page is full of groups.
    setToolTip(
        QStringLiteral("取り込んだ路線の放送で、日本語の文のあとに、選んだ言語の文をこの順に言います"
                       "(その言語の文や声がなければ言いません)。"));
}

void AnnounceLanguagesBox::showLanguages(const QStringList& extras) {
    for (auto& [language, b] : switches_) {
        // Without the blocker each box that changes would emit languagesChosen with a half-updated
        // list.
        const QSignalBlocker quiet(b);
        b->setChecked(extras.contains(language, Qt::CaseInsensitive));
    }
}

// The result follows the order of the boxes, not the order in which they were ticked.
QStringList AnnounceLanguagesBox::languages() const {
    QStringList out;
    for (const auto& [language, b] : switches_)
        if (b->isChecked()) out << language;
    return out;
}

}  // namespace fb::console
