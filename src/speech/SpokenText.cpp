#include "speech/SpokenText.h"

namespace fb::speech {

QString spokenForm(const QString& text, const std::vector<Phrase>& userWords) {
    QString out = text;
    for (const Phrase& p : userWords)
        if (!p.written.isEmpty()) out.replace(p.written, p.reading);
    return out;
}

}  // namespace fb::speech
