/*
 * Imports a feed into a hidden staging folder inside the library root, then swaps that folder in
 * for the feed's old one by renaming. Until the swap, each early return leaves the old folder
 * untouched and lets the temporary folder delete itself.
 */
#include "library/LibraryImport.h"

#include "gtfs/ImportJob.h"
#include "library/RouteLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace fb::library {

// The old folder is renamed aside first and deleted only once the new one is in place; if the
// second rename fails, the old one is renamed back. A failure to delete the old folder does not
// change the result.
bool replaceFolder(const QString& complete, const QString& target, QString* error) {
    const auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    QDir parent = QFileInfo(target).absoluteDir();
    const QString name = QFileInfo(target).fileName();
    QString aside;
    if (QFileInfo::exists(target)) {
        // Takes the first free name: with .city.old0 left from an earlier run, city goes to
        // .city.old1.
        for (int i = 0; aside.isEmpty() || QFileInfo::exists(aside); ++i)
            aside = parent.filePath(QStringLiteral(".%1.old%2").arg(name).arg(i));
        if (!parent.rename(name, QFileInfo(aside).fileName()))
            return fail(QStringLiteral("%1 を置き換えられません").arg(target));
    }
    if (!QDir().rename(complete, target)) {
        if (!aside.isEmpty()) parent.rename(QFileInfo(aside).fileName(), name);
        return fail(QStringLiteral("%1 を置けません").arg(target));
    }
    if (!aside.isEmpty()) QDir(aside).removeRecursively();
    return true;
}

ImportOutcome importIntoLibrary(const QString& feedPath, const QString& root, const ImportProgress& progress,
                                const std::atomic<bool>& cancel) {
    ImportOutcome out;
    const auto say = [&](double f, const QString& phase) {
        if (progress) progress(f, phase);
    };
    const auto stopped = [&] {
        out.cancelled = true;
        out.message = QStringLiteral("読み込みを中止しました。路線の一覧は前のままです。");
        return out;
    };
    if (cancel.load()) return stopped();
    say(0.0, QStringLiteral("フィードを読んでいます"));
    if (!QDir().mkpath(root)) {
        out.message = QStringLiteral("%1: フォルダーを作れません").arg(root);
        return out;
    }
    // The feed's folder is made anew beside the old one and replaces it whole, so that files of an
    // older import the new one no longer has do not stay; the user's readings are carried over.
    const QString name = feedFolderName(feedPath);
    const QString target = QDir(root).filePath(name);
    // Staged under root, beside the target, so that the final step is a rename within one folder
    // and not a copy.
    QTemporaryDir stage(QDir(root).filePath(QStringLiteral(".%1.new-XXXXXX").arg(name)));
    if (!stage.isValid()) {
        out.message = QStringLiteral("%1: 作業用のフォルダーを作れません").arg(root);
        return out;
    }
    // Must be done before runImport, which takes the user's readings from the readings.csv already
    // in its output folder.
    const QString oldReadings = QDir(target).filePath(gtfs::kReadingsFile);
    if (QFileInfo::exists(oldReadings) && !QFile::copy(oldReadings, QDir(stage.path()).filePath(gtfs::kReadingsFile))) {
        out.message = QStringLiteral("%1: 読みの一覧を引き継げません").arg(oldReadings);
        return out;
    }
    gtfs::ImportRequest request;
    request.feedPath = feedPath;
    request.outDir = stage.path();
    // The import fills 95% of the bar, so its 0.5 is reported as 0.475; 1.0 is reported only after
    // the swap.
    const gtfs::ImportResult result =
        gtfs::runImport(request, [&](const gtfs::ImportProgress& p) { say(0.95 * p.fraction, p.phase); }, &cancel);
    // Tested before error, because a cancelled import sets error too. This is the last look at the
    // flag: a cancel that comes during the swap has no effect.
    if (result.cancelled || cancel.load()) return stopped();
    if (!result.error.isEmpty()) {
        out.message = result.error;
        out.warnings = result.warnings;
        return out;
    }
    QString error;
    if (!replaceFolder(stage.path(), target, &error)) {
        out.message = error;
        return out;
    }
    // The staging path was renamed away, so there is nothing left there to remove.
    stage.setAutoRemove(false);
    out.ok = true;
    out.feedFolder = target;
    out.routes = static_cast<int>(result.routes.size());
    out.warnings = result.warnings;
    out.message = out.warnings.isEmpty()
                      ? QStringLiteral("%1 系統を読み込みました。").arg(out.routes)
                      : QStringLiteral("%1 系統を読み込みました(警告 %2 件)。").arg(out.routes).arg(out.warnings.size());
    say(1.0, QStringLiteral("できました"));
    return out;
}

}  // namespace fb::library
