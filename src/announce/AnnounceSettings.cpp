/*
 * Turns the setting that lists announcement languages into usable values and back. The stored text
 * is read as one comma-separated list, checked against the pattern, and reduced to the extra
 * languages that route::tapelanguages::languages() knows.
 */
#include "announce/AnnounceSettings.h"

#include "route/TapeLanguageFile.h"

#include <QRegularExpression>

namespace fb::announce {

// Spaces may stand only around the commas: "ja, en-US" passes, while "ja,,en", a leading space and
// the empty string fail.
bool isLanguageList(const QString& v) {
    static const QRegularExpression kList(
        QStringLiteral("^[A-Za-z0-9]{1,8}(-[A-Za-z0-9]{1,8})*( *, *[A-Za-z0-9]{1,8}(-[A-Za-z0-9]{1,8})*)*$"));
    return v.size() <= 200 && kList.match(v).hasMatch();
}

// The outer loop runs over the known languages, so their order decides the result, repeats
// collapse and unknown tags drop out.
QStringList extraLanguages(const QString& list) {
    const QStringList asked = list.split(QLatin1Char(','));
    QStringList out;
    for (const QString& language : route::tapelanguages::languages()) {
        for (const QString& a : asked) {
            if (a.trimmed().compare(language, Qt::CaseInsensitive) == 0) {
                out << language;
                break;
            }
        }
    }
    return out;
}

QString languageList(const QStringList& extras) {
    return (QStringList{QStringLiteral("ja")} + extraLanguages(extras.join(QLatin1Char(',')))).join(QLatin1Char(','));
}

QString storedLanguages(const base::UserSettings& settings) {
    const QVariant stored = settings.value(keys::kLanguages.key());
    // A list value is joined back with commas and checked again; if it fails, the fallback is
    // used.
    if (stored.typeId() == QMetaType::QStringList) {
        QStringList tags = stored.toStringList();
        for (QString& t : tags) t = t.trimmed();
        const QString list = tags.join(QLatin1Char(','));
        return keys::kLanguages.accepts(list) ? list : keys::kLanguages.fallback();
    }
    return settings.get(keys::kLanguages);
}

}  // namespace fb::announce
