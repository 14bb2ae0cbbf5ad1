#include "library/RouteLibrary.h"

#include "base/Cp932.h"
#include "base/Csv.h"
#include "gtfs/PatternSteps.h"
#include "gtfs/Readings.h"
#include "gtfs/StopNames.h"
#include "route/Hy3Format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>

namespace fb::library {

namespace {

// Far above what an import writes for the largest region; a bigger file is not one of ours.
constexpr qint64 kMaxIndexBytes = 64LL * 1024 * 1024;
// A fare file of 301 rows with the longest names the format allows.
constexpr qint64 kMaxFareFileBytes = 301LL * (2 + 0xFFFF + 2 + 2 * route::hy3::kColumns) + 2;

// The bytes of a regular file of at most maxBytes; nothing for anything else (a FIFO would block).
bool readRegular(const QString& path, qint64 maxBytes, QByteArray& bytes) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > maxBytes) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    bytes = f.read(maxBytes + 1);
    return bytes.size() <= maxBytes;
}

QString text(const QByteArray& bytes) { return QString::fromUtf8(bytes); }

struct Columns {
    QHash<QString, int> index;
    // The cell as the feed wrote it: the writers guard cells a spreadsheet would run as formulas.
    QString at(const QStringList& fields, const char* name) const {
        const int i = index.value(QString::fromLatin1(name), -1);
        return i >= 0 && i < fields.size() ? base::csv::restoreFormulaText(fields.at(i)) : QString();
    }
};

// The English name of each stop (names.csv), by the fare data file's name and the feed's, as the
// readings; a feed imported before names were written, or a damaged file, has none.
QHash<QString, QString> readEnglish(const QString& folder) {
    QHash<QString, QString> english;
    for (const gtfs::StopNameRow& row : gtfs::loadStopNames(folder).rows) {
        if (row.en.isEmpty()) continue;
        english.insert(row.stopName, row.en);
        const QString board = base::cp932::decode(gtfs::boardName(row.stopName).bytes);
        if (!english.contains(board)) english.insert(board, row.en);
    }
    return english;
}

// The reading of each stop, by the name the fare data file holds (the board's full-width form) and by
// the feed's own; a damaged readings.csv costs only the readings.
QHash<QString, QString> readReadings(const QString& folder) {
    QHash<QString, QString> readings;
    for (const gtfs::ReadingRow& row : gtfs::loadReadings(folder).rows) {
        if (row.stopName.isEmpty() || row.reading.isEmpty()) continue;
        readings.insert(row.stopName, row.reading);
        const QString board = base::cp932::decode(gtfs::boardName(row.stopName).bytes);
        if (!readings.contains(board)) readings.insert(board, row.reading);
    }
    return readings;
}

}  // namespace

QString defaultRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/fareboard/routes");
}

QString feedFolderName(const QString& feedPath) {
    // Either separator, whichever system the path was typed on.
    QString p = QDir::cleanPath(QString(feedPath).replace(QLatin1Char('\\'), QLatin1Char('/')));
    while (p.endsWith(QLatin1Char('/')) && p.size() > 1) p.chop(1);
    QString name = p.section(QLatin1Char('/'), -1);
    if (name.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) name.chop(4);
    QString safe;
    for (const QChar ch : name) {
        const bool plain =
            ch.isLetterOrNumber() || ch == QLatin1Char('-') || ch == QLatin1Char('_') || ch == QLatin1Char('.');
        safe += plain ? ch : QLatin1Char('_');
    }
    // A name of dots only would climb out of the library, a leading dot would hide the folder.
    while (safe.startsWith(QLatin1Char('.'))) safe.remove(0, 1);
    if (safe.isEmpty()) safe = QStringLiteral("feed");
    return safe.left(100);
}

bool scanFeed(const QString& folder, std::vector<LibraryRoute>& out, QString* problem, QString* skipped) {
    const auto fail = [&](const QString& why) {
        if (problem) *problem = why;
        return false;
    };
    QByteArray bytes;
    if (!readRegular(folder + QStringLiteral("/routes.csv"), kMaxIndexBytes, bytes))
        return fail(QStringLiteral("routes.csv を読めません"));
    const base::csv::Table t = base::csv::parse(text(bytes));
    if (!t.error.isEmpty() || t.lines.empty()) return fail(QStringLiteral("routes.csv が壊れています"));
    Columns c;
    for (int i = 0; i < t.lines.front().fields.size(); ++i) c.index.insert(t.lines.front().fields.at(i), i);
    if (!c.index.contains(QStringLiteral("route_number")))
        return fail(QStringLiteral("routes.csv に route_number がありません"));

    const QHash<QString, QString> readings = readReadings(folder);
    const QHash<QString, QString> english = readEnglish(folder);
    const QString feed = QFileInfo(folder).fileName();
    const timetable::FeedValidity validity = timetable::loadFeedValidity(folder);
    const std::size_t first = out.size();
    QStringList badLines;
    int bad = 0;
    for (std::size_t i = 1; i < t.lines.size(); ++i) {
        const QStringList& f = t.lines[i].fields;
        bool ok = false;
        LibraryRoute r;
        r.number = c.at(f, "route_number").toInt(&ok);
        if (!ok || r.number < 1 || r.number > 99999) {
            if (++bad <= 10) badLines << QString::number(t.lines[i].number);
            continue;
        }
        r.feed = feed;
        r.folder = folder;
        r.validity = validity;
        r.routeId = c.at(f, "route_id");
        r.routeName = c.at(f, "route_name");
        r.routeNameKana = c.at(f, "route_name_kana");
        r.routeShortName = c.at(f, "route_short_name");
        r.agency = c.at(f, "agency_name");
        r.direction = c.at(f, "direction");
        r.headsign = c.at(f, "headsign");
        r.firstStop = c.at(f, "first_stop");
        r.lastStop = c.at(f, "last_stop");
        r.stops = c.at(f, "stops").toInt();
        r.tickets = c.at(f, "tickets").toInt();
        r.part = c.at(f, "part");
        r.routeNameEn = c.at(f, "route_name_en");
        r.headsignEn = c.at(f, "headsign_en");
        r.firstStopEn = c.at(f, "first_stop_en");
        r.lastStopEn = c.at(f, "last_stop_en");
        QByteArray fare;
        if (readRegular(QStringLiteral("%1/%2.hy3").arg(folder).arg(r.number), kMaxFareFileBytes, fare)) {
            for (const route::hy3::Record& rec : route::hy3::parse(fare).records) {
                const QString name = rec.name();
                r.stopNames << name;
                r.stopReadings << readings.value(name);
            }
        }
        for (const QString& name : r.stopNames)
            if (const QString en = english.value(name); !en.isEmpty()) r.stopNamesEn << en;
        out.push_back(std::move(r));
    }
    std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                     [](const LibraryRoute& a, const LibraryRoute& b) { return a.number < b.number; });
    if (skipped && bad > 0)
        *skipped =
            QStringLiteral("routes.csv の %1 行目%2は系統番号が読めないため、%3 行を一覧に入れていません")
                .arg(badLines.join(QStringLiteral("、")), bad > badLines.size() ? QStringLiteral("など") : QString())
                .arg(bad);
    return true;
}

QString fareFileProblem(const LibraryRoute& route) {
    const QString path = QStringLiteral("%1/%2.hy3").arg(route.folder).arg(route.number);
    const QString fix = QStringLiteral("フィードを取り込み直してください");
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("系統 %1 の運賃データ %2 がないため設定できません。%3")
            .arg(QString::number(route.number), path, fix);
    QByteArray bytes;
    if (!readRegular(path, kMaxFareFileBytes, bytes))
        return QStringLiteral("系統 %1 の運賃データ %2 を読めないため設定できません。%3")
            .arg(QString::number(route.number), path, fix);
    const route::hy3::Parsed parsed = route::hy3::parse(bytes);
    if (parsed.records.empty() || parsed.completeRecords < static_cast<int>(parsed.records.size()))
        return QStringLiteral("系統 %1 の運賃データ %2 が壊れているため設定できません。%3")
            .arg(QString::number(route.number), path, fix);
    return {};
}

ScanResult scan(const QString& root) {
    ScanResult result;
    const QDir dir(root);
    const QStringList feeds = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& feed : feeds) {
        QString problem, skipped;
        if (!scanFeed(dir.filePath(feed), result.routes, &problem, &skipped))
            result.problems << feed + QStringLiteral(": ") + problem;
        if (!skipped.isEmpty()) result.problems << feed + QStringLiteral(": ") + skipped;
    }
    return result;
}

}  // namespace fb::library
