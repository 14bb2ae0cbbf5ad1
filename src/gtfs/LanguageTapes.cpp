/*
 * Builds the announcement texts for one part of a pattern in one language and packs them into CSV.
 * A text's place in the list is its line number, so languageTexts() leaves an empty string where
 * it has no words, and languageTapeFile() skips it without renumbering.
 */
#include "gtfs/LanguageTapes.h"

#include "base/Csv.h"
#include "gtfs/Sentences.h"

namespace fb::gtfs {

namespace {

// A name as a sentence can hold it: one line.
QString oneLine(QString s) {
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.simplified();
}

}  // namespace

QString languageTapeFileName(int routeNumber, Language l) {
    return QStringLiteral("%1tp.%2.csv").arg(routeNumber).arg(languageTag(l));
}

QStringList languageTexts(Language l, const std::vector<QString>& names, const QString& bound,
                          const PatternPart& part) {
    QStringList texts;
    const int n = static_cast<int>(names.size());
    if (n == 0 || l == Language::Kana) return texts;
    const QString destination = oneLine(bound.isEmpty() ? names.back() : bound);
    texts << (destination.isEmpty() ? QString() : sentence(l, Sentence::Greeting, destination));
    for (int i = part.first + 1; i <= part.last && i < n; ++i) {
        const QString name = oneLine(names[static_cast<size_t>(i)]);
        // The terminal sentence belongs to the pattern's last stop, so a part that ends earlier
        // closes with an ordinary next-stop one.
        texts << (name.isEmpty() ? QString() : sentence(l, i == n - 1 ? Sentence::Terminal : Sentence::Next, name));
    }
    return texts;
}

QByteArray languageTapeFile(const QStringList& texts) {
    QString out = QStringLiteral("line,text\r\n");
    bool any = false;
    for (qsizetype k = 0; k < texts.size(); ++k) {
        if (texts.at(k).isEmpty()) continue;
        any = true;
        out += base::csv::joinLine({QString::number(k + 1), texts.at(k)}) + QStringLiteral("\r\n");
    }
    return any ? QByteArray("\xEF\xBB\xBF") + out.toUtf8() : QByteArray();
}

}  // namespace fb::gtfs
