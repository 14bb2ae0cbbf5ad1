// What a user of the page 「読み」 waits for on a region's feed (4,000 stops, 500 routes, none with
// a reading, so every stop goes through the speech's dictionary): the feed read for the page, a
// reading changed and its announcement files rewritten, and a keystroke in the filter. And what the
// route list waits for on the same feed: its library read and made searchable.

#include "announce/KanaReading.h"
#include "console/ReadingListModel.h"
#include "console/ReadingsPage.h"
#include "gtfs/ImportJob.h"
#include "gtfs/Readings.h"
#include "library/FeedReadings.h"
#include "library/RouteFilter.h"
#include "library/RouteLibrary.h"

#include "RegionFeed.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// The region imported once per run, outside the timing.
const QString& importedRegion() {
    static QTemporaryDir root;
    static QString out;
    if (out.isEmpty()) {
        const QString feed = root.filePath(QStringLiteral("feed"));
        out = root.filePath(QStringLiteral("region"));
        if (!fbbench::writeRegionFeed(fbbench::RegionKind::Times, feed)) std::abort();
        if (!fb::gtfs::runImport({feed, out, {}}).error.isEmpty()) std::abort();
    }
    return out;
}

fb::library::DictionaryReading dictionary() {
    static std::unique_ptr<fb::announce::KanaReading> mecab = fb::announce::KanaReading::open();
    if (!mecab) return {};
    return [](const QString& text) { return mecab->toKana(text); };
}

void BM_ReadTheRegionsReadings(benchmark::State& state) {
    const fb::library::LibraryFeed feed{QStringLiteral("region"), importedRegion()};
    const fb::library::DictionaryReading mecab = dictionary();
    if (!mecab) {
        state.SkipWithError("no MeCab dictionary");
        return;
    }
    std::size_t stops = 0;
    for (auto _ : state) stops = fb::library::loadFeedReadings(feed, mecab).stops.size();
    state.counters["stops"] = static_cast<double>(stops);
}
BENCHMARK(BM_ReadTheRegionsReadings)->Unit(benchmark::kMillisecond);

// The feed's routes read from the library (routes.csv, each N.hy3 and Nstops.csv, readings.csv)
// and indexed for the filter, as a rescan does off the user-interface thread.
void BM_ReadTheRegionsLibrary(benchmark::State& state) {
    const QString out = importedRegion();
    std::size_t routes = 0;
    for (auto _ : state) {
        std::vector<fb::library::LibraryRoute> read;
        QString problem;
        if (!fb::library::scanFeed(out, read, &problem)) {
            state.SkipWithError(problem.toUtf8().constData());
            return;
        }
        const fb::library::SearchableLibrary library(std::move(read));
        routes = library.routes.size();
    }
    state.counters["routes"] = static_cast<double>(routes);
}
BENCHMARK(BM_ReadTheRegionsLibrary)->Unit(benchmark::kMillisecond);

// The stop said by the most files, its reading set and set back in turn.
void BM_ChangeTheReadingOfTheBusiestStop(benchmark::State& state) {
    const QString out = importedRegion();
    const fb::gtfs::ReadingsRead rr = fb::gtfs::loadReadings(out);
    const auto busiest = std::max_element(
        rr.rows.begin(), rr.rows.end(), [](const auto& a, const auto& b) { return a.routes.size() < b.routes.size(); });
    if (busiest == rr.rows.end()) {
        state.SkipWithError("no readings");
        return;
    }
    int i = 0;
    qsizetype files = 0;
    for (auto _ : state) {
        const fb::gtfs::ReadingChange c =
            fb::gtfs::changeReading(out, busiest->stopName, i++ % 2 ? QString() : QStringLiteral("えきまえ"));
        if (!c.error.isEmpty()) {
            state.SkipWithError(c.error.toUtf8().constData());
            return;
        }
        files = std::max(files, c.rewritten.size());
    }
    state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_ChangeTheReadingOfTheBusiestStop)->Unit(benchmark::kMillisecond);

// From the key to the list repainted; it has to fit in one frame (16 ms).
void BM_FilterKeystroke(benchmark::State& state) {
    const fb::library::DictionaryReading mecab = dictionary();
    auto readings = std::make_shared<const fb::library::FeedReadings>(
        fb::library::loadFeedReadings({QStringLiteral("region"), importedRegion()}, mecab));
    fb::console::ReadingsPage page;
    page.resize(760, 480);
    page.setReadings(readings);
    page.show();
    auto* filter = page.findChild<QLineEdit*>(QStringLiteral("readingFilter"));
    auto* list = page.findChild<QTreeView*>(QStringLiteral("readingList"));
    const QStringList typed = {QStringLiteral("駅"), QStringLiteral("駅前1"), QStringLiteral("えき"),
                               QStringLiteral("ビョウイン"), QString()};
    int i = 0;
    for (auto _ : state) {
        filter->setText(typed[i++ % typed.size()]);
        list->viewport()->repaint();
    }
    state.counters["stops"] = static_cast<double>(readings->stops.size());
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
