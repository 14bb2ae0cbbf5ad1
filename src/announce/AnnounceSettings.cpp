#include "announce/AnnounceSettings.h"

#include "route/TapeLanguageFile.h"

#include <QRegularExpression>

namespace fb::announce {

bool isLanguageList(const QString& v) {
    static const QRegularExpression kList(
        QStringLiteral("^[A-Za-z0-9]{1,8}(-[A-Za-z0-9]{1,8})*( *, *[A-Za-z0-9]{1,8}(-[A-Za-z0-9]{1,8})*)*$"));
    return v.size() <= 200 && kList.match(v).hasMatch();
}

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

}  // namespace fb::announce
