#include "gtfs/ImportJob.h"

#include "gtfs/LanguageTapes.h"
#include "gtfs/OutputFolder.h"
#include "stops/ShapeFile.h"

namespace fb::gtfs {

namespace {

constexpr double kImportShare = 0.97;  // the rest is moving the files into place

}  // namespace

ImportResult runImport(const ImportRequest& request, const ProgressFn& progress, const CancelFlag* cancel) {
    ImportResult res;
    const auto report = [&](double f, const QString& phase) {
        if (progress) progress({f, phase});
    };
    report(0, QStringLiteral("フィードを開いています"));
    const Feed feed = Feed::open(request.feedPath, request.limits);
    if (!feed.error().isEmpty()) {
        res.error = QStringLiteral("%1: %2").arg(request.feedPath, feed.error());
        return res;
    }
    // The user's readings are carried over; a damaged file is not written over.
    const QString readingsFrom = request.readingsFrom.isEmpty() ? request.outDir : request.readingsFrom;
    ReadingsRead readings = loadReadings(readingsFrom);
    if (!readings.error.isEmpty()) {
        res.error = QStringLiteral("%1: %2。直すか消してから取り込み直してください").arg(readingsFrom, readings.error);
        return res;
    }
    OutputFolder out(request.outDir, request.shownOutDir);
    // The disk, not the feed, is at fault: say so first, naming the feed.
    const auto diskFull = [&](const QString& e) {
        return QStringLiteral("%1: ディスクがいっぱいのため取り込めません。空きを作ってから取り込み直してください (%2)")
            .arg(request.feedPath, e);
    };
    if (!out.begin()) {
        res.error = out.error();
        return res;
    }
    ImportOptions options;
    options.previousReadings = std::move(readings.rows);
    options.keepRecords = false;
    options.cancel = cancel;
    options.progress = progress;
    options.progressShare = kImportShare;
    res = importFeed(feed, out, options);
    if (!res.error.isEmpty()) {
        // A fault of the output names its file; one of the feed is named with the feed.
        if (out.error().isEmpty() && !res.cancelled)
            res.error = QStringLiteral("%1: %2").arg(request.feedPath, res.error);
        out.discard();
        if (out.diskFull()) res.error = diskFull(res.error);
        return res;
    }
    if (res.routes.empty()) {
        // Nothing to run: taking it as done would put an empty folder in place of a good one.
        const QStringList warnings = res.warnings;
        res = {};
        res.warnings = warnings;
        res.error = warnings.isEmpty()
                        ? QStringLiteral("%1: 系統が 1 つもできないため取り込みません").arg(request.feedPath)
                        : QStringLiteral("%1: 系統が 1 つもできないため取り込みません(理由は警告 %2 件を見てください)")
                              .arg(request.feedPath)
                              .arg(warnings.size());
        out.discard();
        return res;
    }
    report(kImportShare, QStringLiteral("ファイルを %1 に置いています").arg(request.outDir));
    if (cancel && cancel->load()) {
        res = {};
        res.cancelled = true;
        res.error = QStringLiteral("取り込みを中止しました");
        out.discard();
        return res;
    }
    // A route written now with no tape in some language, or no shape, keeps none of an earlier
    // import's: its lines would follow a tape they were not made for, its bus another road. The
    // other files of a route are always written, and files of numbers not written now are left
    // alone (they may be the user's).
    for (const RouteEntry& e : res.routes) {
        for (const Language l : kOtherLanguages)
            if (const QString name = languageTapeFileName(e.number, l); !out.writes(name)) out.removeAtCommit(name);
        if (const QString name = stops::shapeFileName(e.number); !out.writes(name)) out.removeAtCommit(name);
    }
    if (!out.commit()) {
        const QString e = out.error();
        const QStringList warnings = res.warnings;
        res = {};
        res.error = out.diskFull() ? diskFull(e) : e;
        res.warnings = warnings;
        return res;
    }
    res.removedFiles = out.removed();
    report(1.0, QStringLiteral("終わりました"));
    return res;
}

}  // namespace fb::gtfs
