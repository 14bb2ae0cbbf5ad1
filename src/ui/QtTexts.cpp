#include "ui/QtTexts.h"

#include "base/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace fb::ui {

bool installQtJapanese(QCoreApplication& app) {
    // Month and day names of the calendars and date fields, too.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    // Qt's own folder first; a deployed copy keeps its translations beside the executable.
    const QString folders[] = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               QDir(base::executableDir()).filePath(QStringLiteral("translations"))};
    for (const QString& folder : folders) {
        auto* t = new QTranslator(&app);
        if (t->load(QStringLiteral("qtbase_ja"), folder) && QCoreApplication::installTranslator(t)) return true;
        delete t;
    }
    return false;
}

}  // namespace fb::ui
