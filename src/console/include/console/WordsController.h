#pragma once
// The work behind 「ことば」 on the page 「読み」: the user's words added, changed and removed in the
// program's one WordList (kept per user at once; what cannot be kept is said on the page and
// changes nothing), and 「試聴」 of a word as typed, said through the program's speech as every
// announcement is.

#include "speech/UserWords.h"

#include <QObject>

#include <functional>

namespace fb::console {

class ReadingsPage;

class WordsController : public QObject {
    Q_OBJECT
public:
    // speak: says a text the voice is to be given as it is (false: no speech).
    WordsController(ReadingsPage& page, speech::WordList& words, std::function<bool(const QString&)> speak,
                    QObject* parent = nullptr);

    void add(const QString& written, const QString& reading);
    void change(const QString& oldWritten, const QString& written, const QString& reading);
    void remove(const QString& written);
    // Says written with reading as its reading (over the words kept), or the reading alone.
    void listen(const QString& written, const QString& reading);

private:
    void done(const QString& problem, const QString& success, const QString& highlight);

    ReadingsPage& page_;
    speech::WordList& words_;
    std::function<bool(const QString&)> speak_;
};

}  // namespace fb::console
