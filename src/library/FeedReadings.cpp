/*
 * Finds the feeds in a library that have a readings file, and loads one feed's readings as a
 * sorted list of stops that can be searched. Loading decides for each stop which reading is shown
 * and where it came from, adds a remark where the reading needs a look, and builds one folded
 * search text. Matching folds the query the same way and looks for it in that text, so both sides
 * must keep using the same folding.
 */
#include "library/FeedReadings.h"

#include "library/RouteFilter.h"

#include "gtfs/Romaji.h"
#include "gtfs/StopNames.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace fb::library {

namespace {

// The English names of the feed's stops (names.csv); none for a feed imported before they were
// written.
QHash<QString, QString> englishNames(const QString& folder) {
    // A stop name listed twice keeps its last non-empty English name, as insert replaces the
    // earlier one.
    QHash<QString, QString> english;
    for (const gtfs::StopNameRow& row : gtfs::loadStopNames(folder).rows)
        if (!row.en.isEmpty()) english.insert(row.stopName, row.en);
    return english;
}

}  // namespace

std::vector<LibraryFeed> feedsWithReadings(const QString& root) {
    std::vector<LibraryFeed> feeds;
    const QDir dir(root);
    // Hidden folders are an import's work in progress or an old feed on its way out.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = dir.filePath(name);
        if (QFileInfo(QDir(folder).filePath(gtfs::kReadingsFile)).isFile()) feeds.push_back({name, folder});
    }
    return feeds;
}

// The hits are ascending indexes into stops and hold only while stops keeps its order. A query
// that folds to nothing matches every stop.
std::vector<int> FeedReadings::match(const QString& query) const {
    const QString q = foldForSearch(query);
    std::vector<int> hits;
    for (std::size_t i = 0; i < stops.size(); ++i)
        if (q.isEmpty() || stops[i].folded.contains(q)) hits.push_back(static_cast<int>(i));
    return hits;
}

// The name must match exactly, without folding. The pointer goes into stops, so changing that
// vector can leave it dangling; null means no such stop.
const StopReading* FeedReadings::find(const QString& stopName) const {
    const auto it =
        std::find_if(stops.begin(), stops.end(), [&](const StopReading& s) { return s.row.stopName == stopName; });
    return it == stops.end() ? nullptr : &*it;
}

FeedReadings loadFeedReadings(const LibraryFeed& feed, const DictionaryReading& dictionary,
                              const std::function<bool()>& cancelled) {
    FeedReadings out;
    out.feed = feed;
    gtfs::ReadingsRead read = gtfs::loadReadings(feed.folder);
    if (!read.error.isEmpty()) {
        out.error = read.error;
        return out;
    }
    out.stops.reserve(read.rows.size());
    // One separator that folding never produces keeps a match from spanning two fields.
    const QChar sep(0x1F);
    // Sort keys, kept in step with out.stops: entry i of both belongs to the same stop.
    std::vector<QString> order;
    order.reserve(read.rows.size());
    const QHash<QString, QString> english = englishNames(feed.folder);
    for (gtfs::ReadingRow& row : read.rows) {
        // A cancelled load still sorts and returns the rows done so far, with no error set, so the
        // caller has to remember that it cancelled.
        if (cancelled && cancelled()) break;
        StopReading s;
        const QString inUse = gtfs::readingInUse(row);
        if (row.source == gtfs::ReadingSource::User && !row.reading.isEmpty()) {
            s.origin = ReadingOrigin::User;
            s.shown = inUse;
            // A difference means the user's text is not what gets spoken. The reading in use is
            // shown instead, then the dictionary's, then the stop name, so the stop is not shown
            // blank.
            if (inUse != gtfs::normalizedReading(row.reading)) {
                // Edited by hand into what the speech cannot say: shown as the announcements say it.
                if (s.shown.isEmpty()) s.shown = dictionary ? dictionary(row.stopName) : QString();
                if (s.shown.isEmpty()) s.shown = row.stopName;
                s.look = QStringLiteral(
                             "readings.csv の読み「%1」は使えません: "
                             "%2。放送は%3で言います。読みを直すか「元に戻す」を押してください")
                             .arg(row.reading.left(80), gtfs::readingProblem(gtfs::normalizedReading(row.reading)),
                                  inUse.isEmpty() ? QStringLiteral("停留所名のまま")
                                                  : QStringLiteral("フィードの読み「%1」").arg(inUse));
            }
        } else if (row.source == gtfs::ReadingSource::Feed && !row.reading.isEmpty()) {
            s.origin = ReadingOrigin::Feed;
            s.shown = row.reading;
        } else {
            // Rows marked as user or feed land here too when their reading is empty.
            s.origin = ReadingOrigin::Dictionary;
            s.shown = dictionary ? dictionary(row.stopName) : QString();
            if (s.shown.isEmpty()) s.shown = row.stopName;
        }
        // A remark about an unusable user reading is kept; oddities are looked for only when there
        // is none. At most five are named.
        if (s.look.isEmpty()) {
            const QStringList odd = gtfs::readingOddities(s.shown);
            if (!odd.isEmpty())
                s.look =
                    QStringLiteral(
                        "読みに%1があり、放送でそのとおりに言われます。停留所名の番号やのりば・系統の印なら、"
                        "言うとおりの読みに直してください")
                        .arg(QStringLiteral("「") + odd.mid(0, 5).join(QStringLiteral("」「")) + QStringLiteral("」"));
        }
        s.english = english.value(row.stopName);
        // The feed's and the row's own readings are included beside the shown one, so a stop is
        // also found by a reading that is not in use.
        s.folded = foldForSearch(row.stopName + sep + s.shown + sep + row.feedReading + sep + row.reading + sep +
                                 gtfs::hepburn(s.shown) + sep + s.english);
        order.push_back(foldForSearch(s.shown));
        // The row is moved out here, so everything that reads it has to come before.
        s.row = std::move(row);
        out.stops.push_back(std::move(s));
    }
    // Indexes are sorted rather than the stops, because the comparison needs order and out.stops
    // to stay paired. Keys c, a, b give the indexes 1, 2, 0.
    std::vector<std::size_t> idx(out.stops.size());
    for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) {
        if (order[a] != order[b]) return order[a] < order[b];
        // Equal readings go by stop name; if that is equal too, the stable sort keeps the order of
        // the rows read.
        return out.stops[a].row.stopName < out.stops[b].row.stopName;
    });
    std::vector<StopReading> sorted;
    sorted.reserve(idx.size());
    // Each index occurs once in idx, so no stop is moved from twice.
    for (const std::size_t i : idx) sorted.push_back(std::move(out.stops[i]));
    out.stops = std::move(sorted);
    return out;
}

}  // namespace fb::library
