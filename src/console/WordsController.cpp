/*
 * Joins the page where words are edited to the word list: requests from the page go to the list,
 * and the list's change signal refills the page. Adding, changing and removing end in done(),
 * which takes an empty problem text as success. Listening leaves the list as it is and speaks from
 * a temporary set of words.
 */
#include "console/WordsController.h"

#include "console/ReadingsPage.h"

namespace fb::console {

WordsController::WordsController(ReadingsPage& page, speech::WordList& words, std::function<bool(const QString&)> speak,
                                 QObject* parent)
    : QObject(parent), page_(page), words_(words), speak_(std::move(speak)) {
    connect(&page_, &ReadingsPage::wordAddRequested, this, &WordsController::add);
    connect(&page_, &ReadingsPage::wordChangeRequested, this, &WordsController::change);
    connect(&page_, &ReadingsPage::wordRemoveRequested, this, &WordsController::remove);
    connect(&page_, &ReadingsPage::wordListenRequested, this, &WordsController::listen);
    connect(&words_, &speech::WordList::changed, this, [this] { page_.setWords(*words_.words()); });
    page_.setWords(*words_.words());
}

void WordsController::done(const QString& problem, const QString& success, const QString& highlight) {
    // On failure the page's words are not refilled here, and only the message appears.
    if (!problem.isEmpty()) {
        page_.showMessage(problem, true);
        return;
    }
    // The words are refilled first so that the row to highlight is there.
    page_.setWords(*words_.words());
    page_.highlightWord(highlight);
    page_.showMessage(success);
}

void WordsController::add(const QString& written, const QString& reading) {
    const QString w = written.trimmed();
    done(words_.add(w, reading),
         QStringLiteral("「%1」をこれから「%2」と読みます。").arg(w, speech::normalizedWordReading(reading)), w);
}

// The old spelling is passed on untrimmed, as it is the key of the kept entry; only the new one is
// trimmed.
void WordsController::change(const QString& oldWritten, const QString& written, const QString& reading) {
    const QString w = written.trimmed();
    done(words_.change(oldWritten, w, reading),
         QStringLiteral("「%1」をこれから「%2」と読みます。").arg(w, speech::normalizedWordReading(reading)), w);
}

void WordsController::remove(const QString& written) {
    done(words_.remove(written), QStringLiteral("「%1」をことばから消しました。").arg(written), QString());
}

void WordsController::listen(const QString& written, const QString& reading) {
    const QString w = written.trimmed(), r = speech::normalizedWordReading(reading);
    QString text;
    if (w.isEmpty()) {
        text = speech::katakana(r);
    } else {
        // The word as typed takes the place of the one kept, so it is heard before it is kept.
        std::vector<speech::Phrase> trial;
        // With no reading typed, nothing is added to the trial, and the loop below still drops the
        // kept entry, so the word is heard as if it had none.
        if (!r.isEmpty()) {
            if (const QString problem = speech::wordProblem(w, r); !problem.isEmpty()) {
                page_.showMessage(problem, true);
                return;
            }
            trial.push_back({w, r});
        }
        for (const speech::Phrase& p : *words_.words())
            if (p.written != w) trial.push_back(p);
        text = speech::spokenForm(w, trial);
    }
    if (text.isEmpty()) return;
    // An empty speak_ is tested first, since calling an empty std::function throws.
    if (!speak_ || !speak_(text)) page_.showMessage(QStringLiteral("読み上げの声が使えません。"), true);
}

}  // namespace fb::console
